#pragma once
// The register emulator program as a child process: where it listens, and its
// control lines, each answered by one line.

#include <string>
#include <sys/types.h>
#include <vector>

class EmulatorProcess
{
public:
    // Starts the program with these arguments and reads the line that says
    // where it listens; started() is false when it did not come up.
    explicit EmulatorProcess(const std::vector<std::string> &arguments);
    ~EmulatorProcess();
    EmulatorProcess(const EmulatorProcess &) = delete;
    EmulatorProcess &operator=(const EmulatorProcess &) = delete;

    bool started() const { return !where_.empty(); }
    std::string where() const { return where_; }
    int port() const;
    // Sends one control line and returns the program's answer ("" when none came).
    std::string control(const std::string &line);
    // Ends the program's input and waits for it: its exit code, -1 when it
    // had to be killed.
    int finish();

private:
    std::string readLine();

    pid_t pid_ = -1;
    int exitCode_ = -1;
    int in_ = -1, out_ = -1;
    std::string pending_;
    std::string where_;
};
