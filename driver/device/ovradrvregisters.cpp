// The register's state read into the property table: status, mode, versions,
// the numbered registers; the date and time in one command, the serial number.
#include "ovradrv.h"

#include "answer.h"
#include "encodings.h"
#include "noxerror.h"
#include "ovracodes.h"
#include "ovraprotocol.h"
#include "propertyid.h"
#include "strutils.h"
#include "sysutils.h"

#include <cmath>
#include <set>

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {

namespace Enc = Nox::Utils::Encodings;
constexpr int kSerialNumberDigits = 8;

CmdBuf bytes(std::initializer_list<unsigned char> list)
{
    return CmdBuf(std::vector<unsigned char>(list));
}

std::wstring hex(const Answer &a, int pos, int count)
{
    // The bytes are read below through a raw pointer, so the range must be checked here first; a
    // short answer ends as BadDeviceData.
    if (!a.has(pos, count))
        raiseError(Result::BadDeviceData, Param::None, L"");
    std::wstring out;
    bytes_as_hex(out, a.bytes().const_data() + pos, count);
    return out;
}

std::wstring hexToEnd(const Answer &a, int pos)
{
    return a.size() > pos ? hex(a, pos, a.size() - pos) : std::wstring();
}

// The models whose "wrong format" answer to a register read is their own.
bool keepsFormatError(int model)
{
    static const std::set<int> models{51, 54, 61, 67, 73, 75, 78};
    return models.count(model) > 0;
}

bool isUnsupportedRegister(int number)
{
    static const std::set<int> numbers{0, 37, 49, 60, 61, 62, 64, 68, 69};
    return number > 70 || numbers.count(number) > 0;
}

int byteOf(const Answer &a, int pos)
{
    // Reads two decimal digits packed in one byte: 0x25 gives 25, where a.byte would give 37.
    return int(a.bcd(pos, 1));
}

}  // namespace

double OvraDrv::money(long long value, Properties &properties) const
{
    // The point position is taken from the same table, so it must be stored there before an amount
    // is scaled. With position 2, a raw 12345 becomes 123.45.
    return double(value) * std::pow(0.1, properties[PropertyId::SummPointPosition].toInt(0));
}

void OvraDrv::processEcrDateToProps(int day, int month, int year, Properties &properties)
{
    properties[PropertyId::DateDay] = day;
    properties[PropertyId::DateMonth] = month;
    properties[PropertyId::DateYear] = fullYear(year);
}

void OvraDrv::processEcrDateEndToProps(int day, int month, int year, Properties &properties)
{
    properties[PropertyId::DateEndDay] = day;
    properties[PropertyId::DateEndMonth] = month;
    properties[PropertyId::DateEndYear] = fullYear(year);
}

void OvraDrv::processEcrTimeToProps(int hour, int minute, int second, Properties &properties)
{
    properties[PropertyId::TimeHour] = hour;
    properties[PropertyId::TimeMinute] = minute;
    properties[PropertyId::TimeSecond] = second;
}

void OvraDrv::processEcrTimeEndToProps(int hour, int minute, int second, Properties &properties)
{
    properties[PropertyId::TimeEndHour] = hour;
    properties[PropertyId::TimeEndMinute] = minute;
    properties[PropertyId::TimeEndSecond] = second;
}

int OvraDrv::fullYear(int year)
{
    // The pivot is 90: 89 gives 2089 and 90 gives 1990. The argument must be a two-digit year,
    // since a full year would have a century added again.
    return year < 90 ? 2000 + year : 1900 + year;
}

int OvraDrv::currentStatus(Properties &p)
{
    const CmdBuf answer = query(bytes({Command::Status}));
    const Answer a(answer);
    enum { StatusBytes = 30 };
    // The highest position read below is byte 29, so 30 bytes cover the whole layout.
    a.requireSize(StatusBytes);
    p[PropertyId::Operator] = byteOf(a, 1);
    p[PropertyId::LogicalNumber] = a.byte(2);
    // This answer carries the date as year, month, day in bytes 3 to 5, so the positions run
    // backwards here; the numbered registers hold it day first.
    processEcrDateToProps(byteOf(a, 5), byteOf(a, 4), byteOf(a, 3), p);
    processEcrTimeToProps(byteOf(a, 6), byteOf(a, 7), byteOf(a, 8), p);
    const int flags = a.byte(9);
    p[PropertyId::StatusFlags] = flags;
    p[PropertyId::SessionOpened] = (flags & StatusSessionOpened) ? 1 : 0;
    p[PropertyId::FNFiscal] = (flags & StatusStorageFiscal) ? 1 : 0;
    p[PropertyId::Model] = a.byte(14);
    p[PropertyId::Mode] = a.byte(17) & 0x0F;
    p[PropertyId::AdvancedMode] = a.byte(17) >> 4;
    p[PropertyId::CheckNumber] = int(a.bcd(18, 2));
    p[PropertyId::Session] = int(a.bcd(20, 2));
    p[PropertyId::CheckState] = byteOf(a, 22);
    p[PropertyId::SummPointPosition] = a.byte(28);
    p[PropertyId::SlotNumber] = a.byte(29);
    // Must stay below the SummPointPosition line: money reads that property, and an earlier call
    // would scale by the value left from a previous read.
    p[PropertyId::Summ] = money(a.bcd(23, 5), p);

    const CmdBuf serial = getReg(Register::SerialNumber, 0, 0);
    // The serial number is kept as hex text from byte 2 to the end, so leading zeros survive and
    // its length follows the answer.
    p[PropertyId::SerialNumber] = hexToEnd(Answer(serial), 2);
    return 0;
}

int OvraDrv::currentMode(Properties &p)
{
    const CmdBuf answer = query(bytes({Command::ShortStatus}));
    const Answer a(answer);
    p[PropertyId::Mode] = a.byte(1) & 0x0F;
    p[PropertyId::AdvancedMode] = a.byte(1) >> 4;
    const int printer = a.byte(2);
    // The order of this list is the bit order of the printer byte: 0x05 sets OutOfPaper and
    // PrinterMechanismError and clears the other three.
    const unsigned ids[] = {PropertyId::OutOfPaper, PropertyId::PrinterConnectionFailed,
                            PropertyId::PrinterMechanismError, PropertyId::PrinterCutMechanismError,
                            PropertyId::PrinterOverheatError};
    for (int bit = 0; bit < 5; ++bit)
        p[ids[bit]] = (printer >> bit) & 1;
    return 0;
}

int OvraDrv::deviceMetrics(Properties &p)
{
    const CmdBuf answer = query(bytes({Command::DeviceMetrics}));
    const Answer a(answer);
    // A nonzero first byte leaves the table as it was and still returns 0, so the caller cannot
    // tell this case from the return value.
    if (a.byte(0) != 0)
        return 0;
    p[PropertyId::VerHi] = byteOf(a, 6);
    p[PropertyId::VerLo] = byteOf(a, 7);
    p[PropertyId::Codepage] = byteOf(a, 8);
    p[PropertyId::Build] = int(a.bcd(9, 2));
    p[PropertyId::Model] = a.byte(3);
    const std::string text(answer.const_data() + 11, answer.const_data() + answer.size());
    p[PropertyId::DeviceDescription] = Enc::to_wchar(text, Enc::CP866);
    return 0;
}

int OvraDrv::getUnitVersion(int unit, Properties &p)
{
    CmdBuf command = bytes({Command::UnitVersion});
    appendByte(command, unit, Param::None);
    const CmdBuf answer = query(command);
    const Answer a(answer);
    p[PropertyId::VerHi] = byteOf(a, 2);
    p[PropertyId::VerLo] = byteOf(a, 3);
    p[PropertyId::Codepage] = byteOf(a, 4);
    p[PropertyId::Build] = int(a.bcd(5, 2));
    return 0;
}

int OvraDrv::getJournalStatus(Properties &p)
{
    CmdBuf command = bytes({Command::ElectronicJournal, 0x00});
    appendByte(command, p[PropertyId::JournalDataType].toInt(0), Param::None);
    const CmdBuf answer = query(command);
    const Answer a(answer);
    // Both numbers have ten decimal digits, which can exceed an int, so they are stored without
    // the narrowing used for shorter numbers.
    p[PropertyId::DocNumber] = a.bcd(2, 5);
    p[PropertyId::DocNumberEnd] = a.bcd(7, 5);
    return 0;
}

long long OvraDrv::lastSummary()
{
    const CmdBuf answer = query(bytes({Command::LastSummary}));
    return Answer(answer).bcd(2, 7);
}

int OvraDrv::info(Properties &p)
{
    if (!protocol_->isEnabled())
        raiseError(Result::NotEnabled, Param::None, L"");
    p[PropertyId::QuantityPointPosition] = 3;
    p[PropertyId::INN] = L"";
    // The order matters, because later steps overwrite earlier ones. Model is written by
    // deviceMetrics and again by currentStatus, and the mode by currentMode and again by
    // currentStatus, so the full status has the last word.
    deviceMetrics(p);
    currentMode(p);
    currentStatus(p);
    const CmdBuf answer = getReg(Register::ChequeState, 0, 0);
    const Answer a(answer);
    // Replaces the cheque state and number that currentStatus has just stored and adds the
    // document number, which currentStatus does not store.
    p[PropertyId::CheckState] = byteOf(a, 3);
    p[PropertyId::CheckNumber] = int(a.bcd(4, 2));
    p[PropertyId::DocNumber] = int(a.bcd(6, 4));
    updateChequeLineWidth(p);
    return 0;
}

int OvraDrv::setDateTime(int day, int month, int year, int hour, int minute, int second, Properties &p)
{
    CmdBuf command = bytes({Command::SetDateTime});
    for (int part : {day, month, year % 100, hour, minute, second})
        appendBcd(command, part, 1, Param::None);
    try {
        query(command);
        return 0;
    } catch (const Nox::Exception &e) {
        // Only a device that lacks the combined command goes on to the separate ones; any other
        // refusal reaches the caller.
        if (e.code() != Result::NotSupported)
            throw;
    }
    bool timeFailed = false;
    try {
        setTime(hour, minute, second, p);
    } catch (...) {
        // Not final yet: the time is sent again after the date, and a second failure there does
        // reach the caller.
        timeFailed = true;
    }
    try {
        setDate(day, month, year, p);
    } catch (const Nox::Exception &e) {
        if (e.code() != Result::DateNeedsConfirmation)
            throw;
        // Sending the same date a second time is the confirmation the register asked for; a
        // further refusal is not caught.
        setDate(day, month, year, p);
    }
    if (timeFailed)
        setTime(hour, minute, second, p);
    return 0;
}

int OvraDrv::setSerialNumber(const std::wstring &text, Properties &)
{
    // A serial number is factory data: text that is not a plain number is refused, never written as 0.
    const bool digitsOnly = !text.empty() && text.size() <= size_t(kSerialNumberDigits) &&
                            text.find_first_not_of(L"0123456789") == std::wstring::npos;
    if (!digitsOnly)
        raiseError(Result::BadValue, Param::SerialNumber, L"");
    CmdBuf command = bytes({Command::SetSerialNumber});
    appendBcd(command, Nox::Utils::String::fromWString<long long>(text), 4, Param::SerialNumber);
    query(command);
    return 0;
}

bool OvraDrv::isSessionOpened()
{
    const CmdBuf answer = getReg(Register::Shift, 0, 0);
    return Answer(answer).byte(2) != 0;
}

int OvraDrv::getRegister(Properties &p, int number, int parameter1, int parameter2)
{
    CmdBuf answer;
    try {
        answer = getReg(number, parameter1, parameter2);
    } catch (const Nox::Exception &e) {
        // A format error is reported as an unsupported register, except on the listed models,
        // where the original exception goes on through the throw below.
        if (e.code() == Result::BadFormat && !keepsFormatError(model_))
            raiseError(Result::NotSupported, Param::None, L"");
        // For FfdVersions a BadRegister refusal is swallowed: answer stays empty, and
        // decodeRegister turns that into zero versions.
        if (!(e.code() == Result::BadRegister && number == Register::FfdVersions))
            throw;
    }
    // Tested after the read, so an error from the device itself comes first, and an answer that
    // did arrive is dropped without touching the table.
    if (isUnsupportedRegister(number))
        raiseError(Result::NotSupported, Param::None, L"");
    decodeRegister(p, number, answer);
    return 0;
}

void OvraDrv::decodeRegister(Properties &p, int number, const CmdBuf &answer)
{
    const Answer a(answer);
    // The helpers take the position of the first byte: date(2) reads bytes 2, 3 and 4 as day,
    // month and year, and time(5) goes on from there with hours, minutes and seconds.
    auto date = [&](int pos) { processEcrDateToProps(byteOf(a, pos), byteOf(a, pos + 1), byteOf(a, pos + 2), p); };
    auto time = [&](int pos) { processEcrTimeToProps(byteOf(a, pos), byteOf(a, pos + 1), byteOf(a, pos + 2), p); };
    // Writes 0 for the seconds, so none from an earlier read remain beside the new hour and
    // minute.
    auto shortTime = [&](int pos) { processEcrTimeToProps(byteOf(a, pos), byteOf(a, pos + 1), 0, p); };
    auto moneyAt = [&](int pos, int count) { return money(a.bcd(pos, count), p); };
    switch (number) {
    case 1: case 2: case 3: case 4: case 5: case 10: case 12: case 13: case 14: case 31: case 32: case 46:
        // These amounts have no fixed width: everything after the two leading bytes is taken as
        // one number, so a shorter or longer answer still decodes.
        p[PropertyId::Summ] = moneyAt(2, a.size() - 2);
        break;
    case 6: case 7: case 8: case 9: case 16: case 25:
        p[PropertyId::Count] = a.bcd(2, 2);
        break;
    case 11: {
        const double value = moneyAt(3, 6);
        p[PropertyId::Summ] = a.byte(2) ? -value : value;
        break;
    }
    case 15:
        p[PropertyId::Count] = byteOf(a, 2);
        break;
    case 17:
        date(2);
        time(5);
        break;
    case 18:
        p[PropertyId::SessionOpened] = a.byte(2) ? 1 : 0;
        date(3);
        time(6);
        break;
    case 19:
        p[PropertyId::Mode] = a.byte(2) & 0x0F;
        p[PropertyId::AdvancedMode] = a.byte(2) >> 4;
        p[PropertyId::CheckState] = byteOf(a, 3);
        p[PropertyId::CheckNumber] = a.bcd(4, 2);
        p[PropertyId::DocNumber] = a.bcd(6, 4);
        break;
    case 20:
        p[PropertyId::Summ] = moneyAt(2, 5);
        p[PropertyId::Remainder] = moneyAt(7, 5);
        p[PropertyId::Change] = moneyAt(12, 5);
        break;
    case 21:
        p[PropertyId::Session] = a.bcd(2, 2);
        break;
    case 22:
        p[PropertyId::SerialNumber] = hexToEnd(a, 2);
        break;
    case 23:
        p[PropertyId::Model] = a.byte(2);
        // The version digits come as characters here, so '3' must become 3; elsewhere versions
        // come as BCD or as half bytes.
        p[PropertyId::VerHi] = a.byte(3) - '0';
        p[PropertyId::VerLo] = a.byte(4) - '0';
        break;
    case 24:
        p[PropertyId::RcpCharLineLength] = byteOf(a, 2);
        p[PropertyId::RcpPixelLineLength] = a.bcd(3, 2);
        p[PropertyId::JrnCharLineLength] = byteOf(a, 5);
        p[PropertyId::JrnPixelLineLength] = a.bcd(6, 2);
        p[PropertyId::SlipCharLineLength] = byteOf(a, 8);
        p[PropertyId::SlipPixelLineLength] = a.bcd(9, 2);
        // A side effect beyond the table: reading this register also refreshes the width that
        // doOpenShift uses to size its text field.
        lineWidth_ = byteOf(a, 2);
        break;
    case 26:
        p[PropertyId::Value] = byteOf(a, 2);
        p[PropertyId::Count] = byteOf(a, 3);
        break;
    case 27:
        // Taken as hex text, not as a number, so six bytes give twelve digits and leading zeros
        // stay.
        p[PropertyId::INN] = hex(a, 2, 6);
        p[PropertyId::MachineNumber] = hex(a, 8, 5);
        p[PropertyId::Session] = a.bcd(13, 2);
        date(15);
        break;
    case 28:
        p[PropertyId::SerialNumber] = hex(a, 2, 5);
        date(7);
        p[PropertyId::Session] = a.bcd(10, 2);
        break;
    case 29:
        p[PropertyId::PrintPurpose] = a.byte(2);
        break;
    case 30: case 40: case 56:
        p[PropertyId::Summ] = moneyAt(2, 7);
        break;
    case 33: case 34: case 35: case 63:
        // Low byte first: 01 02 00 00 gives 513. The top byte is widened before the shift so that
        // counts from 0x80000000 up do not turn negative.
        p[PropertyId::Count] = a.byte(2) + (a.byte(3) << 8) + (a.byte(4) << 16) + ((long long)a.byte(5) << 24);
        break;
    case 36:
        p[PropertyId::VerHi] = a.byte(2) >> 4;
        p[PropertyId::VerLo] = a.byte(2) & 0x0F;
        break;
    case 38:
        p[PropertyId::PowerSupplyState] = a.byte(2);
        p[PropertyId::PowerSupplyValue] = double(a.bcd(3, 2)) / 100;
        // The charge sits in bytes 5 and 6; an answer under seven bytes does not have it and gives
        // 0.
        p[PropertyId::BatteryCharge] = a.size() >= 7 ? a.bcd(5, 2) : 0;
        break;
    case 39:
        p[PropertyId::Value] = a.byte(2);
        break;
    case 41:
        p[PropertyId::Value] = moneyAt(2, 6);
        p[PropertyId::Summ] = moneyAt(8, 6);
        break;
    case 42:
        p[PropertyId::DiscountInSession] = moneyAt(2, 6);
        p[PropertyId::ChargeInSession] = moneyAt(8, 6);
        break;
    case 43:
        p[PropertyId::NetworkError] = byteOf(a, 2);
        p[PropertyId::OFDError] = byteOf(a, 3);
        p[PropertyId::FNError] = byteOf(a, 4);
        break;
    case 44:
        p[PropertyId::Count] = a.bcd(2, 3);
        break;
    case 45: case 57:
        date(2);
        shortTime(5);
        break;
    case 47: {
        // Sixteen characters and the state byte after them, bytes 2 to 18, must be present before
        // the pointer range below is taken.
        if (!a.has(2, 17))
            raiseError(Result::BadDeviceData, Param::None, L"");
        const std::string text(answer.const_data() + 2, answer.const_data() + 18);
        p[PropertyId::SerialNumber] = Enc::to_wchar(text, Enc::Latin1);
        p[PropertyId::FNState] = a.byte(18);
        break;
    }
    case 48:
        p[PropertyId::DocNumber] = a.bcd(2, 5);
        date(7);
        shortTime(10);
        break;
    case Register::DiagnosticParts:
        decodeErrorParts(p, answer);
        break;
    case 51:
        p[PropertyId::DocNumber] = a.bcd(2, 5);
        p[PropertyId::CheckType] = byteOf(a, 7);
        p[PropertyId::Summ] = moneyAt(8, 7);
        date(15);
        shortTime(18);
        p[PropertyId::Value] = a.bcd(20, 5);
        break;
    case 52:
        p[PropertyId::DocNumber] = a.bcd(2, 5);
        date(7);
        shortTime(10);
        p[PropertyId::Value] = a.bcd(12, 5);
        break;
    case 53:
        p[PropertyId::CheckNumber] = a.bcd(2, 3);
        p[PropertyId::Session] = a.bcd(5, 3);
        break;
    case Register::FfdVersions:
        // getRegister passes an empty answer here after swallowing a BadRegister refusal; zeros
        // then replace versions left from an earlier read.
        if (answer.size() == 0) {
            p[PropertyId::FfdVersion] = 0;
            p[PropertyId::DeviceFfdVersion] = 0;
            p[PropertyId::FNFfdVersion] = 0;
        }
        processEcrDateToProps(1, 1, 0, p);
        break;
    case 55:
        p[PropertyId::CommandCode] = a.binary(2, 2);
        p[PropertyId::ErrorCode] = a.binary(4, 2);
        p[PropertyId::ErrorData] = hex(a, 6, 4);
        break;
    case 58:
        p[PropertyId::Count] = a.bcd(2, 5);
        // The second number takes bytes 7 to 11, so a shorter answer reports 0 rather than
        // failing.
        p[PropertyId::DocNumber] = a.size() >= 12 ? a.bcd(7, 5) : 0;
        break;
    case 59:
        p[PropertyId::ENVDMode] = a.byte(2) & 1;
        // Bit 1 is inverted: set means disabled. So 0x05 gives mode 1, enabled 1 and numeration 1,
        // and 0x02 gives 0, 0 and 0.
        p[PropertyId::ENVDEnabled] = (a.byte(2) & 2) ? 0 : 1;
        p[PropertyId::TaxNumeration] = (a.byte(2) >> 2) & 1;
        break;
    case 65:
        p[PropertyId::Count] = a.bcd(2, 5);
        p[PropertyId::Value] = a.bcd(7, 5);
        break;
    case 66:
        p[PropertyId::Count] = a.bcd(2, 5);
        break;
    case 67:
        p[PropertyId::Value] = a.bcd(2, 5);
        break;
    case 70:
        date(2);
        time(5);
        // The start fills bytes 2 to 7 and the end bytes 8 to 13; separate properties keep the end
        // from overwriting the start.
        processEcrDateEndToProps(byteOf(a, 8), byteOf(a, 9), byteOf(a, 10), p);
        processEcrTimeEndToProps(byteOf(a, 11), byteOf(a, 12), byteOf(a, 13), p);
        break;
    default:
        break;
    }
}

// The error data of the register's last failure may come in several parts.
void OvraDrv::decodeErrorParts(Properties &p, const CmdBuf &answer)
{
    const Answer a(answer);
    p[PropertyId::ErrorCode] = a.byte(2);
    const int parts = a.byte(3);
    if (parts == 0)
        return;
    std::vector<unsigned char> data(answer.const_data() + 4, answer.const_data() + answer.size());
    // Part 0 is the answer in hand, so with a count of 3 only parts 1 and 2 are read.
    for (int part = 1; part < parts; ++part) {
        try {
            const CmdBuf more = getReg(Register::DiagnosticParts, part, 0);
            // The four leading bytes of a part are dropped, as they were for the first answer, so
            // that the joined data stays continuous.
            if (more.size() > 4)
                data.insert(data.end(), more.const_data() + 4, more.const_data() + more.size());
        } catch (const Nox::Exception &) {
            // A part that cannot be read is left out.
        }
    }
    std::wstring text;
    Nox::Utils::String::buffToHexString(data, text, L" ");
    p[PropertyId::Caption] = text;
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
