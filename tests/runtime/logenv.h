#pragma once

#include <map>
#include <string>
#include <vector>

// A fresh folder under /tmp, removed with everything in it.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &bytes);
// Plain names of the folder's entries, sorted.
std::vector<std::string> listFiles(const std::string &folder);
std::vector<std::string> splitLines(const std::string &text);

// Runs the log probe with exactly these environment variables (plus nothing
// else) and these arguments; returns its exit status.
int runProbe(const std::map<std::string, std::string> &env, const std::vector<std::string> &args);
