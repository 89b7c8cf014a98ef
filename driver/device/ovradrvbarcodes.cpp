// Barcodes on the register: the three kinds it draws from a parameter block
// and text, its barcode memory, and barcodes drawn here as pictures.
#include "ovradrv.h"

#include "answer.h"
#include "encodings.h"
#include "noxerror.h"
#include "ovracodes.h"
#include "picture.h"
#include "propertyid.h"
#include "strutils.h"
#include "win1251.h"

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {

constexpr unsigned char kBarcodeMemoryStatus = 0x01;

// Values of the kind in command byte 1. They stay below 0x10, so the flag bits can be set over
// them. downloadBarcode matches the same values against byte 2 of the answer.
enum KindCode { QrKind = 0, Pdf417Kind = 1, Ean13Kind = 2 };
// Bits added to the kind in byte 1: a stored Pdf417 barcode with more text to come gives 0x01 |
// 0x80 | 0x40 = 0xC1.
enum KindByteBit { MoreText = 0x80, Store = 0x40, Deferred = 0x20, Overlay = 0x10 };

// A 15-byte head plus one text piece of 100. The size is fixed, so a short text still goes in a
// command of 115 bytes.
constexpr int kBarcodeCommandBytes = 115;
// Two head bytes, the code and the more-text flag, plus one text piece of 100.
constexpr int kContinuationBytes = 102;
constexpr int kTextPiece = 100;
constexpr int kBarcodeTextPos = 15;

// Models without the barcode commands.
constexpr int kNoBarcodeModels[] = {14, 15, 24, 27, 30, 31, 32, 35};

int intOf(Properties &p, unsigned id)
{
    return p[id].toInt();
}

bool isOn(Properties &p, unsigned id)
{
    return p[id].toInt() != 0;
}

// A field of the parameter block: a value it cannot hold is refused, not cut.
void put(CmdBuf &command, int pos, long long value, int count, int badParam)
{
    // One byte takes 0 to 255 and two take 0 to 65535; a negative value is refused too. The shift
    // is done in long long so that the bound itself cannot overflow for these widths.
    if (value < 0 || value >= (1LL << (8 * count)))
        raiseError(Result::BadValue, badParam, L"");
    for (int i = 0; i < count; ++i)
        command[pos + i] = (unsigned char)(value >> (8 * i));  // low byte first
}

// Bits 8-9 of the option flags carry a mode of 1 to 3; any other value is 0.
int modeBits(int mode)
{
    // Mode 2 gives 0x200. As put() writes the low byte first, the mode ends up alone in the second
    // byte of the flags field.
    return mode >= 1 && mode <= 3 ? mode << 8 : 0;
}

int alignmentByte(int alignment)
{
    // Left is 1, and so is any value that is neither centre nor right; nothing is refused here.
    return alignment == AlignCenter ? 2 : alignment == AlignRight ? 3 : 1;
}

void fillQr(CmdBuf &c, Properties &p)
{
    // Assigns the whole byte, as the other two fill functions do, so it has to run before
    // doPrintBarcode sets the flag bits there.
    c[1] = QrKind;
    put(c, 4, p[PropertyId::BarcodeVersion].toLongLong(), 2, Param::None);
    put(c, 6, (intOf(p, PropertyId::BarcodeEncoding) == 1 ? 1 : 0) | modeBits(intOf(p, PropertyId::BarcodeEncodingMode)),
        2, Param::None);
    // A level outside 1 to 4 is sent as 0 instead of being refused, unlike the fields that go
    // through put().
    const int correction = intOf(p, PropertyId::BarcodeCorrection);
    c[8] = (unsigned char)(correction >= 1 && correction <= 4 ? correction : 0);
}

void fillPdf417(CmdBuf &c, Properties &p)
{
    c[1] = Pdf417Kind;
    // Bit 0 is inverted: it is set when proportions are not used. With only columns in use and
    // packing mode 2 the flags are 0x01 | 0x02 | 0x200 = 0x0203, sent as 03 02.
    const int flags = (isOn(p, PropertyId::BarcodeUseProportions) ? 0 : 0x01) |
                      (isOn(p, PropertyId::BarcodeUseColumns) ? 0x02 : 0) |
                      (isOn(p, PropertyId::BarcodeUseRows) ? 0x04 : 0) |
                      (isOn(p, PropertyId::BarcodeUseCorrection) ? 0x10 : 0) |
                      (isOn(p, PropertyId::BarcodeInvert) ? 0x80 : 0) | modeBits(intOf(p, PropertyId::BarcodePackingMode));
    put(c, 6, flags, 2, Param::None);
    // This and the fields below are sent whether or not their use flag is set, so a value out of
    // range is refused even when its flag is off.
    put(c, 8, p[PropertyId::BarcodeCorrection].toLongLong(), 1, Param::None);
    put(c, 9, p[PropertyId::BarcodeRows].toLongLong(), 1, Param::None);
    put(c, 10, p[PropertyId::BarcodeColumns].toLongLong(), 1, Param::None);
    put(c, 11, p[PropertyId::BarcodeProportions].toLongLong(), 2, Param::None);
    put(c, 13, p[PropertyId::BarcodePixelProportions].toLongLong(), 2, Param::None);
}

void fillEan13(CmdBuf &c, Properties &p)
{
    c[1] = Ean13Kind;
    // Bit 0 is inverted here as well: it is set when the control code is off. Control code and
    // text both on give 0x02.
    put(c, 6, (isOn(p, PropertyId::BarcodeControlCode) ? 0 : 0x01) | (isOn(p, PropertyId::PrintBarcodeText) ? 0x02 : 0),
        2, Param::None);
}

// The text's next piece into the command from `pos`; true when text remains.
bool takePiece(CmdBuf &command, int pos, const CmdBuf &text, int &taken)
{
    // `taken` carries over from call to call: a text of 230 bytes goes as 100, 100 and 30, and
    // only the last call returns false.
    const int n = std::min(kTextPiece, text.size() - taken);
    for (int i = 0; i < n; ++i)
        command[pos + i] = text[taken + i];
    taken += n;
    return taken < text.size();
}

}  // namespace

void OvraDrv::doPrintBarcode(const std::wstring &text, BarcodeType type, bool store, Properties &properties)
{
    // Checked before anything is sent, so a model on the list is refused without being asked.
    for (int model : kNoBarcodeModels)
        if (model_ == model)
            raiseError(Result::NotSupported, Param::None, L"");
    CmdBuf command(kBarcodeCommandBytes);
    command[0] = Command::Barcode;
    switch (type) {
    case BarcodeQr: fillQr(command, properties); break;
    case BarcodePdf417: fillPdf417(command, properties); break;
    case BarcodeEan13: fillEan13(command, properties); break;
    default: raiseError(Result::BadValue, Param::BarcodeType, L"");
    }
    command[2] = (unsigned char)alignmentByte(intOf(properties, PropertyId::Alignment));
    // The property is a percentage, the command takes a whole multiplier. 250 is cut to 2, 50
    // would give 0 and is raised to 1, and 30000 gives 300, which does not fit the byte and is
    // refused.
    const long long scale = (long long)(properties[PropertyId::Scale].toDouble() * 0.01);
    put(command, 3, std::max(scale, 1LL), 1, Param::Scale);

    // Pieces are counted on the converted text. Windows-1251 has one byte per character, so a cut
    // between pieces cannot split one.
    const CmdBuf encoded = toWin1251(text, Param::Barcode);
    int taken = 0;
    if (takePiece(command, kBarcodeTextPos, encoded, taken))
        command[1] |= MoreText;
    if (store)
        command[1] |= Store;
    if (isOn(properties, PropertyId::BarcodeDeferredPrint))
        command[1] |= Deferred;
    if (isOn(properties, PropertyId::BarcodeOverlay))
        command[1] |= Overlay;
    query(command);

    // Runs only if the first piece left text over, the same condition that set MoreText. The flag
    // is set again in each continuation but the last, which tells the register where the text
    // ends.
    while (taken < encoded.size()) {
        CmdBuf more(kContinuationBytes);
        more[0] = Command::BarcodeMore;
        if (takePiece(more, 2, encoded, taken))
            more[1] = MoreText;
        query(more);
    }
}

int OvraDrv::printBarcode(const std::wstring &text, BarcodeType type, Properties &properties)
{
    doPrintBarcode(text, type, false, properties);
    return 0;
}

int OvraDrv::uploadBarcode(const std::wstring &text, BarcodeType type, Properties &properties)
{
    doPrintBarcode(text, type, true, properties);
    return 0;
}

int OvraDrv::printSoftBarcode(Nox::Graphic::Picture &picture, Properties &properties)
{
    const double scale = properties[PropertyId::Scale].toDouble() * 0.01;
    // A scaling that fails leaves the picture as drawn: the width check decides.
    if (double_compare(scale, 1.0) != 0)
        picture.scale(scale, scale);
    // The dots per line come from the property that updateChequeLineWidth fills. A picture exactly
    // as wide as the line still passes.
    const int lineDots = intOf(properties, PropertyId::PixelLineLength);
    const int width = int(picture.width());
    if (lineDots < width)
        raiseError(Result::PictureTooBig, Param::None, L"");
    const int alignment = intOf(properties, PropertyId::Alignment);
    // On a line of 576 dots a picture 200 wide starts at 188 when centred and at 376 when aligned
    // right. The width check above keeps the offset from going negative.
    const int offset = alignment == AlignCenter ? (lineDots - width) / 2 : alignment == AlignRight ? lineDots - width : 0;
    doPrintPicture(picture, offset, properties);
    return 0;
}

int OvraDrv::printBarcodeFromMemory(int number, Properties &properties)
{
    const int purpose = intOf(properties, PropertyId::PrintPurpose);
    if (purpose < PrintReceipt || purpose > PrintBoth)
        raiseError(Result::BadValue, Param::PrintPurpose, L"");
    // Purposes 0 to 2 are sent as 1 to 3; the check above keeps other values out of the cast.
    CmdBuf command = commandOf({Command::PrintBarcodeFromMemory, (unsigned char)(purpose + 1)});
    appendByte(command, number, Param::None);
    query(command);
    return 0;
}

int OvraDrv::downloadBarcode(std::wstring &text, int number, Properties &p)
{
    CmdBuf command = commandOf({Command::ReadBarcode});
    appendByte(command, number, Param::None);
    const CmdBuf block = query(command);
    const Answer a(block);
    // The answer holds the parameter block one byte further on than doPrintBarcode's command: kind
    // at 2 instead of 1, flags at 7 instead of 6, and so on. Two-byte values have the low byte
    // first.
    auto little16 = [&](int pos) { return a.byte(pos) | (a.byte(pos + 1) << 8); };
    const int flags = little16(7);
    const int highByte = flags >> 8;

    switch (a.byte(2)) {
    case QrKind: p[PropertyId::BarcodeType] = int(BarcodeQr); break;
    case Pdf417Kind: p[PropertyId::BarcodeType] = int(BarcodePdf417); break;
    case Ean13Kind: p[PropertyId::BarcodeType] = int(BarcodeEan13); break;
    default: break;
    }
    // The register's own bytes: alignment 1 to 3, scale as a multiplier.
    p[PropertyId::Alignment] = a.byte(3);
    p[PropertyId::Scale] = a.byte(4);
    p[PropertyId::BarcodeVersion] = little16(5);
    // Reads the type back from the property, so the switch that stores it has to come first. The
    // flag bits mean different things for each kind.
    switch (intOf(p, PropertyId::BarcodeType)) {
    case BarcodeQr:
        p[PropertyId::BarcodeEncoding] = flags & 0x01;
        // Only modes 0 to 3 are taken over; with a larger value the property keeps what it had.
        if (highByte <= 3)
            p[PropertyId::BarcodeEncodingMode] = highByte;
        break;
    case BarcodePdf417:
        // Undoes fillPdf417's flags, the inverted bit 0 included: 0x0203 gives proportions off,
        // columns on and packing mode 2.
        p[PropertyId::BarcodeUseProportions] = (flags & 0x01) ? 0 : 1;
        p[PropertyId::BarcodeUseColumns] = (flags >> 1) & 1;
        p[PropertyId::BarcodeUseRows] = (flags >> 2) & 1;
        p[PropertyId::BarcodeUseCorrection] = (flags >> 4) & 1;
        p[PropertyId::BarcodeInvert] = (flags >> 7) & 1;
        if (highByte <= 3)
            p[PropertyId::BarcodePackingMode] = highByte;
        break;
    case BarcodeEan13:
        p[PropertyId::BarcodeControlCode] = (flags & 0x01) ? 0 : 1;
        p[PropertyId::PrintBarcodeText] = (flags >> 1) & 1;
        break;
    default:
        break;
    }
    p[PropertyId::BarcodeCorrection] = a.byte(9);
    p[PropertyId::BarcodeRows] = a.byte(10);
    p[PropertyId::BarcodeColumns] = a.byte(11);
    p[PropertyId::BarcodeProportions] = little16(12);
    p[PropertyId::BarcodePixelProportions] = little16(14);

    // This request carries no barcode number, so it has to follow the ReadBarcode request that
    // named one.
    const CmdBuf answer = query(commandOf({Command::ReadBarcodeText}));
    // Cleared first, so that an answer of two bytes or fewer leaves an empty text and not the
    // caller's old one.
    text.clear();
    if (answer.size() > 2)
        ovraToWide(answer.const_data() + 2, answer.size() - 2, text, language());
    return 0;
}

int OvraDrv::barcodeArrayStatus(int &count, int &freeMemory, Properties &)
{
    const CmdBuf status = query(commandOf({Command::MemoryStatus, kBarcodeMemoryStatus}));
    const Answer a(status);
    // Four bytes can hold more than an int, so the free memory is capped at 2147483647.
    freeMemory = int(std::min<long long>(a.binary(2, 4), 0x7FFFFFFF));
    count = a.byte(6);
    return 0;
}

int OvraDrv::deleteLastBarcode(Properties &)
{
    const CmdBuf status = query(commandOf({Command::MemoryStatus, kBarcodeMemoryStatus}));
    const int last = Answer(status).byte(6);
    // The count doubles as the number to delete. Zero must not get through: clearBarcodeArray
    // sends this same command with 0 to delete the whole array.
    if (last == 0)
        raiseError(Result::BadPictureNumber, Param::None, L"");
    query(commandOf({Command::DeleteBarcodes, (unsigned char)last}));
    return 0;
}

int OvraDrv::clearBarcodeArray(Properties &)
{
    query(commandOf({Command::DeleteBarcodes, 0}));
    return 0;
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
