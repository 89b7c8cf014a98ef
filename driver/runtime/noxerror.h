#pragma once

#include "resultcodes.h"

#include <exception>
#include <string>

namespace Nox {

// A failure inside the driver library: a negative result code and the number
// of the property whose value was rejected (0: none).
class Exception : public std::exception
{
public:
    Exception(int code, int param);
    ~Exception() override = default;

    const char *what() const noexcept override;
    virtual int code() const;
    virtual int param() const;
    virtual std::wstring codeDescription() const;
    virtual std::wstring paramDescription() const;
    virtual const char *what();

protected:
    int m_code;
    int m_param;
    mutable std::string m_what;
};

class CustomDescriptionException : public Exception
{
public:
    CustomDescriptionException(int code, const std::wstring &description, int param);

    std::wstring codeDescription() const override;
    const char *what() const noexcept override;
    using Exception::what;

private:
    std::wstring m_description;
};

// The result record of the driver object: the last code, bad parameter and an
// optional text that stands before the tables.
class Error
{
public:
    Error() = default;
    virtual ~Error() = default;

    virtual int code() const;
    virtual int param() const;
    virtual std::wstring codeDescription() const;
    virtual std::wstring paramDescription() const;
    virtual void reset();
    virtual void init(const Exception &e);
    virtual void init(int code, int param, const std::wstring &text);
    virtual void init(const Error &other);

protected:
    // The text when set, else the common table's, else the fallback.
    std::wstring commonDescription() const;
    // As commonDescription, but codes below -199 come from the family table.
    std::wstring familyDescription(const wchar_t *(*table)(int), int low, int high) const;

    int m_code = 0;
    int m_param = 0;
    std::wstring m_text;
};

class RegnError : public Error
{
public:
    std::wstring codeDescription() const override;
    std::wstring paramDescription() const override;
};

class QuilletError : public Error
{
public:
    std::wstring codeDescription() const override;
};

class PayCardError : public Error
{
public:
    std::wstring codeDescription() const override;
};

class ScaleError : public Error
{
public:
    std::wstring codeDescription() const override;
};

class ScaleLPError : public Error
{
public:
    std::wstring codeDescription() const override;
};

// Logs the failure at level 2 and throws it; returns only for code 0.
void raiseError(int code, int param, const std::wstring &text);

namespace Utils {
// Maps an errno value of a failed port call to a result code.
int error_system_to_device(int systemError);
}

// The text tables; null for a value a table does not list.
namespace ErrorTexts {
extern const wchar_t *const NotAvailable;
const wchar_t *common(int code);
const wchar_t *param(int number);
const wchar_t *regn(int code);
const wchar_t *payCard(int code);
const wchar_t *quillet(int code);
const wchar_t *scale(int code);
const wchar_t *scaleLP(int code);
}

} // namespace Nox
