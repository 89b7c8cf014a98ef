/*
 * Fetches firmware, journal and document data from the register and turns the answers into report
 * items. OvraDrv::beginReport() picks the report class by type number and runs its begin(), which
 * sends the queries, appends the items, sets the type and rewinds. Firmware is read up to a size
 * asked for beforehand, while the other reports go through readUntilEnd() until the register
 * signals the end. The number of reads is capped in both cases, so a register that keeps answering
 * can't hold the driver in a loop.
 */
#include "ovradatareports.h"

#include "answer.h"
#include "encodings.h"
#include "noxerror.h"
#include "ovracodes.h"
#include "ovradrv.h"
#include "propertyid.h"
#include "settings.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace Nox {
namespace Regn {
namespace Ovra {
namespace Reports {

namespace {

namespace Enc = Nox::Utils::Encodings;
using Nox::Regn::Reports::DumpReportItem;
using Nox::Regn::Reports::FormattedTextReportItem;
using Nox::Regn::Reports::TextReportItem;
using Nox::Regn::Reports::TLVReportItem;

// Sent as the byte after JournalLine. The First values are used for the opening request of a
// report and the Next values for those that follow.
enum JournalLineKind : unsigned char { FirstJournalLine = 1, NextJournalLine = 0, FirstDocumentLine = 3, NextDocumentLine = 2 };
enum RecordStep : unsigned char { RecordsStart = 0x01, RecordsNext = 0x02 };
enum Type { RegisterFirmware = 19, UnitFirmware = 20, JournalData = 41, LastDocument = 46, DocumentData = 52 };
constexpr int kDataStart = 2;
constexpr int kDocumentLineText = 13;
// The attribute bytes read go up to index 7, so eight bytes are enough. A line too short to reach
// kDocumentLineText is kept with empty text.
constexpr int kDocumentLineMin = 8;

CmdBuf bytes(std::initializer_list<unsigned char> list)
{
    return CmdBuf(std::vector<unsigned char>(list));
}

// Reads answers until the register says there are no more items.
void readUntilEnd(OvraDrv *driver, const std::function<CmdBuf(bool first)> &command,
                  const std::function<void(const CmdBuf &)> &take)
{
    for (int read = 0; read < Ovra20Report::kMaxReads; ++read) {
        CmdBuf answer;
        try {
            answer = driver->query(command(read == 0));
        } catch (const Nox::Exception &e) {
            // This error is the normal end of the data, even on the first read, which leaves the
            // report empty. Other errors go on to the caller.
            if (e.code() == Result::NoMoreItems)
                return;
            throw;
        }
        take(answer);
    }
    // Reached only when kMaxReads answers came without an end.
    raiseError(Result::BadDeviceData, Param::None, L"");
}

std::wstring decode(const CmdBuf &answer, int from, int encoding)
{
    // Returning early keeps the start of the range below from passing its end.
    if (answer.size() <= from)
        return std::wstring();
    return Enc::to_wchar(std::string(answer.const_data() + from, answer.const_data() + answer.size()), encoding);
}

}  // namespace

void RomReport::begin(Properties &p)
{
    const int unit = p[PropertyId::UnitType].toInt(0);
    long long size = 0;
    // Unit type -1 selects the register's own firmware, and other values are sent along to name
    // the unit. A missing property counts as 0, thus as a unit.
    if (unit == -1) {
        const CmdBuf answer = driver_->query(bytes({Command::FirmwareSize}));
        size = Answer(answer).binary(2, 2);
        setType(RegisterFirmware);
    } else {
        CmdBuf command = bytes({Command::UnitFirmwareSize});
        appendByte(command, unit, Param::UnitType);
        const CmdBuf answer = driver_->query(command);
        size = Answer(answer).binary(2, 3);
        setType(UnitFirmware);
    }
    long long read = 0;
    // A size of 0 sends no data request and leaves the report empty.
    for (int reads = 0; read < size; ++reads) {
        if (reads == kMaxReads)
            raiseError(Result::BadDeviceData, Param::None, L"");
        const CmdBuf answer = driver_->query(bytes({Command::FirmwareData}));
        // Shorter answers carry no data and would never advance the count.
        if (answer.size() < 3)
            raiseError(Result::BadDeviceData, Param::None, L"");
        append(new DumpReportItem(
            std::vector<unsigned char>(answer.const_data() + kDataStart, answer.const_data() + answer.size() - 1)));
        read += answer.size() - kDataStart;
    }
    rewind();
}

void JournalDataReport::begin(Properties &)
{
    readUntilEnd(
        driver_,
        [](bool first) { return bytes({Command::JournalLine, first ? FirstJournalLine : NextJournalLine, 0x00, 0x00}); },
        [this](const CmdBuf &answer) { append(new TextReportItem(decode(answer, kDataStart, Enc::CP1251))); });
    setType(JournalData);
    rewind();
}

int LastDocumentReport::byteToFont(int byte)
{
    return byte;
}

int LastDocumentReport::byteToFontHeight(int byte)
{
    // The caller passes two bits, so 2 and 3 both become 2.
    return byte >= 2 ? 2 : byte;
}

void LastDocumentReport::begin(Properties &)
{
    readUntilEnd(
        driver_,
        [](bool first) { return bytes({Command::JournalLine, first ? FirstDocumentLine : NextDocumentLine, 0x00, 0x00}); },
        [this](const CmdBuf &answer) {
            // Must come before the attribute bytes are indexed below.
            if (answer.size() < kDocumentLineMin)
                raiseError(Result::BadDeviceData, Param::None, L"");
            std::wstring text = decode(answer, kDocumentLineText, Enc::CP866Ovra);
            // Applied after decoding: U+040E becomes the identity sign and U+0457 the spade sign.
            std::replace(text.begin(), text.end(), wchar_t(0x040E), wchar_t(0x2261));
            std::replace(text.begin(), text.end(), wchar_t(0x0457), wchar_t(0x2660));
            const int size = answer[5];
            // The size byte serves twice: its low two bits give the height, its whole value the
            // width. A 5 gives height 1 and double width, a 6 gives height 2 and normal width.
            const FormattedTextReportItem::LineProperties line{byteToFont(answer[4] & 0x0F),
                                                               byteToFontHeight(size & 0x03), answer[6], answer[7]};
            append(new FormattedTextReportItem(text, size == 4 || size == 5, line));
        });
    setType(LastDocument);
    rewind();
}

void JournalDataExReport::begin(Properties &p)
{
    CmdBuf start = bytes({Command::ElectronicJournal, RecordsStart,
                          (unsigned char)(p[PropertyId::JournalAttributesType].toInt(0) == 1 ? 1 : 0)});
    appendBcd(start, p[PropertyId::DocNumber].toUInt(0), 5, Param::None);
    const CmdBuf first = driver_->query(start);
    const Answer a(first);
    // Low byte first, written back into the caller's properties before the records are read.
    p[PropertyId::JournalDocumentType] = a.byte(4) | (a.byte(5) << 8);

    std::vector<unsigned char> stream;
    // The start command has already been sent, so even the first read here asks for the next
    // records.
    readUntilEnd(
        driver_, [](bool) { return bytes({Command::ElectronicJournal, RecordsNext}); },
        [&stream](const CmdBuf &answer) {
            // The answers are joined before parsing, so a record may run over from one answer into
            // the next.
            if (answer.size() > kDataStart)
                stream.insert(stream.end(), answer.const_data() + kDataStart, answer.const_data() + answer.size());
        });

    // Tag and length, both little-endian, then the value; a record cut off at
    // the end is dropped.
    enum { Header = 4 };
    size_t pos = 0;
    // pos does not pass the stream size, so this unsigned subtraction can't wrap.
    while (stream.size() - pos >= Header) {
        // Length bytes 03 00 give 3, so the item takes 7 bytes with its header and pos moves on by
        // 7.
        const size_t length = stream[pos + 2] | (stream[pos + 3] << 8);
        if (pos + Header + length > stream.size())
            break;
        append(new TLVReportItem(CmdBuf(stream.data() + pos, int(Header + length))));
        pos += Header + length;
    }
    setType(DocumentData);
    rewind();
}

}  // namespace Reports

Nox::Regn::Reports::AbstractReport *OvraDrv::beginReport(ReportType type, Properties &p, bool checkOnly)
{
    std::unique_ptr<Nox::Regn::Reports::AbstractReport> report;
    switch (type) {
    case 19: case 20:
        // Both numbers lead to the same class, whose begin() sets the final type from UnitType and
        // not from the number asked for.
        report.reset(new Reports::RomReport(this));
        break;
    case 41:
        report.reset(new Reports::JournalDataReport(this));
        break;
    case 46:
        report.reset(new Reports::LastDocumentReport(this));
        break;
    case 52:
        report.reset(new Reports::JournalDataExReport(this));
        break;
    default:
        raiseError(Result::BadValue, Param::ReportType, L"");
    }
    // A check sends nothing to the register: a known type returns null and an unknown one has
    // already raised an error.
    if (checkOnly)
        return nullptr;
    report->begin(p);
    // The caller takes ownership. If begin() throws, the unique_ptr frees the half-filled report.
    return report.release();
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
