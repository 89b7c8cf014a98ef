// Prints the median and the worst time the electronic journal takes to store
// one document of 40 lines, over 1000 documents. The journal lies in a
// temporary folder, never in the user's own.

#include "journal.h"
#include "noxerror.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const int documentCount = 1000;
const int lineCount = 40;

using Nox::Regn::Journal::IJournal;

// The text carries the document and line numbers, so no two lines of the run are equal. Only the
// first line is double width.
std::vector<IJournal::DocumentLine> document(int number)
{
    std::vector<IJournal::DocumentLine> lines(lineCount);
    for (int i = 0; i < lineCount; ++i) {
        lines[i].text = L"Товар №" + std::to_wstring(number) + L"-" + std::to_wstring(i) + L"   1 x 125.50 =125.50";
        lines[i].font = 1;
        lines[i].height = 24;
        lines[i].doubleWidth = i == 0;
    }
    return lines;
}

} // namespace

int main()
{
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/regn-journal-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    ::setenv("ULVAR9_LOG_DIR", folder, 1);
    ::setenv("ULVAR9_LOG_LVL", "0", 1);

    // Fetched after the environment is set, so that the journal can find the temporary folder on
    // its first use.
    IJournal &journal = IJournal::get();
    tm time{};
    // Years count from 1900 and months from 0, so this is 19 December 2026, at midnight.
    time.tm_year = 126;
    time.tm_mon = 11;
    time.tm_mday = 19;
    std::vector<double> ms;
    ms.reserve(documentCount);
    try {
        for (int n = 1; n <= documentCount; ++n) {
            // Built before the clock starts, so that only the storing is timed.
            const std::vector<IJournal::DocumentLine> lines = document(n);
            const auto start = std::chrono::steady_clock::now();
            // The second argument grows every 50 documents: 1 for documents 1 to 49, 2 from
            // document 50, 21 for document 1000.
            journal.writeDocument(L"9999078900012345", n / 50 + 1, n, lines, time);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    } catch (const Nox::Exception &e) {
        std::fprintf(stderr, "journal failed: %d\n", e.code());
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("journal: %d documents of %d lines in %s\n", documentCount, lineCount, folder);
    // With 1000 sorted values, index 500 is the upper of the two middle ones.
    std::printf("median %.2f ms per document, worst %.2f ms (goal: median under 10 ms)\n", ms[ms.size() / 2],
                ms.back());
    std::filesystem::remove_all(folder);
    return 0;
}
