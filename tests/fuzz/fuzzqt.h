#pragma once
// What the Qt fuzz targets share: one application object for the process,
// log output dropped (it costs more than the code under test), and a scratch
// root that PELLORA_ROOT points at, so no input reaches the real folders.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

enum class App { Core, Gui };

// Once, from LLVMFuzzerInitialize.
void initQt(int *argc, char ***argv, App app = App::Core);

// A folder under the scratch root, emptied and made again.
QString freshFolder(const QString &name);

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<int>(size));
}

// Aborts with the message, so the fuzzer keeps the input.
[[noreturn]] void broken(const QString &what);

} // namespace fuzz
