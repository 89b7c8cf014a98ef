/*
 * Gives a test its own view of the driver's log file. logIntoTempFolder sets the folder and level
 * through the environment, a DriverLog then marks the current end of the file, and its queries go
 * through lines(), which reads the file afresh at each call. A later query on the same object
 * therefore sees the lines added in between.
 */
#include "driverlog.h"

#include "testfiles.h"

#include "encodings.h"
#include "noxlog.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

std::vector<std::string> allLines()
{
    return splitLines(readFile(Nox::Utils::Encodings::wstr_to_utf8(log().fileName())));
}

// Built on first use, so that the initialiser of a global in another source file can reach it
// whatever the order.
std::unique_ptr<TempFolder> &logFolder()
{
    static std::unique_ptr<TempFolder> folder;
    return folder;
}

}  // namespace

std::string logIntoTempFolder(int level)
{
    std::unique_ptr<TempFolder> &folder = logFolder();
    if (!folder)
        folder.reset(new TempFolder("regn-log"));
    ::setenv("ULVAR9_LOG_DIR", folder->path().c_str(), 1);
    ::setenv("ULVAR9_LOG_LVL", std::to_string(level).c_str(), 1);
    return folder->path();
}

DriverLog::DriverLog()
{
    // A log outside the process's own folder is shared with every other test
    // process running at the same time, and its lines are not this test's.
    const std::unique_ptr<TempFolder> &folder = logFolder();
    const std::string file = Nox::Utils::Encodings::wstr_to_utf8(log().fileName());
    // The added slash keeps a sibling folder such as regn-log12 from passing for regn-log1.
    if (!folder || file.rfind(folder->path() + "/", 0) != 0)
        throw std::logic_error("the driver log " + file + " is not in the test's own folder: "
                               "call logIntoTempFolder before the driver's first line");
    start_ = allLines().size();
}

std::vector<std::string> DriverLog::lines() const
{
    const std::vector<std::string> every = allLines();
    std::vector<std::string> lines;
    for (size_t i = start_; i < every.size(); ++i) {
        // Cuts after the first "] ", so "[a] b] c" becomes "b] c"; a line without it is kept
        // whole.
        const size_t text = every[i].find("] ");
        lines.push_back(text == std::string::npos ? every[i] : every[i].substr(text + 2));
    }
    return lines;
}

bool DriverLog::contains(const std::string &line) const
{
    for (const std::string &l : lines())
        if (l == line)
            return true;
    return false;
}

std::vector<std::string> DriverLog::starting(const std::string &prefix) const
{
    std::vector<std::string> found;
    for (const std::string &l : lines())
        if (l.rfind(prefix, 0) == 0)
            found.push_back(l);
    return found;
}

std::string DriverLog::text() const
{
    std::string all;
    for (const std::string &l : lines())
        all += l + "\n";
    return all;
}
