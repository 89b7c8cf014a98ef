#pragma once
// No Qt: temporary folders and whole-file reads and writes for any test.

#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes.
class TempFolder
{
public:
    explicit TempFolder(const std::string &prefix = "pellora-test");
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// An environment variable set to a value while the object lives; its old
// value, or its absence, comes back when it goes.
class ScopedEnvValue
{
public:
    ScopedEnvValue(const char *name, const std::string &value);
    ~ScopedEnvValue();
    ScopedEnvValue(const ScopedEnvValue &) = delete;
    ScopedEnvValue &operator=(const ScopedEnvValue &) = delete;

private:
    std::string name_;
    std::string previous_;
    bool wasSet_;
};

// The whole file; empty when it cannot be read.
std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &bytes);
// Plain names of the folder's entries, sorted.
std::vector<std::string> listFiles(const std::string &folder);
std::vector<std::string> splitLines(const std::string &text);
