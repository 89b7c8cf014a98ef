// Raw commands and the files of the register's memory card. The bytes travel
// as hexadecimal text in the properties (regnhex.h).
#include "regnframe.h"

#include "abstractregndriver.h"
#include "propertyid.h"
#include "regnhex.h"

#include <vector>

namespace Nox {
namespace Regn {

// Shared path of the hex pass-through: text from CommandBuffer is decoded, handed to the driver
// method given as a member pointer, and the reply goes back as hex into AnswerBuffer.
int Regn::passThrough(const char *name, PassThrough operation)
{
    return command(name, [&] {
        // Emptied first, so that a refused command leaves no old answer behind.
        property(properties_, PropertyId::AnswerBuffer) = L"";
        const std::wstring bytes =
            Hex::fromSpaced(propertyText(properties_, PropertyId::CommandBuffer), Param::CommandBuffer);
        std::wstring answer;
        (driver_.get()->*operation)(bytes, answer, properties_);
        // The answer is stored before the register's own error is looked at, so when that error is
        // raised the caller can still read what the register replied.
        property(properties_, PropertyId::AnswerBuffer) = Hex::toSpaced(answer);
        const int registerError = driver_->lastError(properties_);
        if (registerError != 0)
            raiseError(registerError, Param::None, L"");
    });
}

int Regn::RunCommand()
{
    return passThrough("RunCommand", &AbstractRegnDriver::runCommand);
}

int Regn::WriteData()
{
    return command("WriteData", [&] {
        const std::wstring text =
            Hex::fromSpaced(propertyText(properties_, PropertyId::CommandBuffer), Param::CommandBuffer);
        // Each decoded wide character stands for one byte and is narrowed to it here, because the
        // driver takes a plain byte pointer and a length. Unlike passThrough(), AnswerBuffer is
        // left alone.
        const std::vector<unsigned char> bytes(text.begin(), text.end());
        driver_->writeRawData(bytes.data(), static_cast<int>(bytes.size()), properties_);
    });
}

int Regn::OpenDirectory()
{
    return command("OpenDirectory",
                   [&] { driver_->openDirectory(propertyText(properties_, PropertyId::Directory), properties_); });
}

int Regn::ReadDirectory()
{
    return command("ReadDirectory", [&] {
        // Locals take the entry first. If the driver throws, FileName and FileSize keep their
        // former values.
        std::wstring name;
        int size = 0;
        driver_->readDirectory(name, size, properties_);
        // OpenFile() and DeleteFileFromSD() take their name from this same property, so after a
        // read they act on the entry just listed.
        property(properties_, PropertyId::FileName) = name;
        property(properties_, PropertyId::FileSize) = size;
    });
}

int Regn::CloseDirectory()
{
    return deviceCommand("CloseDirectory", &AbstractRegnDriver::closeDirectory);
}

int Regn::OpenFile()
{
    return command("OpenFile", [&] { driver_->openFile(propertyText(properties_, PropertyId::FileName), properties_); });
}

int Regn::ReadFile()
{
    return command("ReadFile", [&] {
        int offset = property(properties_, PropertyId::FileOffset).toInt(0);
        int count = property(properties_, PropertyId::FileReadSize).toInt(0);
        std::wstring data;
        driver_->readFile(offset, data, count, properties_);
        // Offset and size are written back as the driver call left them, so the next ReadFile()
        // starts from these values.
        property(properties_, PropertyId::FileOffset) = offset;
        property(properties_, PropertyId::FileReadSize) = count;
        property(properties_, PropertyId::Caption) = Hex::toPacked(data);
    });
}

int Regn::WriteFileToSD()
{
    return command("WriteFileToSD", [&] {
        int offset = property(properties_, PropertyId::FileOffset).toInt(0);
        // Decoded before the driver call, so a text the decoder refuses writes nothing. The length
        // comes from the data itself; FileReadSize plays no part.
        const std::wstring data = Hex::fromPacked(propertyText(properties_, PropertyId::Caption), Param::Caption);
        driver_->writeFile(offset, data, properties_);
        property(properties_, PropertyId::FileOffset) = offset;
    });
}

int Regn::CloseFile()
{
    return deviceCommand("CloseFile", &AbstractRegnDriver::closeFile);
}

int Regn::DeleteFileFromSD()
{
    return command("DeleteFileFromSD",
                   [&] { driver_->deleteFile(propertyText(properties_, PropertyId::FileName), properties_); });
}

}  // namespace Regn
}  // namespace Nox
