// The picture memory and the buffered dot lines.
#include "registermodel.h"

namespace regnemu {

namespace {

enum : uint8_t {
    MemoryStatus = 0x7D, PictureLine = 0x86, DeletePictures = 0x8A, LoadPictureLine = 0x8B,
    PictureMemoryStatus = 0x8C, PrintFromMemory = 0x8D, PictureInfo = 0x90, ClosePicture = 0x9E,
    StartDownload = 0x9F,
};
enum PictureError { BadCommand = 0x01, NotSupported = 122, NoSuchPicture = 0x8C, NoRoom = 0x8D };
constexpr size_t kLineBufferBytes = 8192;

// Payload size of a picture, the amount taken from the free memory when it is stored and given
// back when it is deleted singly.
size_t pictureBytes(const std::vector<Bytes> &rows)
{
    size_t n = 0;
    for (const Bytes &row : rows)
        n += row.size();
    return n;
}

// Rows may differ in length, so the longest one sets the picture's width.
size_t widthBytes(const std::vector<Bytes> &rows)
{
    size_t w = 0;
    for (const Bytes &row : rows)
        w = std::max(w, row.size());
    return w;
}

// Appends the low `count` bytes of v, highest first: 300 in two bytes becomes 0x01, 0x2C. Higher
// bits are cut off, so callers must keep v within range.
void putBig(Bytes &d, long long v, int count)
{
    for (int i = count - 1; i >= 0; --i)
        d.push_back(uint8_t(v >> (8 * i)));
}

Reply pictureMemoryStatus(RegisterModel &m, const Bytes &)
{
    const RegisterModel::State &s = m.state();
    Bytes d;
    // Capped because the field has two bytes: 100000 free bytes read as 65535, where plain
    // truncation would give 34464. The 32-bit figure comes from memoryStatus.
    putBig(d, std::min<long long>(s.pictureFree, 0xFFFF), 2);
    d.push_back(uint8_t(s.pictures.size()));
    d.push_back(s.pictureUploadOpen ? 1 : 0);
    return Reply::ok(d);
}

// 0x7D serves both memories: 01 the barcodes', 02 the pictures' 32-bit figure.
Reply memoryStatus(RegisterModel &m, const Bytes &c)
{
    const RegisterModel::State &s = m.state();
    Bytes d;
    if (c.size() >= 2 && c[1] == 0x01) {
        putBig(d, s.barcodeFree, 4);
        d.push_back(uint8_t(s.barcodes.size()));
        return Reply::ok(d);
    }
    if (c.size() < 2 || c[1] != 0x02 || !s.largePictureMemory)
        return Reply::error(NotSupported);
    putBig(d, s.pictureFree, 4);
    return Reply::ok(d);
}

Reply loadPictureLine(RegisterModel &m, const Bytes &c)
{
    RegisterModel::State &s = m.state();
    // The command byte is not counted as dots. The free figure drops only when the picture is
    // closed, so the rows already waiting must be added here: with 100 bytes free and 90 waiting,
    // a row of 11 is refused and the upload stays as it was.
    if ((long long)(pictureBytes(s.pictureUpload) + c.size() - 1) > s.pictureFree)
        return Reply::error(NoRoom);
    s.pictureUploadOpen = true;
    s.pictureUpload.emplace_back(c.begin() + 1, c.end());
    return Reply::ok();
}

Reply closePicture(RegisterModel &m, const Bytes &)
{
    RegisterModel::State &s = m.state();
    // Without an open upload nothing is stored, and the answer is just the present count.
    // Otherwise that count is also the new picture's number, as numbering starts at 1.
    if (s.pictureUploadOpen) {
        s.pictureFree -= (long long)pictureBytes(s.pictureUpload);
        s.pictures.push_back(s.pictureUpload);
    }
    s.pictureUpload.clear();
    s.pictureUploadOpen = false;
    return Reply::ok({uint8_t(s.pictures.size())});
}

Reply deletePictures(RegisterModel &m, const Bytes &c)
{
    RegisterModel::State &s = m.state();
    if (c.size() < 2)
        return Reply::error(BadCommand);
    if (c[1] == 0) {
        s.pictures.clear();
        return Reply::ok();
    }
    // Only the last picture can be deleted singly, so the numbers of the others never shift. With
    // three stored, 3 is accepted, while 1, 2 and 4 are refused.
    if (c[1] != s.pictures.size())
        return Reply::error(NoSuchPicture);
    s.pictureFree += (long long)pictureBytes(s.pictures.back());
    s.pictures.pop_back();
    return Reply::ok();
}

// Looks up a picture by the 1-based number in the command's second byte; null when the number is
// missing, zero or past the end. The pointer goes into the model's own list, so use it before that
// list changes.
const std::vector<Bytes> *storedPicture(RegisterModel &m, const Bytes &c)
{
    if (c.size() < 2 || c[1] == 0 || c[1] > m.state().pictures.size())
        return nullptr;
    return &m.state().pictures[c[1] - 1u];
}

Reply pictureInfo(RegisterModel &m, const Bytes &c)
{
    const std::vector<Bytes> *p = storedPicture(m, c);
    if (!p)
        return Reply::error(NoSuchPicture);
    Bytes d{uint8_t(widthBytes(*p))};
    putBig(d, (long long)p->size(), 2);
    d.push_back(0);
    return Reply::ok(d);
}

// Picks the picture and rewinds to its first row; pictureLine then hands out one row per command.
// The answer gives the width in bytes and the row count, which tells the reader how many rows to
// ask for.
Reply startDownload(RegisterModel &m, const Bytes &c)
{
    const std::vector<Bytes> *p = storedPicture(m, c);
    if (!p)
        return Reply::error(NoSuchPicture);
    m.state().pictureDownload = c[1];
    m.state().pictureDownloadRow = 0;
    Bytes d{uint8_t(widthBytes(*p))};
    putBig(d, (long long)p->size(), 2);
    return Reply::ok(d);
}

Reply pictureLine(RegisterModel &m, const Bytes &)
{
    RegisterModel::State &s = m.state();
    // Checked again for every row, since the picture may have been deleted after the download
    // began. Zero means that no download was started.
    if (s.pictureDownload == 0 || s.pictureDownload > s.pictures.size())
        return Reply::error(NoSuchPicture);
    const std::vector<Bytes> &rows = s.pictures[s.pictureDownload - 1];
    if (s.pictureDownloadRow >= rows.size())
        return Reply::error(BadCommand);
    Bytes row = rows[s.pictureDownloadRow++];
    // Short rows are filled with zero bytes to the announced width: in a picture with rows of 3
    // and 5 bytes, both come out as 5.
    row.resize(widthBytes(rows), 0);
    return Reply::ok(row);
}

Reply loadLine(RegisterModel &m, const Bytes &c)
{
    RegisterModel::State &s = m.state();
    if (c.size() < 2)
        return Reply::error(BadCommand);
    // The command byte and the line number are not dots. With 8000 bytes held, a line of 200 is
    // refused, as 8200 exceeds 8192, and the buffer is left untouched.
    size_t loaded = c.size() - 2;
    for (const auto &line : s.loadedLines)
        loaded += line.second.size();
    if (loaded > kLineBufferBytes)
        return Reply::error(NoRoom);
    // Loading a number again replaces that line.
    s.loadedLines[c[1]] = Bytes(c.begin() + 2, c.end());
    return Reply::ok();
}

Reply printBuffer(RegisterModel &m, const Bytes &c)
{
    RegisterModel::State &s = m.state();
    if (c.size() < 5)
        return Reply::error(BadCommand);
    // Just the number of loaded lines is recorded per print, not their dots; the buffer is then
    // emptied, so the next print counts only lines loaded after this one.
    s.bufferPrints.push_back(int(s.loadedLines.size()));
    s.loadedLines.clear();
    return Reply::ok();
}

}  // namespace

void addPictureCommands(RegisterModel &model)
{
    model.on(MemoryStatus, memoryStatus);
    model.on(PictureLine, pictureLine);
    model.on(DeletePictures, deletePictures);
    model.on(LoadPictureLine, loadPictureLine);
    model.on(PictureMemoryStatus, pictureMemoryStatus);
    // Accepted without checking the picture number and without leaving a trace in the state.
    model.on(PrintFromMemory, [](RegisterModel &, const Bytes &) { return Reply::ok(); });
    model.on(PictureInfo, pictureInfo);
    model.on(ClosePicture, closePicture);
    model.on(StartDownload, startDownload);
    model.on(Cmd::LoadLine, loadLine);
    model.on(Cmd::PrintBuffer, printBuffer);
}

}  // namespace regnemu
