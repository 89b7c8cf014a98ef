/*
 * Provides temporary folders, environment values that last as long as an object, and helpers for
 * whole files, folder listings and lines, using the standard library and POSIX calls.
 */
#include "testfiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

TempFolder::TempFolder(const std::string &prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp() fills in the X's in place, so it needs a writable buffer. On failure `path_` stays
    // empty, and the destructor then removes nothing.
    if (::mkdtemp(&pattern[0]))
        path_ = pattern;
}

TempFolder::~TempFolder()
{
    // The overload with an error code reports a failed removal without throwing out of the
    // destructor.
    std::error_code ignored;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

ScopedEnvValue::ScopedEnvValue(const char *name, const std::string &value) : name_(name)
{
    const char *previous = std::getenv(name);
    wasSet_ = previous != nullptr;
    // Copied before setenv(), which may invalidate the pointer that getenv() returned.
    previous_ = previous ? previous : "";
    ::setenv(name, value.c_str(), 1);
}

ScopedEnvValue::~ScopedEnvValue()
{
    if (wasSet_)
        ::setenv(name_.c_str(), previous_.c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

std::vector<std::string> listFiles(const std::string &folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    // With an error code, a folder that cannot be opened yields an empty list, not an exception.
    for (const auto &entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so sorting makes results comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // "a\n\nb\n" gives "a", "" and "b": blank lines stay, but the final line break adds none.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
