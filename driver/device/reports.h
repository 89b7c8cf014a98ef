#pragma once
// Device data reports: the register driver reads the data into a report at
// once; the driver object hands its items out one by one.

#include "cmdbuf.h"

#include <string>
#include <vector>

class Properties;

namespace Nox {
namespace Regn {
namespace Reports {

class AbstractReportItem
{
public:
    virtual ~AbstractReportItem() {}
    virtual void toProperties(Properties &properties) = 0;
};

class TextReportItem : public AbstractReportItem
{
public:
    explicit TextReportItem(const std::wstring &text) : text_(text) {}
    void toProperties(Properties &properties) override;

private:
    std::wstring text_;
};

class FormattedTextReportItem : public AbstractReportItem
{
public:
    struct LineProperties {
        int font;
        int doubleHeight;  // non-zero: double height
        int linespacing;
        int brightness;
    };

    FormattedTextReportItem(const std::wstring &text, bool doubleWidth, const LineProperties &line)
        : text_(text), doubleWidth_(doubleWidth), line_(line)
    {
    }
    void toProperties(Properties &properties) override;
    std::wstring data() const { return text_; }
    bool doubleWidth() const { return doubleWidth_; }
    LineProperties receiptProps() const { return line_; }

private:
    std::wstring text_;
    bool doubleWidth_;
    LineProperties line_;
};

class DumpReportItem : public AbstractReportItem
{
public:
    explicit DumpReportItem(const std::vector<unsigned char> &bytes) : bytes_(bytes) {}
    void toProperties(Properties &properties) override;

private:
    std::vector<unsigned char> bytes_;
};

class TLVReportItem : public AbstractReportItem
{
public:
    explicit TLVReportItem(const CmdBuf &record) : record_(record) {}
    void toProperties(Properties &properties) override;

private:
    CmdBuf record_;
};

class AbstractReport
{
public:
    AbstractReport() = default;
    AbstractReport(const AbstractReport &) = delete;
    AbstractReport &operator=(const AbstractReport &) = delete;
    virtual ~AbstractReport();
    // Reads the data, appends the items, sets the type and puts the cursor first.
    virtual void begin(Properties &properties) = 0;
    // Releases every item.
    virtual void end();
    // The item at the cursor (still owned by the report), or null at the end.
    virtual AbstractReportItem *next();

    int type() const { return type_; }
    size_t count() const { return items_.size(); }

protected:
    // Takes ownership.
    void append(AbstractReportItem *item);
    void setType(int type) { type_ = type; }
    void rewind() { cursor_ = 0; }

private:
    int type_ = -1;
    std::vector<AbstractReportItem *> items_;
    size_t cursor_ = 0;
};

}  // namespace Reports
}  // namespace Regn
}  // namespace Nox
