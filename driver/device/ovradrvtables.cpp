// Device tables and captions: any field by its address with a field type the
// caller chooses, and the named captions of the model's caption list.
#include "ovradrv.h"

#include "answer.h"
#include "encodings.h"
#include "noxerror.h"
#include "ovracodes.h"
#include "portdump.h"

#include <cstdio>

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {

// Every field command starts with five address bytes: the code, the table, two for the row and the
// field. Field bytes of an answer begin after a two-byte header, so both lengths must change
// together with the command layout.
enum { CaptionList = 1, AddressBytes = 5, HeaderBytes = 2 };
enum BadParam { CaptionPurposeParam = -21 };

// Values the caller passes as FieldType. They choose how raw field bytes turn into text and back,
// and are separate from the caption kinds below.
enum FieldKind {
    BcdField = 0, TextField = 1, ByteField = 2, BinaryField = 3, Cp866Field = 4, FieldKinds = 5,
};

// Caption format kinds with a form of their own; the others are text.
enum CaptionKind {
    Bcd8 = 1, Bcd4 = 2, Date = 7, Ip = 25, Mac = 26, Latin1Text = 28, Cp866Text = 29,
    Bcd12 = 31, Bcd10 = 32, Time = 37, LastKind = 37,
};
// Negative on purpose: zero is a real width in kindWidth, so it cannot also stand for "use the
// width read".
constexpr int kWidthRead = -1;

// In driver text a reference is enclosed by the same mark on both sides: a picture as mark,
// number, comma, offset, mark, and a barcode as mark, number, mark.
const wchar_t kPictureMark = L'\n';
const wchar_t kBarcodeMark = L'\v';
// The codes that introduce a reference differ by direction: these two are looked for in bytes
// read, the next two are put in front of bytes written. A caption written with 0x0A is therefore
// recognised on reading by 0xFD.
constexpr unsigned char kPictureRead = 0xFD, kBarcodeRead = 0xF8;
constexpr unsigned char kPictureWrite = 0x0A, kBarcodeWrite = 0x0B;

// The width a caption kind writes; kWidthRead: the width the field has.
int kindWidth(int kind)
{
    switch (kind) {
    case Bcd8: case Ip: return 4;
    case Bcd4: case Time: return 2;
    case Bcd12: case Mac: return 6;
    case Bcd10: return 5;
    case Date: return 3;
    case 3: return 3;
    case 4: return 10;
    case 5: return 20;
    case 8: return 48;
    case 9: return 38;
    case 10: return 39;
    case 11: return 36;
    case 12: return 32;
    case 13: return 56;
    case 14: return 57;
    case 15: return 72;
    case 16: return 1;
    case 24: return 18;
    case 30: return 64;
    case 33: return 42;
    case 34: return 55;
    case 36: return 12;
    // These kinds have no field bytes. setCaption then sends the address part of the command with
    // nothing after it.
    case 0: case 17: case 18: case 19: case 20: case 21: case 22: case 23: case 27: case 35: return 0;
    default: return kWidthRead;  // 6, 28, 29 and kinds beyond the list
    }
}

bool isNumberKind(int kind)
{
    // All four are packed BCD, two digits to a byte, so the digit count is twice the width from
    // kindWidth: 4 bytes hold 8 digits, 5 bytes hold 10.
    return kind == Bcd8 || kind == Bcd4 || kind == Bcd12 || kind == Bcd10;
}

// Kinds whose field must have the kind's own width.
bool hasFixedForm(int kind)
{
    // doReadCaption checks the width of these kinds before it formats them, because format indexes
    // the bytes without a check of its own. A new kind shown through format belongs here too.
    return isNumberKind(kind) || kind == Date || kind == Time || kind == Ip || kind == Mac;
}

void badCaption()
{
    // Callers count on not coming back from here: they index the parsed parts right after the
    // check that calls this.
    raiseError(Result::BadValue, Param::Caption, L"");
}

// A whole unsigned number in the base, at most `max`; anything else is refused.
unsigned long long wholeNumber(const std::wstring &text, unsigned long long max, int badParam, int base = 10)
{
    if (text.empty())
        raiseError(Result::BadValue, badParam, L"");
    unsigned long long value = 0;
    for (wchar_t c : text) {
        int digit = c >= L'0' && c <= L'9' ? c - L'0' : base == 16 && c >= L'a' && c <= L'f' ? c - L'a' + 10
                  : base == 16 && c >= L'A' && c <= L'F' ? c - L'A' + 10 : -1;
        // The limit is tested before the multiplication, so the value cannot wrap. With max 255,
        // "256" arrives here with value 25 and digit 6; (255 - 6) / 10 is 24, and 25 > 24 refuses
        // it. "255" gives (255 - 5) / 10 = 25 and passes.
        if (digit < 0 || value > (max - unsigned(digit)) / unsigned(base))
            raiseError(Result::BadValue, badParam, L"");
        value = value * unsigned(base) + unsigned(digit);
    }
    return value;
}

unsigned long long bcdMax(int bytes)
{
    // Largest number that packed BCD of this many bytes can show: 2 bytes give 10000 - 1 = 9999.
    unsigned long long max = 1;
    for (int i = 0; i < 2 * bytes; ++i)
        max *= 10;
    return max - 1;
}

CmdBuf bcdBytes(unsigned long long value, int count)
{
    CmdBuf out(count);
    // Fills from the last byte, two decimal digits at a time: 1234 in 2 bytes gives 0x34, then
    // 0x12 in front. Short numbers get leading zeros and digits beyond the count are dropped, so
    // callers limit the value first.
    for (int i = count - 1; i >= 0; --i) {
        out[i] = (unsigned char)((value % 10) | ((value / 10 % 10) << 4));
        value /= 100;
    }
    return out;
}

std::vector<std::wstring> pieces(const std::wstring &text, wchar_t delimiter)
{
    std::vector<std::wstring> out;
    std::wstring piece;
    // The delimiter added at the end flushes the last piece, which would otherwise be lost. Empty
    // pieces are skipped, so "1,,2" gives two pieces, and callers that check the number of parts
    // do not notice doubled delimiters.
    for (wchar_t c : text + delimiter) {
        if (c != delimiter) {
            piece.push_back(c);
        } else if (!piece.empty()) {
            out.push_back(piece);
            piece.clear();
        }
    }
    return out;
}

std::wstring format(const char *pattern, const CmdBuf &b)
{
    char text[64];
    // The pattern must take as many int arguments as there are bytes. Any size other than 2, 3 or
    // 4 is read as six bytes, so a shorter buffer must not get here.
    switch (b.size()) {
    case 2: std::snprintf(text, sizeof text, pattern, b[0], b[1]); break;
    case 3: std::snprintf(text, sizeof text, pattern, b[0], b[1], b[2]); break;
    case 4: std::snprintf(text, sizeof text, pattern, b[0], b[1], b[2], b[3]); break;
    default: std::snprintf(text, sizeof text, pattern, b[0], b[1], b[2], b[3], b[4], b[5]); break;
    }
    const std::string narrow(text);
    return std::wstring(narrow.begin(), narrow.end());
}

// The bytes as hex digits without leading zeros: packed BCD reads as its decimal.
std::wstring hexDigits(const CmdBuf &b, bool zeroAsEmpty)
{
    std::wstring out;
    static const wchar_t digits[] = L"0123456789abcdef";
    for (unsigned char byte : b) {
        // Zero nibbles are skipped until the first other digit: 00 12 34 gives "1234". A nibble
        // above 9 stays visible as a letter a to f. All zeros give "0", or an empty string when
        // zeroAsEmpty is set.
        for (int nibble : {byte >> 4, byte & 0x0F})
            if (!out.empty() || nibble != 0)
                out.push_back(digits[nibble]);
    }
    return out.empty() && !zeroAsEmpty ? L"0" : out;
}

std::wstring rtrim(std::wstring text)
{
    // Text fields are padded with spaces on writing, so setCaption compares both sides without
    // trailing spaces.
    while (!text.empty() && text.back() == L' ')
        text.pop_back();
    return text;
}

std::string narrowOf(const CmdBuf &b)
{
    return std::string(b.begin(), b.end());
}

CmdBuf fieldCommand(unsigned char code, int table, int row, int field)
{
    CmdBuf command = commandOf({code});
    appendByte(command, table, Param::None);
    if (row < 0 || row > 0xFFFF)
        raiseError(Result::BadValue, Param::None, L"");
    // The row goes high byte first: row 300 is sent as 01 2C. The range check above keeps a larger
    // row from being cut to another valid one.
    command.push_back((unsigned char)(row >> 8));
    command.push_back((unsigned char)row);
    appendByte(command, field, Param::None);
    return command;
}

}  // namespace

// Password captions: their bytes never reach the exchange dumps.
bool isPasswordCaption(int number)
{
    // Both directions ask here: doReadCaption hides the whole exchange and setCaption hides the
    // field bytes. A new caption that holds a password has to be added, or its value shows up in
    // the dumps.
    return (number >= 6 && number <= 35) || number == 121 || number == 255 || number == 260 || number == 295;
}

std::wstring OvraDrv::enabledProtocols() const
{
    std::wstring mapping;
    addMappingPair(mapping, L"1", L"Овра 2");
    addMappingPair(mapping, L"2", L"Овра 3");
    return mapping;
}

// References ------------------------------------------------------------------------

std::wstring OvraDrv::captionToDriverFormat(const std::string &bytes) const
{
    // Decodes the leading bytes only, so the text in front of a reference can be taken without the
    // reference's own bytes.
    auto text = [&](size_t count) {
        std::wstring out;
        ovraToWide(reinterpret_cast<const unsigned char *>(bytes.data()), int(count), out, language());
        return out;
    };
    // The code is cast to char so that it compares equal to the stored byte where char is signed.
    const size_t picture = bytes.find(char(kPictureRead));
    if (picture != std::string::npos) {
        // A picture code needs three bytes after it: the number and a two-byte offset. With fewer,
        // the whole caption is shown as text and no barcode is looked for.
        if (bytes.size() - picture - 1 < 3)
            return text(bytes.size());
        const unsigned number = (unsigned char)bytes[picture + 1];
        // High byte first: 41 FD 02 01 2C reads as "A" followed by the reference 2,300 between its
        // marks. Whatever follows the reference is not returned.
        const unsigned offset = ((unsigned char)bytes[picture + 2] << 8) | (unsigned char)bytes[picture + 3];
        return text(picture) + kPictureMark + std::to_wstring(number) + L"," + std::to_wstring(offset) + kPictureMark;
    }
    const size_t barcode = bytes.find(char(kBarcodeRead));
    // Only the first of the three bytes after the code is shown, as the barcode number; if fewer
    // than three follow, the code counts as ordinary text.
    if (barcode != std::string::npos && bytes.size() - barcode - 1 >= 3)
        return text(barcode) + kBarcodeMark + std::to_wstring((unsigned char)bytes[barcode + 1]) + kBarcodeMark;
    return text(bytes.size());
}

std::wstring OvraDrv::captionFromDriverFormat(const std::wstring &text, bool &reference)
{
    // Tells the caller how to treat the result. When it is true, each character is already a raw
    // device byte and must be copied, not encoded through the character table.
    reference = false;
    // A reference needs its closing mark; numbers that do not fit their bytes are refused.
    auto between = [&](wchar_t mark, std::wstring &inside) {
        const size_t open = text.find(mark);
        // A mark that is the last character opens nothing, so a caption ending in a line feed is
        // still plain text.
        if (open == std::wstring::npos || open + 1 == text.size())
            return false;
        const size_t close = text.find(mark, open + 1);
        if (close == std::wstring::npos)
            badCaption();
        inside = text.substr(open + 1, close - open - 1);
        return true;
    };
    std::wstring inside;
    if (between(kPictureMark, inside)) {
        // Exactly a number and an offset are expected, each limited to the bytes that carry it.
        const std::vector<std::wstring> parts = pieces(inside, L',');
        if (parts.size() != 2)
            badCaption();
        const unsigned number = unsigned(wholeNumber(parts[0], 0xFF, Param::Caption));
        const unsigned offset = unsigned(wholeNumber(parts[1], 0xFFFF, Param::Caption));
        reference = true;
        // For the reference 2,300 this gives 0A 02 01 2C. Text around the marks is left out: a
        // reference replaces the whole caption.
        return {wchar_t(kPictureWrite), wchar_t(number), wchar_t(offset >> 8), wchar_t(offset & 0xFF)};
    }
    if (between(kBarcodeMark, inside)) {
        reference = true;
        return {wchar_t(kBarcodeWrite), wchar_t(wholeNumber(inside, 0xFF, Param::Caption))};
    }
    return text;
}

// Fields ----------------------------------------------------------------------------

int OvraDrv::tableField(int table, int row, int field, FieldType type, std::wstring &text, Properties &)
{
    const CmdBuf answer = query(fieldCommand(Command::ReadField, table, row, field));
    // Everything after the answer's header is the field, so its length here is the width the
    // device has for it.
    const CmdBuf bytes = answer.mid(HeaderBytes, answer.size() - HeaderBytes);
    text.clear();
    // Cast to int because the case labels come from the local FieldKind enum, not from FieldType.
    switch (int(type)) {
    case BcdField:
        text = hexDigits(bytes, false);
        break;
    case TextField:
        text = captionToDriverFormat(narrowOf(bytes));
        break;
    case ByteField:
        // One character per byte with its value unchanged, no code page involved; setTableField
        // takes such text back the same way.
        for (unsigned char b : bytes)
            text.push_back(wchar_t(b));
        break;
    case BinaryField: {
        // The field is one number, high byte first: 01 2C gives 300. In a field longer than eight
        // bytes the leading ones are shifted out.
        unsigned long long value = 0;
        for (unsigned char b : bytes)
            value = (value << 8) | b;
        text = std::to_wstring(value);
        break;
    }
    case Cp866Field:
        text = Nox::Utils::Encodings::to_wchar(narrowOf(bytes), Nox::Utils::Encodings::CP866);
        break;
    default:
        raiseError(Result::BadValue, Param::FieldType, L"");
    }
    // The result is the length of the text in characters, not the width of the field.
    return int(text.size());
}

int OvraDrv::setTableField(int table, int row, int field, FieldType type, const std::wstring &value, Properties &)
{
    const CmdBuf command = fieldCommand(Command::WriteField, table, row, field);
    // The field is read before it is written. Its answer supplies the width to encode to, and the
    // stored bytes to compare with at the end.
    const CmdBuf answer = query(fieldCommand(Command::ReadField, table, row, field));
    const CmdBuf stored = answer.mid(HeaderBytes, answer.size() - HeaderBytes);
    const int width = stored.size();
    CmdBuf bytes(width);
    switch (int(type)) {
    case BcdField:
        // The limit follows the width read: a 2-byte field accepts at most 9999, and a longer
        // number is refused rather than cut.
        bytes = bcdBytes(wholeNumber(value, bcdMax(width), Param::Caption), width);
        break;
    case TextField: {
        bool reference = false;
        const std::wstring text = captionFromDriverFormat(value, reference);
        CmdBuf encoded(int(text.size()));
        if (reference) {
            // Reference characters are bytes already; encoding them would change the number and
            // the offset.
            for (size_t i = 0; i < text.size(); ++i)
                encoded[int(i)] = (unsigned char)text[i];
        } else {
            wideToOvra(text, encoded.data(), encoded.size(), language(), isFZ54());
        }
        // Text longer than the field is cut, shorter text is filled with spaces, which also
        // overwrites the end of the former text.
        for (int i = 0; i < width; ++i)
            bytes[i] = i < encoded.size() ? encoded[i] : ' ';
        break;
    }
    case ByteField:
        for (int i = 0; i < width && i < int(value.size()); ++i)
            bytes[i] = (unsigned char)value[size_t(i)];
        break;
    case BinaryField: {
        // Shifting a 64-bit value by 64 is undefined, so fields of eight bytes or more take the
        // full range. A 2-byte field gets (1 << 16) - 1 = 65535.
        const unsigned long long max = width >= 8 ? ~0ULL : (1ULL << (8 * width)) - 1;
        unsigned long long number = wholeNumber(value, max, Param::Caption);
        // The low byte goes last, as tableField expects: 300 in 2 bytes is stored as 01 2C.
        for (int i = width - 1; i >= 0; --i, number >>= 8)
            bytes[i] = (unsigned char)number;
        break;
    }
    case Cp866Field: {
        const std::string encoded = Nox::Utils::Encodings::to_char(value, Nox::Utils::Encodings::CP866);
        for (int i = 0; i < width && i < int(encoded.size()); ++i)
            bytes[i] = (unsigned char)encoded[size_t(i)];
        break;
    }
    default:
        raiseError(Result::BadValue, Param::FieldType, L"");
    }
    // An unchanged field is not written again. Both buffers have the field's width at this point,
    // so the comparison stays within them.
    if (std::equal(bytes.begin(), bytes.end(), stored.begin()))
        return 0;
    query(command + bytes);
    return 0;
}

// Captions --------------------------------------------------------------------------

void OvraDrv::doReadCaption(std::wstring &text, int number, int &width)
{
    // The caption number is only a key: the row found gives the table, row and field to address
    // and the kind that decides the format.
    const Trfk *row = getTrfk(CaptionList, number);
    if (!row)
        raiseError(Result::BadValue, CaptionPurposeParam, L"");
    CmdBuf answer;
    {
        // A password read back travels hidden whole; a write hides its field bytes.
        Nox::Ports::ScopedDumpMask secret(isPasswordCaption(number) ? Nox::Ports::kWholeExchange
                                                                     : Nox::Ports::ByteRanges{});
        answer = query(fieldCommand(Command::ReadField, row->table, row->row, row->field));
    }
    const CmdBuf bytes = answer.mid(HeaderBytes, answer.size() - HeaderBytes);
    // Handed back for setCaption, which needs it for kinds without a width of their own.
    width = bytes.size();
    if (hasFixedForm(row->type) && width != kindWidth(row->type))
        raiseError(Result::BadDeviceData, Param::None, L"");
    switch (row->type) {
    case Bcd8: case Bcd4: text = hexDigits(bytes, false); break;
    // For these two kinds an all-zero field reads as empty text, while the two kinds above show
    // "0".
    case Bcd12: case Bcd10: text = hexDigits(bytes, true); break;
    // Packed BCD printed as hex gives the decimal digits: 31 12 24 becomes "31.12.2024". The
    // century is fixed text and is not stored.
    case Date: text = format("%02x.%02x.20%02x", bytes); break;
    case Time: text = format("%02x:%02x", bytes); break;
    // Address bytes are plain binary, hence decimal output here and hex for the MAC address, where
    // BCD fields use %02x.
    case Ip: text = format("%d.%d.%d.%d", bytes); break;
    case Mac: text = format("%02X:%02X:%02X:%02X:%02X:%02X", bytes); break;
    case Latin1Text: text = Nox::Utils::Encodings::to_wchar(narrowOf(bytes), Nox::Utils::Encodings::Latin1); break;
    case Cp866Text: text = Nox::Utils::Encodings::to_wchar(narrowOf(bytes), Nox::Utils::Encodings::CP866); break;
    default: text = captionToDriverFormat(narrowOf(bytes)); break;
    }
}

int OvraDrv::caption(std::wstring &text, int number, Properties &)
{
    int width = 0;
    doReadCaption(text, number, width);
    return 0;
}

int OvraDrv::setCaption(const std::wstring &value, int number, Properties &)
{
    const Trfk *row = getTrfk(CaptionList, number);
    if (!row)
        raiseError(Result::BadValue, CaptionPurposeParam, L"");
    std::wstring current;
    int widthRead = 0;
    // Gives both the present text, to skip a needless write, and the field width. A failure to
    // read therefore also stops the write.
    doReadCaption(current, number, widthRead);
    if (rtrim(current) == rtrim(value))
        return 0;
    bool reference = false;
    const std::wstring text = captionFromDriverFormat(value, reference);
    const int kind = row->type;
    // The kind's own width wins; the width just read is used only for kinds that have none.
    const int width = kindWidth(kind) == kWidthRead ? widthRead : kindWidth(kind);
    CmdBuf bytes(width);

    // Splits the text and parses each part under one common limit. A wrong number of parts is
    // refused, so the callers below can index the result directly.
    auto numbers = [&](wchar_t delimiter, size_t count, int base, unsigned long long max) {
        const std::vector<std::wstring> parts = pieces(text, delimiter);
        if (parts.size() != count)
            badCaption();
        std::vector<unsigned long long> out;
        for (const std::wstring &part : parts)
            out.push_back(wholeNumber(part, max, Param::Caption, base));
        return out;
    };
    if (isNumberKind(kind)) {
        // A sign is allowed in front, a minus refused: the field holds no negative.
        std::wstring digits = text;
        if (!digits.empty() && digits[0] == L'+')
            digits.erase(0, 1);
        if (int(text.size()) > 2 * width)
            badCaption();
        bytes = bcdBytes(wholeNumber(digits, bcdMax(width), Param::Caption), width);
    } else if (kind == Date) {
        const std::vector<unsigned long long> n = numbers(L'.', 3, 10, ~0ULL);
        // Day and month only have to fit one BCD byte each; the calendar is not checked. The year
        // may be written in two or four digits, as only its last two are kept: "31.12.2024"
        // becomes 31 12 24.
        if (n[0] > 99 || n[1] > 99)
            badCaption();
        bytes = bcdBytes(n[0], 1) + bcdBytes(n[1], 1) + bcdBytes(n[2] % 100, 1);
    } else if (kind == Time) {
        const std::vector<unsigned long long> n = numbers(L':', 2, 10, 99);
        bytes = bcdBytes(n[0], 1) + bcdBytes(n[1], 1);
    } else if (kind == Ip || kind == Mac) {
        // Each part must fit one byte: decimal up to 255 for IP, hex up to FF for MAC, in either
        // letter case.
        const std::vector<unsigned long long> n = kind == Ip ? numbers(L'.', 4, 10, 0xFF) : numbers(L':', 6, 16, 0xFF);
        for (size_t i = 0; i < n.size(); ++i)
            bytes[int(i)] = (unsigned char)n[i];
    } else if (kind == Latin1Text) {
        const std::string encoded = Nox::Utils::Encodings::to_char(text, Nox::Utils::Encodings::Latin1);
        for (int i = 0; i < width && i < int(encoded.size()); ++i)
            bytes[i] = (unsigned char)encoded[size_t(i)];
    } else if (kind == Cp866Text) {
        CmdBuf encoded(int(text.size()));
        wideToOvra(text, encoded.data(), encoded.size(), language(), isFZ54());
        for (int i = 0; i < width && i < encoded.size(); ++i)
            bytes[i] = encoded[i];
    } else if (width > 0) {
        CmdBuf encoded(int(text.size()));
        if (reference) {
            for (size_t i = 0; i < text.size(); ++i)
                encoded[int(i)] = (unsigned char)text[i];
        } else {
            wideToOvra(text, encoded.data(), encoded.size(), language(), isFZ54());
        }
        // Same padding as in setTableField: spaces up to the width, so nothing of a longer former
        // caption remains.
        for (int i = 0; i < width; ++i)
            bytes[i] = i < encoded.size() ? encoded[i] : ' ';
    }
    const CmdBuf command = fieldCommand(Command::WriteField, row->table, row->row, row->field) + bytes;
    // Must stand before the query, since the mask applies while this object lives. It starts after
    // the address bytes, so the dump still tells which field was written.
    Nox::Ports::ScopedDumpMask secret(isPasswordCaption(number) ? Nox::Ports::ByteRanges{{AddressBytes, width}}
                                                                 : Nox::Ports::ByteRanges{});
    query(command);
    return 0;
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
