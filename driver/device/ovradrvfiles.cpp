// Files on the memory card of the models that carry one: the register keeps
// the open file and directory, the driver sends one command per step or block.
#include "ovradrv.h"

#include "answer.h"
#include "noxerror.h"
#include "ovracodes.h"
#include "propertyid.h"
#include "win1251.h"

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {


// Passed with BadValue by openFile, so the caller learns which of the two open properties was out
// of range.
enum BadParam { FileOpenTypeParam = -119, FileOpenModeParam = -120 };

// Room for the path in the open command, one byte less than in the other path commands because a
// mode byte stands before it.
constexpr int kOpenPathRoom = 121;
constexpr int kPathRoom = 122;
constexpr int kPathCommandSize = 123;
// Data bytes carried by one read or write command; a transfer of 300 bytes goes as 118, 118 and
// 64.
constexpr int kBlockBytes = 118;
// Where the payload of an answer begins: bytes 2 to 5 before it hold a 32-bit number.
constexpr int kDataPos = 6;

// The open mode byte: access in bits 0-1, opening in bits 2-3.
const unsigned char kAccessBits[] = {1, 2, 3};
// One value from each table is joined by OR: access 2 with opening 1 gives 3 | 8 = 11.
const unsigned char kOpeningBits[] = {4, 8};

// Checked before anything is built or sent.
void requireMemoryCard(int model)
{
    // Other models are refused here, so each file method calls this first.
    if (model != 52 && model != 53)
        raiseError(Result::NotSupported, Param::None, L"");
}

// A path longer than its room is refused: cut, it could name another file.
CmdBuf pathCommand(unsigned char code, const std::wstring &path, int room)
{
    // The length is measured after conversion, in the bytes that will be sent. A name that fills
    // the room exactly is accepted, with no terminating zero after it.
    const CmdBuf name = toWin1251(path, Param::None);
    if (name.size() > room)
        raiseError(Result::BadValue, Param::None, L"");
    // The command has the same length whatever the path.
    CmdBuf command(kPathCommandSize);
    command[0] = code;
    // The path's room is the tail of the command: 123 - 122 = 1 puts it right after the code, and
    // 123 - 121 = 2 leaves byte 1 free for the open mode.
    const int start = kPathCommandSize - room;
    for (int i = 0; i < name.size(); ++i)
        command[start + i] = name[i];
    return command;
}

void appendLittle32(CmdBuf &command, unsigned value)
{
    // Least significant byte first: 0x00012345 is appended as 45 23 01 00.
    for (int i = 0; i < 4; ++i)
        command.push_back((unsigned char)(value >> (8 * i)));
}

unsigned little32(const Answer &answer, int pos)
{
    unsigned value = 0;
    // Runs from the highest byte down, because the least significant one comes first: 45 23 01 00
    // gives 0x00012345.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | unsigned(answer.byte(pos + i));
    return value;
}

}  // namespace

// Both properties are checked before they index the mode tables, and before the path is converted.
// The size the register answers with is handed back in FileSize.
int OvraDrv::openFile(const std::wstring &path, Properties &properties)
{
    requireMemoryCard(model_);
    const int access = properties[PropertyId::FileOpenMode].toInt();
    if (access < 0 || access > 2)
        raiseError(Result::BadValue, FileOpenModeParam, L"");
    const int opening = properties[PropertyId::FileOpenType].toInt();
    if (opening < 0 || opening > 1)
        raiseError(Result::BadValue, FileOpenTypeParam, L"");
    CmdBuf command = pathCommand(Command::OpenFile, path, kOpenPathRoom);
    // Fills the byte that pathCommand left free in front of the path.
    command[1] = (unsigned char)(kAccessBits[access] | kOpeningBits[opening]);
    const CmdBuf answer = query(command);
    // Widened from an unsigned value, so a size of 2 GB or more does not turn negative.
    properties[PropertyId::FileSize] = (long long)little32(Answer(answer), 2);
    return 0;
}

// Offset and size work both ways: they come in as the place and the amount wanted, and go out as
// the next place and the amount read.
int OvraDrv::readFile(int &offset, std::wstring &data, int &size, Properties &)
{
    requireMemoryCard(model_);
    data.clear();
    // A size of zero or less sends no command and returns empty data.
    int remaining = size;
    while (remaining > 0) {
        const int count = std::min(remaining, kBlockBytes);
        CmdBuf command;
        command.push_back(Command::ReadFile);
        appendLittle32(command, unsigned(offset));
        command.push_back((unsigned char)count);
        const CmdBuf answer = query(command);
        const Answer a(answer);
        // The next block starts where the register says, not at a place counted here.
        offset = int(little32(a, 2));
        // An answer with nothing after its header counts as an empty block, never as a negative
        // length.
        const int received = std::max(0, a.size() - kDataPos);
        // One byte becomes one character with no code page applied, so binary contents keep their
        // values.
        for (int i = 0; i < received; ++i)
            data.push_back(wchar_t(answer[kDataPos + i]));
        // The end of the file: a block that brings nothing ends the read.
        if (received == 0)
            break;
        // Counts what arrived, not what was asked for, so a short block is followed by a request
        // for the rest.
        remaining -= received;
    }
    size = int(data.size());
    return 0;
}

// Empty data sends nothing. The offset moves on after each answered block, so if a later block
// raises an error the caller still holds the place reached.
int OvraDrv::writeFile(int &offset, const std::wstring &data, Properties &)
{
    requireMemoryCard(model_);
    for (size_t done = 0; done < data.size();) {
        const size_t count = std::min(data.size() - done, size_t(kBlockBytes));
        CmdBuf command;
        command.push_back(Command::WriteFile);
        appendLittle32(command, unsigned(offset));
        // A character stands for one byte, as readFile returns them; its low eight bits are sent.
        // No count goes along, unlike in a read command.
        for (size_t i = 0; i < count; ++i)
            command.push_back((unsigned char)data[done + i]);
        const CmdBuf answer = query(command);
        offset = int(little32(Answer(answer), 2));
        done += count;
    }
    return 0;
}

int OvraDrv::closeFile(Properties &)
{
    requireMemoryCard(model_);
    query(commandOf({Command::CloseFile}));
    return 0;
}

int OvraDrv::deleteFile(const std::wstring &path, Properties &)
{
    requireMemoryCard(model_);
    // This command has no mode byte, so the path may be one byte longer than in openFile.
    query(pathCommand(Command::DeleteFile, path, kPathRoom));
    return 0;
}

int OvraDrv::openDirectory(const std::wstring &path, Properties &)
{
    requireMemoryCard(model_);
    // An empty path opens the root directory.
    query(pathCommand(Command::OpenDirectory, path.empty() ? L"/" : path, kPathRoom));
    return 0;
}

// One call fetches one entry, its size from the 32-bit number and its name from the payload, so a
// listing takes repeated calls between openDirectory and closeDirectory.
int OvraDrv::readDirectory(std::wstring &name, int &size, Properties &)
{
    requireMemoryCard(model_);
    const CmdBuf answer = query(commandOf({Command::ReadDirectory}));
    const Answer a(answer);
    size = int(little32(a, 2));
    // Up to the first zero: the register zero-fills the name's room.
    std::wstring entry = fromWin1251(answer.const_data() + kDataPos, a.size() - kDataPos);
    // With no zero in the name, find returns npos and substr keeps the whole of it.
    name = entry.substr(0, entry.find(L'\0'));
    return 0;
}

int OvraDrv::closeDirectory(Properties &)
{
    requireMemoryCard(model_);
    query(commandOf({Command::CloseDirectory}));
    return 0;
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
