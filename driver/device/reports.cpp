/*
 * Turns the items of a device data report into properties and keeps the list that owns them. A
 * report's begin fills the list through append, next hands the items out while the cursor moves,
 * and end deletes them, so a pointer got from next dies with end or with the report.
 */
#include "reports.h"

#include "encodings.h"
#include "propertyid.h"
#include "settings.h"
#include "strutils.h"

#include <memory>

namespace Nox {
namespace Regn {
namespace Reports {

namespace {

// Two upper-case digits a byte, one space between bytes.
std::wstring hexText(const unsigned char *bytes, size_t count)
{
    std::string hex;
    Nox::Utils::String::buffToHexString(std::string(bytes, bytes + count), hex, " ");
    return Nox::Utils::Encodings::utf8_to_wstr(hex);
}

}  // namespace

void TextReportItem::toProperties(Properties &properties)
{
    properties[PropertyId::Caption] = text_;
}

void FormattedTextReportItem::toProperties(Properties &properties)
{
    properties[PropertyId::Caption] = text_;
    properties[PropertyId::FontDblWidth] = doubleWidth_ ? 1 : 0;
    properties[PropertyId::ReceiptFont] = line_.font;
    // The property takes 1 for double height and 2 otherwise: doubleHeight 0 gives 2, another
    // value gives 1.
    properties[PropertyId::ReceiptFontHeight] = line_.doubleHeight ? 1 : 2;
    properties[PropertyId::ReceiptLinespacing] = line_.linespacing;
    properties[PropertyId::ReceiptBrightness] = line_.brightness;
}

void DumpReportItem::toProperties(Properties &properties)
{
    properties[PropertyId::Caption] = hexText(bytes_.data(), bytes_.size());
}

void TLVReportItem::toProperties(Properties &properties)
{
    properties[PropertyId::Caption] = hexText(record_.const_data(), size_t(record_.size()));
}

AbstractReport::~AbstractReport()
{
    // Inside a destructor this runs AbstractReport's own end, not a derived class's override.
    end();
}

void AbstractReport::end()
{
    for (AbstractReportItem *item : items_)
        delete item;
    items_.clear();
    cursor_ = 0;
}

AbstractReportItem *AbstractReport::next()
{
    if (cursor_ >= items_.size())
        return nullptr;
    return items_[cursor_++];
}

void AbstractReport::append(AbstractReportItem *item)
{
    // If push_back throws, owned deletes the item; release comes only once the list holds it.
    std::unique_ptr<AbstractReportItem> owned(item);
    items_.push_back(item);
    owned.release();
}

}  // namespace Reports
}  // namespace Regn
}  // namespace Nox
