#pragma once
// No Qt: the driver log of a test program, in a temporary folder.

#include <string>
#include <vector>

// Points ULVAR9_LOG_DIR at a fresh temporary folder (removed at exit) and sets
// ULVAR9_LOG_LVL; call it before the driver writes its first line, e.g. from the
// initialiser of a global. Returns the folder.
std::string logIntoTempFolder(int level);

// Reads the driver log of this process from a mark on.
class DriverLog
{
public:
    DriverLog();
    // Lines written since the mark, without their time and thread prefix.
    std::vector<std::string> lines() const;
    bool contains(const std::string &line) const;
    // Lines that start with the prefix, in order.
    std::vector<std::string> starting(const std::string &prefix) const;
    // Everything written since the mark, as one text.
    std::string text() const;

private:
    size_t start_;
};
