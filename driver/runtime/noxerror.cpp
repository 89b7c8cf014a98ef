/*
 * Carries failures from where they occur to the result record of the driver object. raiseError
 * logs and throws an exception, with its own text when one was given, and Error::init copies code,
 * parameter and text out of it. Error then looks for a description in a fixed order: the stored
 * text, the common table, and in the derived classes a table limited to their own range of codes.
 */
#include "noxerror.h"

#include <cerrno>

#include "encodings.h"
#include "noxlog.h"

namespace Nox {

namespace {
const int BadValue = -6;
}

// A rejected property outranks the code: Exception(-13, 4) reports -6 with parameter 4.
Exception::Exception(int code, int param)
    : m_code(param != 0 ? BadValue : code)
    , m_param(param)
{
}

const char *Exception::what() const noexcept
{
    // Kept in a member because the returned pointer must outlive the call; the next call replaces
    // the text.
    m_what = "Ulvar Error (" + std::to_string(m_code) + ")";
    return m_what.c_str();
}

const char *Exception::what()
{
    // The cast selects the const overload, still virtual; without it this method would call
    // itself.
    return static_cast<const std::exception *>(this)->what();
}

int Exception::code() const
{
    return m_code;
}

int Exception::param() const
{
    return m_param;
}

std::wstring Exception::codeDescription() const
{
    // An empty text makes Error fall back to its tables.
    return std::wstring();
}

std::wstring Exception::paramDescription() const
{
    return std::wstring();
}

CustomDescriptionException::CustomDescriptionException(int code, const std::wstring &description,
                                                       int param)
    : Exception(code, param)
    , m_description(description)
{
}

std::wstring CustomDescriptionException::codeDescription() const
{
    return m_description;
}

const char *CustomDescriptionException::what() const noexcept
{
    m_what = "Ulvar Error (" + std::to_string(m_code) + " - "
             + Utils::Encodings::wstr_to_utf8(codeDescription()) + ")";
    return m_what.c_str();
}

int Error::code() const
{
    return m_code;
}

int Error::param() const
{
    return m_param;
}

std::wstring Error::commonDescription() const
{
    if (!m_text.empty())
        return m_text;
    const wchar_t *text = ErrorTexts::common(m_code);
    return text ? text : ErrorTexts::NotAvailable;
}

// For RegnError, -150 goes to the common table, -4000 to its own, and -5001, outside -4105..-3800,
// gives the fallback text without asking the table.
std::wstring Error::familyDescription(const wchar_t *(*table)(int), int low, int high) const
{
    if (!m_text.empty() || m_code >= -199)
        return commonDescription();
    const wchar_t *text = m_code >= low && m_code <= high ? table(m_code) : nullptr;
    return text ? text : ErrorTexts::NotAvailable;
}

std::wstring Error::codeDescription() const
{
    return commonDescription();
}

std::wstring Error::paramDescription() const
{
    return ErrorTexts::NotAvailable;
}

void Error::reset()
{
    m_code = 0;
    m_param = 0;
    m_text.clear();
}

void Error::init(const Exception &e)
{
    init(e.code(), e.param(), e.codeDescription());
}

void Error::init(int code, int param, const std::wstring &text)
{
    m_code = code;
    m_param = param;
    m_text = text;
}

void Error::init(const Error &other)
{
    // The text is resolved by the other object's class, so it survives the copy and then stands
    // before this object's own tables.
    init(other.code(), other.param(), other.codeDescription());
}

std::wstring RegnError::codeDescription() const
{
    return familyDescription(&ErrorTexts::regn, -4105, -3800);
}

std::wstring RegnError::paramDescription() const
{
    const wchar_t *text = ErrorTexts::param(m_param);
    return text ? text : ErrorTexts::NotAvailable;
}

std::wstring QuilletError::codeDescription() const
{
    return familyDescription(&ErrorTexts::quillet, -6107, -6001);
}

std::wstring PayCardError::codeDescription() const
{
    return familyDescription(&ErrorTexts::payCard, -12302, -10001);
}

std::wstring ScaleError::codeDescription() const
{
    return familyDescription(&ErrorTexts::scale, -2816, -2700);
}

std::wstring ScaleLPError::codeDescription() const
{
    return familyDescription(&ErrorTexts::scaleLP, -2099, -2001);
}

void raiseError(int code, int param, const std::wstring &text)
{
    if (code == 0)
        return;
    // The log shows the code as passed; with a parameter set, the exception thrown below carries
    // -6 instead.
    log().write_log(2, L"Ошибка %d.%d (%ls)", code, param, Utils::escape_log_text(text).c_str());
    if (!text.empty())
        throw CustomDescriptionException(code, text, param);
    throw Exception(code, param);
}

int Utils::error_system_to_device(int systemError)
{
    // Unlisted values pass through unchanged, so EIO comes back as positive 5 and 0 as 0.
    switch (systemError) {
    case ENOENT:
    case EBUSY:
    case EISDIR:
    case EHOSTUNREACH:
        return -3;
    case EACCES:
        return -14;
    default:
        return systemError;
    }
}

} // namespace Nox
