// The memory card's file system: one open file, one directory listing.
#include "registermodel.h"

namespace regnemu {

namespace {

enum : uint8_t {
    OpenFile = 0xC6, ReadFile = 0xC7, WriteFile = 0xC8, CloseFile = 0xC9,
    DeleteFile = 0xCA, OpenDirectory = 0xCB, ReadDirectory = 0xCC, CloseDirectory = 0xCD,
};
enum CardError { BadCommand = 0x01, NoSuchFile = 0x02, NotOpen = 0x03, NoMoreEntries = 0x04 };
// Bits of the mode byte that openFile takes and keeps for writeFile.
enum { CreateBit = 8, WriteBit = 2 };

// Takes the characters from pos up to a zero byte or the command's end. A pos past the end gives
// an empty path, so callers may use it before they check the size.
std::string pathAt(const Bytes &c, size_t pos)
{
    std::string path;
    for (size_t i = pos; i < c.size() && c[i] != 0; ++i)
        path.push_back(char(c[i]));
    return path;
}

// Lowest byte first: 00 01 00 00 is 256. The caller must have checked that four bytes are there.
uint32_t little32(const Bytes &c, size_t pos)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | c[pos + size_t(i)];
    return v;
}

void putLittle32(Bytes &d, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d.push_back(uint8_t(v >> (8 * i)));
}

// The command holds the mode byte, then the path. The answer is the file's size, and the file
// becomes the open one in place of any before it.
Reply openFile(RegisterModel &m, const Bytes &c)
{
    RegisterModel::State &s = m.state();
    const std::string path = pathAt(c, 2);
    if (c.size() < 3 || path.empty())
        return Reply::error(BadCommand);
    // Indexing the map adds an empty file only when the path is new; an existing file keeps its
    // contents.
    if (c[1] & CreateBit)
        s.cardFiles[path];
    auto file = s.cardFiles.find(path);
    if (file == s.cardFiles.end())
        return Reply::error(NoSuchFile);
    s.openCardFile = path;
    s.cardOpenMode = c[1];
    Bytes d;
    putLittle32(d, uint32_t(file->second.size()));
    return Reply::ok(d);
}

Reply readFile(RegisterModel &m, const Bytes &c)
{
    RegisterModel::State &s = m.state();
    // The file is looked up by path on each command, so one deleted while open answers NotOpen
    // from then on.
    auto file = s.cardFiles.find(s.openCardFile);
    if (c.size() < 6 || file == s.cardFiles.end())
        return Reply::error(NotOpen);
    // Both offset and count are cut to what the file holds: with 10 bytes, offset 8 and count 5
    // the answer has 2 bytes and the position 10. Reading at the end succeeds with no data.
    const size_t offset = std::min<size_t>(little32(c, 1), file->second.size());
    const size_t count = std::min<size_t>(c[5], file->second.size() - offset);
    Bytes d;
    putLittle32(d, uint32_t(offset + count));
    d.insert(d.end(), file->second.begin() + long(offset), file->second.begin() + long(offset + count));
    return Reply::ok(d);
}

Reply writeFile(RegisterModel &m, const Bytes &c)
{
    RegisterModel::State &s = m.state();
    auto file = s.cardFiles.find(s.openCardFile);
    if (c.size() < 5 || file == s.cardFiles.end() || !(s.cardOpenMode & WriteBit))
        return Reply::error(NotOpen);
    const size_t offset = little32(c, 1);
    const size_t count = c.size() - 5;
    // The file must grow before the copy. A write past the end fills the gap with zeros: 3 bytes
    // at offset 10 of a 4-byte file make it 13 long. A write inside the file never shortens it.
    if (file->second.size() < offset + count)
        file->second.resize(offset + count);
    std::copy(c.begin() + 5, c.end(), file->second.begin() + long(offset));
    Bytes d;
    putLittle32(d, uint32_t(offset + count));
    return Reply::ok(d);
}

Reply closeFile(RegisterModel &m, const Bytes &)
{
    m.state().openCardFile.clear();
    return Reply::ok();
}

// The path starts right after the command byte, as there is no mode byte here.
Reply deleteFile(RegisterModel &m, const Bytes &c)
{
    if (m.state().cardFiles.erase(pathAt(c, 1)) == 0)
        return Reply::error(NoSuchFile);
    return Reply::ok();
}

// Lists the files whose path starts with the directory's.
Reply openDirectory(RegisterModel &m, const Bytes &c)
{
    RegisterModel::State &s = m.state();
    std::string dir = pathAt(c, 1);
    if (dir.empty())
        return Reply::error(BadCommand);
    // With the slash added, directory A does not match a file under AB. Files in deeper
    // directories match too, since only the start of the path is compared.
    if (dir.back() != '/')
        dir.push_back('/');
    s.cardListing.clear();
    s.cardListed = 0;
    for (const auto &file : s.cardFiles)
        if (file.first.compare(0, dir.size(), dir) == 0)
            s.cardListing.push_back(file.first);
    return Reply::ok();
}

Reply readDirectory(RegisterModel &m, const Bytes &)
{
    RegisterModel::State &s = m.state();
    if (s.cardListed >= s.cardListing.size())
        return Reply::error(NoMoreEntries);
    // Each call hands out one path and moves on, until the listing is used up.
    const std::string &path = s.cardListing[s.cardListed++];
    Bytes d;
    putLittle32(d, uint32_t(s.cardFiles[path].size()));
    const std::string name = path.substr(path.rfind('/') + 1);
    d.insert(d.end(), name.begin(), name.end());
    // An entry is 20 bytes: the size in 4, the name in 16. A longer name is cut.
    d.resize(4 + 16, 0);  // the name's room, zero-filled
    return Reply::ok(d);
}

// With the listing empty, the next read answers NoMoreEntries.
Reply closeDirectory(RegisterModel &m, const Bytes &)
{
    m.state().cardListing.clear();
    return Reply::ok();
}

}  // namespace

void addCardCommands(RegisterModel &model)
{
    model.on(OpenFile, openFile);
    model.on(ReadFile, readFile);
    model.on(WriteFile, writeFile);
    model.on(CloseFile, closeFile);
    model.on(DeleteFile, deleteFile);
    model.on(OpenDirectory, openDirectory);
    model.on(ReadDirectory, readDirectory);
    model.on(CloseDirectory, closeDirectory);
}

}  // namespace regnemu
