// The register's settings ("values"), kept in its tables: read, written only
// when they change, and the text of their fixed choices.
#include "ovradrv.h"

#include "abstractiodevice.h"
#include "answer.h"
#include "noxerror.h"
#include "ovracodes.h"
#include "ovraprotocol.h"
#include "strutils.h"
#include "sysutils.h"

#include <cmath>
#include <limits>

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {

// These two settings get extra handling. The codes of 201 are permuted on the way in and out, and
// a successful write of 34 over a serial port also records a new connection speed.
enum ValueNumber { FontMultiplier = 201, SerialSpeed = 34 };
constexpr int kValueList = 3;
// Offset in the answer where the field's own bytes begin; getValue and setValue both count from
// here.
constexpr int kValueByte = 2;

// How a field's type lies in the answer and in the write command.
struct FieldCoding {
    // None marks a type this table doesn't know: reading leaves the result untouched, writing
    // raises BadValue. PaddedByte is read exactly like Byte and differs only in the write command,
    // which is filled up with zeros.
    enum Kind { None, Bcd, Bits, Byte, Word, PaddedByte } kind;
    int count;      // Bcd: bytes; Bits: the width
    int shift;      // Bits: the lowest bit
    int decimals;   // Bcd: the value is scaled by 10^decimals
    // Compared before the scaling by 10^decimals, so type 3 has 99.99 here and not 9999.
    double high;    // the largest value written
};

// Reading and writing both take their layout from this table, so a changed row affects both. The
// limit can be tighter than the digits allow: type 4 has room for 9999.99 in three BCD bytes but
// stops at 100.
FieldCoding coding(int type)
{
    switch (type) {
    case 1: return {FieldCoding::Bcd, 2, 0, 0, 9999};
    case 2: return {FieldCoding::Bcd, 1, 0, 0, 99};
    case 3: return {FieldCoding::Bcd, 2, 0, 2, 99.99};
    case 4: return {FieldCoding::Bcd, 3, 0, 2, 100};
    case 5: return {FieldCoding::Bcd, 5, 0, 2, 99999999.99};
    case 22: return {FieldCoding::Bcd, 4, 0, 0, 99999999};
    // Four two-bit fields share one byte. Type 8 gives shift 2 * (8 - 6) = 4, that is bits 4 and
    // 5.
    case 6: case 7: case 8: case 9: return {FieldCoding::Bits, 2, 2 * (type - 6), 0, 3};
    // Eight one-bit flags share one byte; type 13 is bit 3, mask 0x08.
    case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17:
        return {FieldCoding::Bits, 1, type - 10, 0, 1};
    case 19: return {FieldCoding::Byte, 1, 0, 0, 255};
    case 20: return {FieldCoding::Bits, 4, 0, 0, 15};
    case 21: return {FieldCoding::Bits, 4, 4, 0, 15};
    case 24: return {FieldCoding::Word, 2, 0, 0, 65535};
    case 25: return {FieldCoding::PaddedByte, 1, 0, 0, 255};
    default: return {FieldCoding::None, 0, 0, 0, 0};
    }
}

// Flags the register stores with the opposite sense to the one callers see.
bool isInverted(int number)
{
    return number == 231 || number == 299 || number == 300 || number == 384;
}

// One bijection for the font multiplier: writing a value reads back as the same.
double fromRegister(int number, double code)
{
    // Codes 1, 2 and 3 stand for multipliers 2, 3 and 1. Other codes pass through unchanged.
    if (number == FontMultiplier) {
        if (code == 3) return 1;
        if (code == 2) return 3;
        if (code == 1) return 2;
        return code;
    }
    if (isInverted(number))
        return code == 1 ? 0 : 1;
    return code;
}

// The inverse of fromRegister for the font multiplier and for flags of 0 and 1. Change the two
// together, or setValue would compare against a value it never wrote.
double toRegister(int number, double value)
{
    if (number == FontMultiplier) {
        if (value == 1) return 3;
        if (value == 3) return 2;
        if (value == 2) return 1;
        return value;
    }
    if (isInverted(number))
        return value == 1 ? 0 : 1;
    return value;
}

// Both commands start with the same address: table, row with the high byte first, then field. Row
// 300 (0x012C) goes out as 0x01, 0x2C.
CmdBuf fieldAddress(unsigned char command, const Trfk &row)
{
    CmdBuf out;
    out.push_back(command);
    appendByte(out, row.table, Param::ValuePurpose);
    appendByte(out, (row.row >> 8) & 0xFF, Param::ValuePurpose);
    appendByte(out, row.row & 0xFF, Param::ValuePurpose);
    appendByte(out, row.field, Param::ValuePurpose);
    return out;
}

// The speeds a mapping text may name; the driver object reconnects at it.
std::wstring speedOf(const std::wstring &text)
{
    // The text has to match in full, including the unit: "9600 бод" gives "9600". Anything else
    // gives an empty string, which setValue takes as "no speed to change".
    static const wchar_t *const speeds[] = {L"1200", L"2400", L"4800", L"9600", L"14400", L"19200",
                                            L"38400", L"57600", L"115200", L"230400", L"460800", L"921600"};
    for (const wchar_t *speed : speeds)
        if (text == std::wstring(speed) + L" бод")
            return speed;
    return std::wstring();
}

}  // namespace

int OvraDrv::value(double &out, int number, Properties &properties)
{
    // The raw answer is needed only by setValue and is dropped here.
    CmdBuf raw;
    return getValue(raw, out, number, properties);
}

int OvraDrv::getValue(CmdBuf &raw, double &out, int number, Properties &)
{
    const Trfk *row = getTrfk(kValueList, number);
    if (!row)
        raiseError(Result::BadValue, Param::ValuePurpose, L"");
    // The caller gets the raw answer too: setValue takes the neighbouring bits and the field's
    // length from it.
    raw = query(fieldAddress(Command::ReadField, *row));
    const Answer a(raw);
    const FieldCoding c = coding(row->type);
    double code = 0;
    switch (c.kind) {
    case FieldCoding::None:
        // Reports success without touching out, so the caller keeps whatever it put there
        // beforehand.
        return 0;
    case FieldCoding::Bcd:
        // Digits 1234 of type 3 become 1234 / 10^2 = 12.34.
        code = double(a.bcd(kValueByte, c.count)) / std::pow(10.0, c.decimals);
        break;
    case FieldCoding::Bits:
        // Type 21 with byte 0xA5: shifted right by 4 it is 0x0A, and the mask 0x0F leaves 10.
        code = (a.byte(kValueByte) >> c.shift) & ((1 << c.count) - 1);
        break;
    case FieldCoding::Byte:
    case FieldCoding::PaddedByte:
        code = a.byte(kValueByte);
        break;
    case FieldCoding::Word:
        code = double(a.binary(kValueByte, 2));
        break;
    }
    out = fromRegister(number, code);
    return 0;
}

int OvraDrv::setValue(double value, int number, Properties &properties)
{
    const Trfk *row = getTrfk(kValueList, number);
    if (!row)
        raiseError(Result::BadValue, Param::ValuePurpose, L"");
    CmdBuf read;
    // Marks "nothing read": getValue leaves it in place for a field of kind None, where a 0 would
    // look like a real setting.
    double current = std::numeric_limits<double>::quiet_NaN();
    getValue(read, current, number, properties);
    // An unchanged value ends here, so neither the write command nor the speed change below
    // happens.
    if (double_compare(value, current) == 0)
        return 0;

    const FieldCoding c = coding(row->type);
    // Converted only after the comparison, because current is already in the caller's terms.
    const double code = toRegister(number, value);
    CmdBuf command = fieldAddress(Command::WriteField, *row);
    if (c.kind == FieldCoding::None)
        raiseError(Result::BadValue, Param::ValuePurpose, L"");
    if (c.kind == FieldCoding::Bits) {
        const int bits = int(code) & 0xFF;
        const int mask = ((1 << c.count) - 1) << c.shift;
        if (bits > c.high)
            raiseError(Result::BadValue, Param::Value, L"");
        // The write replaces the whole byte, so the other fields in it are carried over from the
        // answer just read. Type 7, value 2, old byte 0x35: the mask 0x0C clears it to 0x31, and 2
        // << 2 makes it 0x39.
        command.push_back((unsigned char)((Answer(read).byte(kValueByte) & ~mask) | (bits << c.shift)));
    } else {
        if (!is_double_valid(code, 0, c.high, c.decimals))
            raiseError(Result::BadValue, Param::Value, L"");
        // Doubles miss many decimal fractions: 0.29 * 100 comes out just below 29, and a plain
        // cast would write 28.
        const long long whole = iround(code * std::pow(10.0, c.decimals));
        switch (c.kind) {
        case FieldCoding::Bcd:
            appendBcd(command, whole, c.count, Param::Value);
            break;
        case FieldCoding::Word:
            // High byte first: 9600 (0x2580) goes out as 0x25, 0x80.
            command.push_back((unsigned char)(whole >> 8));
            command.push_back((unsigned char)whole);
            break;
        case FieldCoding::PaddedByte:
            command.push_back((unsigned char)whole);
            // The answer has 2 bytes before the field and the command has 5, hence the 3. A
            // 10-byte answer holds 8 field bytes, so the command grows to 13.
            while (command.size() < read.size() + 3)
                command.push_back(0);
            break;
        default:
            command.push_back((unsigned char)whole);
            break;
        }
    }
    // Comes before the speed is recorded: if the exchange raises, newSpeed_ keeps its old value.
    query(command);

    if (number == SerialSpeed && row->map && protocol_->portType() == AbstractIODevice::Serial) {
        // The map ends at an entry with value -1, so -1 can't be a choice of its own.
        for (const ValueMapEntry *pair = row->map; pair->value != -1; ++pair) {
            if (pair->value != int(value))
                continue;
            const std::wstring speed = speedOf(pair->text ? pair->text : L"");
            if (!speed.empty())
                newSpeed_ = speed;
            break;
        }
    }
    return 0;
}

int OvraDrv::valueMapping(std::wstring &text, int number, Properties &)
{
    const Trfk *row = getTrfk(kValueList, number);
    // A setting without fixed choices is refused just like an unknown number, before text is
    // cleared.
    if (!row || !row->map)
        raiseError(Result::BadValue, Param::ValuePurpose, L"");
    text.clear();
    // Gives "value:text;" for each choice, with a semicolon after the last one too. A choice
    // without text keeps its colon: "3:;".
    for (const ValueMapEntry *pair = row->map; pair->value != -1; ++pair)
        text += Nox::Utils::String::toWString<int>(pair->value) + L":" + (pair->text ? pair->text : L"") + L";";
    return 0;
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
