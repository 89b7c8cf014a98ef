/*
 * Runs a program as a child with pipes on its standard input and output. The constructor forks and
 * takes the first output line as the address; after that each control line is written and one line
 * read back. Closing the input tells the child to end, and finish() then collects its exit code.
 */
#include "emulatorprocess.h"

#include "waituntil.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

EmulatorProcess::EmulatorProcess(const std::vector<std::string> &arguments)
{
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0)
        return;
    // Close-on-exec keeps the parent's pipe ends out of the program; an inherited write end of its
    // input would hide the end of input. The copies dup2 makes on 0 and 1 stay open.
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return;
    }
    std::vector<char *> argv;
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    // execv needs the null at the end.
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    // If execv fails the child exits, the pipe ends and the line stays empty, so started() is
    // false.
    if (pid_ > 0)
        where_ = readLine();
}

EmulatorProcess::~EmulatorProcess()
{
    if (in_ >= 0 && started())
        control("quit");
    finish();
    if (out_ >= 0)
        ::close(out_);
}

int EmulatorProcess::finish()
{
    if (in_ >= 0) {
        ::close(in_);
        in_ = -1;
    }
    // Runs once per child; later calls return the kept code.
    if (pid_ > 0) {
        int status = 0;
        if (waitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 10000)) {
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    return exitCode_;
}

int EmulatorProcess::port() const
{
    const size_t colon = where_.rfind(':');
    return colon == std::string::npos ? -1 : std::atoi(where_.c_str() + colon + 1);
}

std::string EmulatorProcess::control(const std::string &line)
{
    const std::string text = line + "\n";
    if (::write(in_, text.data(), text.size()) != ssize_t(text.size()))
        return std::string();
    return readLine();
}

// One line within the bounded wait; the program answers at once, so only a
// dead or stuck program makes this wait out.
std::string EmulatorProcess::readLine()
{
    // One deadline for the whole line, however many pieces it comes in.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundedWaitMs);
    for (;;) {
        // Looks here before reading, as one read may have brought several lines.
        const size_t newline = pending_.find('\n');
        if (newline != std::string::npos) {
            const std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{out_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
            return std::string();
        char chunk[256];
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n <= 0)
            return std::string();
        pending_.append(chunk, size_t(n));
    }
}
