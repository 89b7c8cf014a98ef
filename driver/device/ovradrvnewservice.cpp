// The fiscal-storage driver's readings, journal printing and service commands.
#include "ovradrvnew.h"

#include "answer.h"
#include "encodings.h"
#include "journal.h"
#include "noxerror.h"
#include "ovracodes.h"
#include "ovraprotocol.h"
#include "propertyid.h"
#include "strutils.h"

#include <cmath>

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {

constexpr int kStorageCommandMs = 1000;
constexpr int kSerialDigits = 14;
// BCD packs two digits into a byte, so the 14 digits of kSerialDigits need 7 bytes. Change the two
// constants together.
constexpr int kSerialBytes = 7;
constexpr int kFirstYear = 2000;
enum { SystemWrite = 1, SystemRead = 2, SystemWriteLong = 3 };
// The data of each write is padded with zeros to exactly this size, or to 252 bytes for the long
// form.
constexpr int kSystemWriteBytes = 101;
constexpr int kSystemWriteLongBytes = 252;
enum SystemCommand : unsigned char { SystemOperation = 0xEF, SystemWriteCode = 0x04, SystemReadCode = 0x05,
                                     SystemWriteLongCode = 0x06 };
enum { JournalByNumbers = 50, JournalBySessions = 51 };
enum { FiscalAttributeTape = 4, FieldHeaderBytes = 12 };
constexpr int kTaxNumberTag = 1018;
constexpr int kRegistrationNumberTag = 1037;
enum { SerialFrom = 2, SerialBytes = 16 };

// Every code other than 1 and 2, zero included, is taken as Ffd110.
int ffdOf(int code)
{
    return code == 1 ? OvraDrvNew::Ffd100 : code == 2 ? OvraDrvNew::Ffd105 : OvraDrvNew::Ffd110;
}

// Separates a register the device does not have from other failures, which getRegister must pass
// on instead of replacing with defaults.
bool isUnknownRegister(int code)
{
    return code == Result::NotSupported || code == Result::BadRegister;
}

void storeDate(Properties &p, int day, int month, int year)
{
    p[PropertyId::DateDay] = day;
    p[PropertyId::DateMonth] = month;
    p[PropertyId::DateYear] = year;
}

// SummPointPosition must already be in the properties, as it is read here and not set. With
// position 2, 12345 minor units become 12345 * 0.01, about 123.45.
void setAmount(Properties &p, long long minorUnits)
{
    p[PropertyId::Summ] = double(minorUnits) * std::pow(0.1, p[PropertyId::SummPointPosition].toInt());
}

std::wstring latin1(const CmdBuf &bytes, int from, int count)
{
    std::wstring text;
    for (int i = from; i < from + count && i < bytes.size(); ++i)
        text.push_back(wchar_t(bytes[i]));
    return text;
}

}  // namespace

// Readings -----------------------------------------------------------------------

int OvraDrvNew::getRegister(Properties &p, int number, int first, int second)
{
    enum { VersionByte = 2, StorageVersionByte = 3, FfdByte = 4, DateDay = 5, DateMonth = 6, DateYear = 7,
           DatedAnswer = 8, AmountFrom = 2, OwnInnBit = 1 };
    // Only the numbers listed here are read differently from the base driver; the rest go to
    // OvraDrv::getRegister unchanged.
    switch (number) {
    case 27: {
        bool own = true;
        // A failed read counts the same as a clear bit: the storage is asked first, and the base
        // reading is used if that fails too.
        try {
            own = (Answer(getReg(Register::TaxNumbering, 0, 0)).byte(VersionByte) & OwnInnBit) != 0;
        } catch (const Nox::Exception &) {
            own = false;
        }
        if (!own) {
            try {
                // Both values are read into locals before a property is set, so a failure on the
                // second leaves the properties as they were for the base reading.
                const std::wstring inn = doReadFiscalProperty(kTaxNumberTag, FiscalString);
                const std::wstring machine = doReadFiscalProperty(kRegistrationNumberTag, FiscalString);
                p[PropertyId::INN] = inn;
                p[PropertyId::MachineNumber] = machine;
                p[PropertyId::Session] = 0;
                storeDate(p, 1, 1, kFirstYear);
                return 0;
            } catch (const Nox::Exception &) {
                // The storage does not know them yet: the register's own reading.
            }
        }
        return OvraDrv::getRegister(p, number, first, second);
    }
    case 31: {
        updateDeviceFfd(false);
        const CmdBuf answer = getReg(number, first, convertTaxNumber(second));
        // The amount is whatever follows the first two bytes, so its length comes from the reply:
        // an 8-byte answer holds 6 BCD bytes, or 12 digits.
        setAmount(p, Answer(answer).bcd(AmountFrom, answer.size() - AmountFrom));
        return 0;
    }
    case 54:
        try {
            const CmdBuf answer = getReg(number, first, second);
            const Answer a(answer);
            p[PropertyId::DeviceFfdVersion] = ffdOf(a.byte(VersionByte));
            p[PropertyId::FNFfdVersion] = ffdOf(a.byte(StorageVersionByte));
            p[PropertyId::FfdVersion] = ffdOf(a.byte(FfdByte));
            // The date sits in bytes 5 to 7, so a reply needs at least 8 bytes to carry one. A
            // shorter reply gives 1 January 2000.
            if (a.size() < DatedAnswer)
                storeDate(p, 1, 1, kFirstYear);
            else
                storeDate(p, int(a.bcd(DateDay, 1)), int(a.bcd(DateMonth, 1)), kFirstYear + int(a.bcd(DateYear, 1)));
        } catch (const Nox::Exception &e) {
            // A register without this reading is reported as Ffd100 in all three properties. Other
            // errors are rethrown, so a failed exchange is not mistaken for an old format.
            if (!isUnknownRegister(e.code()))
                throw;
            p[PropertyId::DeviceFfdVersion] = int(Ffd100);
            p[PropertyId::FNFfdVersion] = int(Ffd100);
            p[PropertyId::FfdVersion] = int(Ffd100);
            storeDate(p, 1, 1, kFirstYear);
        }
        return 0;
    case 60:
    case 61: {
        updateDeviceFfd(false);
        // The tax number is the second argument of register 60 but the first of register 61, and
        // only that one is converted. The amount differs as well: 6 BCD bytes against 5.
        const CmdBuf answer = number == 60 ? getReg(number, first, convertTaxNumber(second))
                                           : getReg(number, convertTaxNumber(first), second);
        setAmount(p, Answer(answer).bcd(AmountFrom, number == 60 ? 6 : 5));
        return 0;
    }
    default:
        return OvraDrv::getRegister(p, number, first, second);
    }
}

// Journal printing -----------------------------------------------------------------

int OvraDrvNew::report(ReportType type, Properties &p)
{
    // Sent before every kind of report, including those passed on to the base driver. A
    // Nox::Exception here is dropped, so the report is still tried.
    try {
        query(commandOf({Command::StorageCommand, 0x20}), kDefaultFlags, kStorageCommandMs);
    } catch (const Nox::Exception &) {
        // Only wakes the fiscal storage up.
    }
    if (type != JournalByNumbers && type != JournalBySessions)
        return OvraDrv::report(type, p);
    const bool byNumbers = type == JournalByNumbers;
    const unsigned first = p[byNumbers ? PropertyId::DocNumber : PropertyId::Session].toUInt();
    const unsigned last = p[byNumbers ? PropertyId::DocNumberEnd : PropertyId::SessionEnd].toUInt();
    // Equal bounds are valid and select a single number or session.
    if (last < first)
        raiseError(Result::BadRange, Param::None, L"");
    // Documents are looked up by the serial of the storage now in the register. It is taken from
    // the same register and bytes that writeLastFiscalDocumentToJournal uses when saving, so the
    // two must change together.
    const std::wstring serial = latin1(getReg(Register::StorageSerial, 0, 0), SerialFrom, SerialBytes);
    Journal::IJournal &journal = Journal::IJournal::get();
    const std::vector<Journal::IJournal::Document> documents =
        byNumbers ? journal.getDocumentsByNumbers(serial, first, last)
                  : journal.getDocumentsBySessions(serial, first, last);
    // An empty selection is raised as an error, so the caller does not take it for a report that
    // was printed.
    if (documents.empty())
        raiseError(Result::NoSuchDocument, Param::None, L"");
    printDocumentsFromJournal(documents);
    return 0;
}

void OvraDrvNew::printDocumentsFromJournal(const std::vector<Journal::IJournal::Document> &documents)
{
    enum { JournalFont = 0, JournalFontHeight = 2, JournalLinespacing = 0, JournalBrightness = 0 };
    for (const Journal::IJournal::Document &document : documents)
        for (const Journal::IJournal::DocumentLine &line : document)
            doPrintFormattedText(line.text, 0, line.doubleWidth, PrintReceipt, line.font, JournalFont, line.height,
                                 JournalFontHeight, line.lineSpacing, JournalLinespacing, line.brightness,
                                 JournalBrightness, false, false, false);
}

// Service commands ----------------------------------------------------------------

int OvraDrvNew::setSerialNumber(const std::wstring &serial, Properties &)
{
    // Digits only, as many as the command carries: anything else would set a
    // number other than the one given.
    const bool digits = !serial.empty() && serial.size() <= size_t(kSerialDigits) &&
                        serial.find_first_not_of(L"0123456789") == std::wstring::npos;
    if (!digits)
        raiseError(Result::BadValue, Param::SerialNumber, L"");
    CmdBuf command = commandOf({Command::SetSerialNumber});
    // The check above keeps stoll from throwing, and 14 digits fit easily in a long long. Leading
    // zeros do not survive the conversion: "0012" becomes 12.
    appendBcd(command, std::stoll(serial), kSerialBytes, Param::SerialNumber);
    query(command);
    return 0;
}

int OvraDrvNew::addFormattedTextAttribute(Properties &p)
{
    std::wstring text = p[PropertyId::Caption].toWString();
    if (text.empty())
        text = L" ";
    if (p[PropertyId::FontDblWidth].toBool())
        text = textDoubleWidth(text);
    const int height = p[PropertyId::ReceiptFontHeight].toInt();
    const int spacing = p[PropertyId::ReceiptLinespacing].toInt();
    const int brightness = p[PropertyId::ReceiptBrightness].toInt();
    // The ranges are checked before the values are narrowed to single bytes below, where a value
    // such as 256 would turn into 0. Nothing has been sent at this point.
    if (height < 0 || height > 2)
        raiseError(Result::BadValue, Param::ReceiptFontHeight, L"");
    if (spacing < 0 || spacing > 15)
        raiseError(Result::BadValue, Param::ReceiptLinespacing, L"");
    if (brightness < 0 || brightness > 15)
        raiseError(Result::BadValue, Param::ReceiptBrightness, L"");
    const int tag = p[PropertyId::CheckAttributeNumber].toInt();
    // Height 2 travels as 3, while 0 and 1 go as they are. The tag is sent low byte first: 1018 is
    // 0x03FA and goes as FA 03.
    CmdBuf command = commandOf({Command::FormattedText, 0, FiscalAttributeTape,
                                (unsigned char)(p[PropertyId::ReceiptFont].toInt() & 0xFF),
                                (unsigned char)(height == 2 ? 3 : height), (unsigned char)spacing,
                                (unsigned char)brightness, 1, 1, 0, (unsigned char)(tag & 0xFF),
                                (unsigned char)((tag >> 8) & 0xFF)});
    command.append(toOvra(text));
    query(command);
    return 0;
}

int OvraDrvNew::systemOperation(Properties &p)
{
    const int type = p[PropertyId::SystemOperationType].toInt();
    if (type == SystemRead) {
        const CmdBuf answer = query(commandOf({SystemOperation, SystemReadCode}));
        std::wstring text;
        // The first two bytes of the answer are left out of the text. The min keeps the start
        // within a shorter answer, which then gives an empty string.
        Utils::String::buffToHexString(std::vector<unsigned char>(answer.begin() + std::min(2, answer.size()),
                                                                  answer.end()),
                                       text, L" ");
        p[PropertyId::SystemOperationResult] = text;
        return 0;
    }
    if (type != SystemWrite && type != SystemWriteLong)
        throw Nox::Exception(Result::NotSupported, Param::None);
    const int size = type == SystemWrite ? kSystemWriteBytes : kSystemWriteLongBytes;
    std::vector<unsigned char> data;
    // Longer data is refused, not cut: a cut record would be written as if whole.
    if (Utils::String::hexStringToBuff(p[PropertyId::SystemOperationData].toWString(), data, L" ") < 0 ||
        data.size() > size_t(size))
        raiseError(Result::BadValue, Param::SystemOperationData, L"");
    // Shorter data is filled up with zeros: 10 bytes given for the short write are followed by 91
    // zero bytes.
    data.resize(size_t(size), 0);
    CmdBuf command = commandOf({SystemOperation, type == SystemWrite ? SystemWriteCode : SystemWriteLongCode});
    command.append(CmdBuf(data));
    query(command);
    return 0;
}

// Both strings carry raw bytes, one per character, not text. Only the low 8 bits of each command
// character are sent, and zero bytes in the reply are kept.
int OvraDrvNew::runFNCommand(const std::wstring &command, std::wstring &answer, Properties &p)
{
    enum { AckTimeout = 1, AnswerFrom = 2 };
    CmdBuf bytes = commandOf({Command::StorageCommand});
    for (wchar_t c : command)
        bytes.push_back((unsigned char)(c & 0xFF));
    // Changes a timeout on the shared protocol object, so each way out after the query has to call
    // restoreTimeouts, or later commands would run with this caller's value.
    protocol_->setTimeout(AckTimeout, p[PropertyId::TimeoutACK].toInt());
    CmdBuf reply;
    try {
        reply = query(bytes, kDefaultFlags, p[PropertyId::TimeoutENQ].toInt());
    } catch (...) {
        protocol_->restoreTimeouts();
        throw;
    }
    protocol_->restoreTimeouts();
    // The caller's string is replaced only once the query has succeeded. A reply of two bytes or
    // fewer leaves it empty.
    answer.clear();
    for (int i = AnswerFrom; i < reply.size(); ++i)
        answer.push_back(wchar_t(reply[i]));
    return 0;
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
