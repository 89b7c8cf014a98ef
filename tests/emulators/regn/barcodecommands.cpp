// The barcodes the register draws, and its barcode memory.
#include "registermodel.h"

namespace regnemu {

namespace {

// The first four work on the barcode memory; the last two carry a new barcode, which may take
// several commands.
enum : uint8_t {
    ReadBarcode = 0x79, ReadBarcodeText = 0x7A, DeleteBarcodes = 0x7B, PrintFromMemory = 0x7C,
    Barcode = 0xC1, BarcodeMore = 0xC2,
};
enum BarcodeError { BadCommand = 0x01, NoSuchBarcode = 0x8C };
enum { KindBits = 0x0F, MoreBit = 0x80, StoreBit = 0x40 };
// A first command is the command byte, 14 parameter bytes and 100 bytes of text, 115 in all; a
// continuation is the command byte, a flags byte and 100 bytes of text, 102 in all.
constexpr size_t kBarcodeBytes = 115, kMoreBytes = 102, kParamBytes = 14, kTextPiece = 100;

using Stored = RegisterModel::State::Barcode;

// The text of a piece up to its zero fill.
void appendText(Bytes &text, const Bytes &c, size_t pos)
{
    // A full piece has no zero byte, so the loop also ends after 100 bytes or at the command's
    // end.
    for (size_t i = pos; i < pos + kTextPiece && i < c.size() && c[i] != 0; ++i)
        text.push_back(c[i]);
}

// Closes the chain, so that a further piece is refused, and puts the collected barcode either into
// the memory or among the printed ones.
void finish(RegisterModel::State &s)
{
    s.barcodeOpen = false;
    if (s.barcodeStore) {
        s.barcodeFree -= (long long)s.barcodeUnderWay.text.size();
        s.barcodes.push_back(s.barcodeUnderWay);
    } else {
        s.printedBarcodes.push_back(s.barcodeUnderWay);
    }
}

Reply barcode(RegisterModel &m, const Bytes &c)
{
    RegisterModel::State &s = m.state();
    if (c.size() != kBarcodeBytes)
        return Reply::error(BadCommand);
    // Replaces whatever was under way, text included. The flags byte is the first of the 14
    // parameters, so the next line keeps only its kind bits: 0xC2 becomes kind 2, with StoreBit
    // and MoreBit set.
    s.barcodeUnderWay = Stored{Bytes(c.begin() + 1, c.begin() + 1 + kParamBytes), {}};
    s.barcodeUnderWay.params[0] = c[1] & KindBits;
    s.barcodeStore = (c[1] & StoreBit) != 0;
    appendText(s.barcodeUnderWay.text, c, 15);
    s.barcodeOpen = true;
    if (!(c[1] & MoreBit))
        finish(s);
    return Reply::ok();
}

Reply barcodeMore(RegisterModel &m, const Bytes &c)
{
    RegisterModel::State &s = m.state();
    // Only a barcode command that had MoreBit set leaves a chain open for this one.
    if (c.size() != kMoreBytes || !s.barcodeOpen)
        return Reply::error(BadCommand);
    appendText(s.barcodeUnderWay.text, c, 2);
    if (!(c[1] & MoreBit))
        finish(s);
    return Reply::ok();
}

// Numbers count from 1, so number 1 is barcodes[0]; 0 or a number past the end gives null. The
// pointer holds only until the memory changes.
const Stored *stored(RegisterModel &m, size_t number)
{
    if (number == 0 || number > m.state().barcodes.size())
        return nullptr;
    return &m.state().barcodes[number - 1];
}

Reply readBarcode(RegisterModel &m, const Bytes &c)
{
    const Stored *b = c.size() >= 2 ? stored(m, c[1]) : nullptr;
    if (!b)
        return Reply::error(NoSuchBarcode);
    m.state().barcodeUnderWay = *b;  // the text read next
    return Reply::ok(b->params);
}

Reply readBarcodeText(RegisterModel &m, const Bytes &)
{
    return Reply::ok(m.state().barcodeUnderWay.text);
}

// Zero clears the memory; otherwise only the last barcode can go, which keeps the numbers of the
// others unchanged.
Reply deleteBarcodes(RegisterModel &m, const Bytes &c)
{
    RegisterModel::State &s = m.state();
    if (c.size() < 2)
        return Reply::error(BadCommand);
    if (c[1] == 0)
        s.barcodes.clear();
    else if (c[1] == s.barcodes.size())
        s.barcodes.pop_back();
    else
        return Reply::error(NoSuchBarcode);
    return Reply::ok();
}

// The number is in the third byte here, while reading takes it from the second.
Reply printFromMemory(RegisterModel &m, const Bytes &c)
{
    const Stored *b = c.size() >= 3 ? stored(m, c[2]) : nullptr;
    if (!b)
        return Reply::error(NoSuchBarcode);
    m.state().printedBarcodes.push_back(*b);
    return Reply::ok();
}

}  // namespace

void addBarcodeCommands(RegisterModel &model)
{
    model.on(ReadBarcode, readBarcode);
    model.on(ReadBarcodeText, readBarcodeText);
    model.on(DeleteBarcodes, deleteBarcodes);
    model.on(PrintFromMemory, printFromMemory);
    model.on(Barcode, barcode);
    model.on(BarcodeMore, barcodeMore);
}

}  // namespace regnemu
