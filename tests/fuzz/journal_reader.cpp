// The electronic journal over whatever journal.db holds: reading and writing
// end in the documents or the journal's own error, never a crash or another
// code. (A damaged file may take a write and fail the read after it: SQLite
// checks pages as it meets them.)

#include "fuzzinput.h"
#include "journal.h"
#include "noxerror.h"
#include "resultcodes.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using Nox::Regn::Journal::IJournal;
using Nox::Regn::Journal::Journal;

namespace {

std::string folder;
const std::wstring kSerial = L"9999078900001234";


[[noreturn]] void broken(const char *what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

// Every failure is the journal's own error.
template <class F>
void expectJournalError(F &&f)
{
    try {
        f();
    } catch (const Nox::Exception &e) {
        if (e.code() != Nox::Result::JournalFailed)
            broken("a journal failure with another code");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const std::string home = fuzz::scratchHome("journal-reader");
    folder = home + "/.ovra/drivers9/";
    mkdir((home + "/.ovra").c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = folder + "journal.db";
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        unlink((path + suffix).c_str());
    if (FILE *file = std::fopen(path.c_str(), "wb")) {
        if (size && std::fwrite(data, 1, size, file) != size)
            broken("cannot write the input file");
        std::fclose(file);
    }
    Journal journal;
    expectJournalError([&] { journal.getDocumentsByNumbers(kSerial, 0, UINT_MAX); });
    expectJournalError([&] { journal.getDocumentsBySessions(kSerial, 0, UINT_MAX); });
    IJournal::DocumentLine line;
    line.font = 2;
    line.text = L"ИТОГ =12.90";
    tm time{};
    time.tm_year = 119;
    time.tm_mon = 2;
    time.tm_mday = 5;
    expectJournalError([&] { journal.writeDocument(kSerial, 7, 4242, {line, line}, time); });
    expectJournalError([&] { journal.getDocumentsByNumbers(kSerial, 4242, 4242); });
    return 0;
}
