// The fiscal-storage driver's copy of each fiscal document in the electronic journal.
#include "ovradrvnew.h"

#include "answer.h"
#include "journal.h"
#include "noxerror.h"
#include "noxlog.h"
#include "ovracodes.h"
#include "ovradatareports.h"

#include <memory>

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {

// isFlag tests this mask before anything is read from the register; while it is clear, no document
// is copied to the journal.
constexpr int kFiscalStorageFlag = 0x400;
constexpr int kFirstYear = 2000;
// Byte positions in the LastDocument answer. The number fills bytes 2 to 6, so it ends just before
// the day at 7.
enum { NumberFrom = 2, NumberBytes = 5, Day = 7, Month = 8, Year = 9, Hour = 10, Minute = 11 };
enum { ShiftFrom = 5, ShiftBytes = 3 };
enum { SerialFrom = 2, SerialBytes = 16 };

// Widens each byte to one character. A short reply shortens the text instead of being read past
// its end: 10 bytes with from 2 and count 16 give 8 characters.
std::wstring latin1(const CmdBuf &bytes, int from, int count)
{
    std::wstring text;
    for (int i = from; i < from + count && i < bytes.size(); ++i)
        text.push_back(wchar_t(bytes[i]));
    return text;
}

void logDocument(const std::wstring &serial, int shift, int number, const tm &t,
                 const std::vector<Journal::IJournal::DocumentLine> &lines)
{
    log().write_log(2, L"Запись документа в БД:");
    log().write_log(2, L"  ФН %ls", Utils::escape_log_text(serial).c_str());
    log().write_log(2, L"  Смена №%d", shift);
    log().write_log(2, L"  Документ №%d", number);
    // tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 are logged as
    // 2024.01.
    log().write_log(2, L"  Дата и время %04d.%02d.%02d %02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                    t.tm_hour, t.tm_min);
    log().write_log(2, L"  Документ:");
    for (const Journal::IJournal::DocumentLine &line : lines)
        log().write_log(2, L"    [%ls] (b=%d dw=%d f=%d h=%d ls=%d)", Utils::escape_log_text(line.text).c_str(),
                        line.brightness, line.doubleWidth ? 1 : 0, line.font, line.height, line.lineSpacing);
}

}  // namespace

void OvraDrvNew::writeLastFiscalDocumentToJournal(Properties &p)
{
    if (settings_.value(L"UseJournal").toInt() == 0 || !isFlag(kFiscalStorageFlag))
        return;
    const CmdBuf document = getReg(Register::LastDocument, 0, 0);
    const Answer d(document);
    const int number = int(d.bcd(NumberFrom, NumberBytes));
    // Leaves before the other registers are read and before the mode is touched.
    if (number == 0) {
        log().write_log(2, L"Номер документа в ФН - 0. Выходим...");
        return;
    }
    tm time{};
    time.tm_mday = int(d.bcd(Day, 1));
    time.tm_mon = int(d.bcd(Month, 1)) - 1;
    // The year byte holds two BCD digits: 24 becomes 2000 + 24 - 1900 = 124, which is how tm
    // stores 2024.
    time.tm_year = kFirstYear + int(d.bcd(Year, 1)) - 1900;
    time.tm_hour = int(d.bcd(Hour, 1));
    time.tm_min = int(d.bcd(Minute, 1));
    const int shift = int(Answer(getReg(Register::LastShift, 0, 0)).bcd(ShiftFrom, ShiftBytes));
    const std::wstring serial = latin1(getReg(Register::StorageSerial, 0, 0), SerialFrom, SerialBytes);

    // The lines are read in mode 2, entered with the password the driver last
    // used; the caller's mode is entered again whatever happens.
    const int mode = doGetCurrentMode();
    // Holds what escapes the inner handler, such as a failed entry into the report mode, so that
    // doSetMode(mode) runs before the caller sees it.
    std::exception_ptr entryFailure;
    try {
        doSetMode(ModeXReport);
        // A Nox::Exception from reading the report or writing the journal stops here and is only
        // logged, so it does not fail the caller. Exceptions of other types go on to the outer
        // handler.
        try {
            Reports::LastDocumentReport report(this);
            report.begin(p);
            std::vector<Journal::IJournal::DocumentLine> lines;
            while (Nox::Regn::Reports::AbstractReportItem *item = report.next()) {
                // Items of other kinds give a null pointer and are skipped; a null item from
                // next() ends the loop.
                const auto *text = dynamic_cast<Nox::Regn::Reports::FormattedTextReportItem *>(item);
                if (!text)
                    continue;
                Journal::IJournal::DocumentLine line;
                line.text = text->data();
                line.doubleWidth = text->doubleWidth();
                line.font = text->receiptProps().font;
                line.height = text->receiptProps().doubleHeight;
                line.lineSpacing = text->receiptProps().linespacing;
                line.brightness = text->receiptProps().brightness;
                lines.push_back(line);
            }
            logDocument(serial, shift, number, time, lines);
            // Reached only after the report has been read to its end, so a failure halfway through
            // leaves no partial document.
            Journal::IJournal::get().writeDocument(serial, shift, number, lines, time);
        } catch (const Nox::Exception &e) {
            log().write_log(2, L"Документ №%d не записан в журнал (%d)", number, e.code());
        }
    } catch (...) {
        entryFailure = std::current_exception();
    }
    doSetMode(mode);
    if (entryFailure)
        std::rethrow_exception(entryFailure);
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
