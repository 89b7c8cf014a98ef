// Drives the driver log from its command line; each argument group is one step.
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "encodings.h"
#include "noxerror.h"
#include "noxlog.h"

using Nox::Utils::Encodings::utf8_to_wstr;
using Nox::Utils::Encodings::wstr_to_utf8;

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        // Moves i past the argument, so the loop resumes at the next step name. A missing argument
        // reads as empty text, which atoi turns into 0.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (step == "line") {
            const int level = std::atoi(next().c_str());
            log().write_log(level, L"%ls", utf8_to_wstr(next()).c_str());
        } else if (step == "fill") {
            const int count = std::atoi(next().c_str());
            const std::wstring text(std::atoi(next().c_str()), L'x');
            for (int n = 0; n < count; ++n)
                log().write_log(2, L"%d %ls", n, text.c_str());
        } else if (step == "threads") {
            const int count = std::atoi(next().c_str());
            const int lines = std::atoi(next().c_str());
            std::vector<std::thread> writers;
            // t is captured by value because the loop changes it while earlier writers are already
            // running.
            for (int t = 0; t < count; ++t)
                writers.emplace_back([t, lines] {
                    // Writer 0 pads with 'a', writer 1 with 'b', so text mixed from two writers
                    // shows up within a line.
                    const std::wstring tail(150, L'a' + t);
                    for (int n = 0; n < lines; ++n)
                        log().write_log(2, L"t%d %d %ls", t, n, tail.c_str());
                });
            // Destroying a thread that is still joinable would terminate the process.
            for (std::thread &writer : writers)
                writer.join();
        } else if (step == "format") {
            log().write_log(2, L"%d|%ls|%s|%05.1f", -7, L"жёлтый", "narrow", 2.25);
        } else if (step == "dump") {
            const unsigned char bytes[] = {0x01, 0x0A, 0xFF};
            log().write_dmp(2, L"Write", bytes, 3, -1);
            log().write_dmp(2, L"Read", bytes, 2, 10);
            log().write_dmp(2, L"None", bytes, -1, -1);
            log().write_dmp_dbg(L"Debug", bytes, 1, -1);
        } else if (step == "raise") {
            const int code = std::atoi(next().c_str());
            const int param = std::atoi(next().c_str());
            const std::wstring text = utf8_to_wstr(next());
            try {
                // The exception is swallowed so that later steps still run.
                Nox::raiseError(code, param, text);
            } catch (const Nox::Exception &) {
            }
        } else if (step == "startup") {
            Nox::Utils::logSystemInfo();
            Nox::Utils::logCompilerInfo();
        } else if (step == "scoped") {
            const int level = std::atoi(next().c_str());
            // The object lives to the end of this branch, so its destructor runs before the next
            // step.
            scoped_logger scope(level, "probe", L"%d", 5);
        } else if (step == "setlevel") {
            log().setLogLvl(std::atoi(next().c_str()));
        } else if (step == "resetlevel") {
            log().resetLogLvl();
        } else if (step == "net") {
            // Read in its own statement so that the text is taken before the file name that
            // follows it.
            const std::string text = next();
            std::ofstream(next()) << log().writeToNetLog(text);
        } else if (step == "name") {
            std::ofstream(next()) << wstr_to_utf8(log().fileName());
        } else {
            return 2;
        }
    }
    return 0;
}
