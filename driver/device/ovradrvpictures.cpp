// Pictures on the register: the dot-line buffer, printing it line by line (or
// through the buffered lines of the model that has them), and the register's
// picture memory.
#include "ovradrv.h"

#include "answer.h"
#include "bitmap.h"
#include "noxerror.h"
#include "ovracodes.h"
#include "picture.h"
#include "propertyid.h"

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {

constexpr unsigned char kLargeMemoryStatus = 0x02;
constexpr unsigned char kReceiptTape = 0x01;

constexpr int kBufferedLinesModel = 76;
constexpr int kLineBufferBytes = 8192;
constexpr int kLineBufferLines = 256;
constexpr int kLoadLineTimeoutMs = 250;
constexpr int kDataPos = 2;

// The rows of a line buffer, each cut to the printable width.
std::vector<CmdBuf> rowsOf(const CmdBuf &buffer, int rowLength, int lineBytes)
{
    std::vector<CmdBuf> rows;
    if (rowLength <= 0)
        return rows;
    const int kept = std::min(rowLength, std::max(lineBytes, 0));
    for (int at = 0; at + rowLength <= buffer.size(); at += rowLength)
        rows.push_back(buffer.mid(at, kept));
    return rows;
}

bool sameRow(const CmdBuf &a, const CmdBuf &b)
{
    const int n = std::min(a.size(), b.size());
    return std::equal(a.begin(), a.begin() + n, b.begin());
}

int alignmentOf(Properties &properties)
{
    return properties[PropertyId::Alignment].toInt();
}

// The printable width in bytes; an unset or zero width is read from the register
// first, and one still zero is refused: empty lines would print nothing.
int lineBytes(OvraDrv &drv, Properties &properties)
{
    if (properties[PropertyId::PixelLineLength].toInt() <= 0)
        drv.updateChequeLineWidth(properties);
    const int dots = properties[PropertyId::PixelLineLength].toInt();
    if (dots <= 0)
        raiseError(Result::BadValue, Param::Width, L"");
    return dots >> 3;
}

// The offset in dots travels as 16 bits; a wider one is refused, not cut.
void requireOffset(int offset)
{
    if (offset < 0 || offset > 0xFFFF)
        raiseError(Result::BadValue, Param::None, L"");
}

CmdBuf pictureNumberCommand(unsigned char code, int number)
{
    CmdBuf command = commandOf({code});
    appendByte(command, number, Param::PictureNumber);
    return command;
}

}  // namespace

int OvraDrv::pictureToBuff(CmdBuf &buffer, const Nox::Graphic::Picture &picture, int mode)
{
    buffer.clear();
    buffer.push_back(0);
    int rowLength = 0;
    const unsigned width = picture.width();
    // y counts from the bottom: the top row is the last.
    for (unsigned row = 0; row < picture.height(); ++row) {
        const unsigned y = picture.height() - 1 - row;
        int bit = 7;
        for (unsigned x = 0; x < width; ++x) {
            if (!Nox::Graphic::isWhite(picture.at(x, y)))
                buffer[buffer.size() - 1] |= (unsigned char)(1 << bit);
            if (--bit < 0) {
                buffer.push_back(0);
                bit = 7;
            }
        }
        if (row == 0)
            rowLength = buffer.size();
        buffer.push_back(0);
        if (mode != -1)
            break;
    }
    return rowLength;
}

void OvraDrv::doPrintPicture(const Nox::Graphic::Picture &picture, int offset, Properties &properties)
{
    const int width = lineBytes(*this, properties);
    CmdBuf buffer;
    const int rowLength = pictureToBuff(buffer, picture, -1);
    const std::vector<CmdBuf> rows = rowsOf(buffer, rowLength, width);

    if (model_ == kBufferedLinesModel) {
        // The register places the lines by the alignment; the offset does not apply.
        const int alignment = alignmentOf(properties);
        int count = 0, loaded = 0;
        for (const CmdBuf &row : rows) {
            // The index byte numbers at most 256 lines: narrow rows fill it before the bytes.
            if (loaded + row.size() > kLineBufferBytes || count == kLineBufferLines) {
                doPrintBuffer(0, count - 1, alignment);
                count = loaded = 0;
            }
            doLoadLine(row, (count + 255) % 256);
            ++count;
            loaded += row.size();
        }
        doPrintBuffer(0, (count + 255) % 256, alignment);
        return;
    }

    requireOffset(offset);
    if (rows.empty()) {
        doPrintLine(CmdBuf(), 1, offset, true);
        return;
    }
    CmdBuf held = rows.front();
    int repeat = 1;
    for (size_t i = 1; i < rows.size(); ++i) {
        if (sameRow(rows[i], held)) {
            ++repeat;
            continue;
        }
        doPrintLine(held, repeat, offset, false);
        held = rows[i];
        repeat = 1;
    }
    doPrintLine(held, repeat, offset, true);
}

int OvraDrv::printPicture(Nox::Graphic::Picture &picture, int offset, Properties &properties)
{
    doPrintPicture(picture, offset, properties);
    return 0;
}

int OvraDrv::uploadPicture(Nox::Graphic::Picture &picture, int &number, Properties &properties)
{
    const int width = lineBytes(*this, properties);
    // An upload left open by an earlier failure is closed first.
    if (Answer(query(commandOf({Command::PictureMemoryStatus}))).byte(5) != 0)
        query(commandOf({Command::ClosePicture}));

    CmdBuf buffer;
    const int rowLength = pictureToBuff(buffer, picture, -1);
    int stored = 0, free = 0;
    PictureState state = PictureStateNone;
    pictureArrayStatus(stored, state, free, properties);
    if (free < buffer.size())
        raiseError(Result::NotEnoughMemory, Param::None, L"");

    for (const CmdBuf &row : rowsOf(buffer, rowLength, width))
        query(commandOf({Command::LoadPictureLine}) + row, RaiseError, kLoadLineTimeoutMs);
    number = Answer(query(commandOf({Command::ClosePicture}))).byte(kDataPos);
    return 0;
}

int OvraDrv::downloadPicture(Nox::Graphic::Picture &picture, int number, Properties &)
{
    const CmdBuf start = query(pictureNumberCommand(Command::StartPictureDownload, number));
    const Answer a(start);
    const int widthBytes = a.byte(2);
    const int height = int(a.binary(3, 2));
    if (!Nox::Graphic::Bitmap::fits(uint64_t(widthBytes) * 8, uint64_t(height)))
        raiseError(Result::BadDeviceData, Param::None, L"");
    Nox::Graphic::Picture read;
    read.init(unsigned(widthBytes) * 8, unsigned(height), true);
    for (int y = height - 1; y >= 0; --y) {
        const CmdBuf line = query(commandOf({Command::PictureLine}));
        if (line.size() < kDataPos + widthBytes)
            raiseError(Result::BadDeviceData, Param::None, L"");
        for (int i = 0; i < widthBytes; ++i)
            for (int j = 0; j < 8; ++j)
                read.setDot(unsigned(8 * i + 7 - j), unsigned(y), bool(line[kDataPos + i] & (1 << j)));
    }
    // The caller's picture changes only when the whole picture arrived.
    picture.copy(&read);
    return 0;
}

int OvraDrv::printPictureFromMemory(int number, int offset, Properties &)
{
    CmdBuf command = commandOf({Command::PrintPictureFromMemory, kReceiptTape});
    appendByte(command, number, Param::PictureNumber);
    requireOffset(offset);
    command.push_back((unsigned char)(offset >> 8));
    command.push_back((unsigned char)offset);
    query(command);
    return 0;
}

int OvraDrv::pictureArrayStatus(int &count, PictureState &state, int &freeMemory, Properties &)
{
    const CmdBuf status = query(commandOf({Command::PictureMemoryStatus}));
    const Answer a(status);
    freeMemory = int(a.binary(2, 2));
    count = a.byte(4);
    state = PictureState(a.byte(5) != 0 ? 1 : 0);
    try {
        const CmdBuf large = query(commandOf({Command::MemoryStatus, kLargeMemoryStatus}));
        freeMemory = int(std::min<long long>(Answer(large).binary(2, 4), 0x7FFFFFFF));
    } catch (const Nox::Exception &e) {
        // Registers without the large memory keep the 16-bit figure.
        if (e.code() != Result::NotSupported)
            throw;
    }
    return 0;
}

int OvraDrv::pictureStatus(int number, PictureState &state, int &width, int &height, Properties &)
{
    const CmdBuf status = query(pictureNumberCommand(Command::PictureInfo, number));
    const Answer a(status);
    width = 8 * a.byte(2);
    height = int(a.binary(3, 2));
    state = PictureState(a.byte(5) != 0 ? 1 : 0);
    return 0;
}

int OvraDrv::deleteLastPicture(Properties &)
{
    const int last = Answer(query(commandOf({Command::PictureMemoryStatus}))).byte(4);
    if (last == 0)
        raiseError(Result::BadPictureNumber, Param::None, L"");
    query(pictureNumberCommand(Command::DeletePictures, last));
    return 0;
}

int OvraDrv::clearPictureArray(Properties &)
{
    query(pictureNumberCommand(Command::DeletePictures, 0));
    return 0;
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
