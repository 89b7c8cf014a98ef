/*
 * Starts the log probe as a child process with a caller-chosen environment and waits for its exit
 * status. Separately, it registers a gtest environment that points this test program's own log at
 * a temporary folder; the child doesn't inherit that redirect.
 */
#include "logenv.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

int runProbe(const std::map<std::string, std::string> &env, const std::vector<std::string> &args)
{
    std::vector<std::string> envText;
    for (const auto &entry : env)
        envText.push_back(entry.first + "=" + entry.second);
    // These pointers refer into envText, which must not grow any more once they are taken.
    std::vector<char *> envp;
    for (auto &text : envText)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText{LOGPROBE};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &text : argText)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, LOGPROBE, nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, like a failed spawn.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// Whatever this test program logs goes to a temporary folder, never the real home.
class PrivateLogFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        setenv("ULVAR9_LOG_DIR", m_dir.path().c_str(), 1);
        setenv("HOME", m_dir.path().c_str(), 1);
    }

private:
    TempFolder m_dir;
};

const auto *const privateLogFolder = ::testing::AddGlobalTestEnvironment(new PrivateLogFolder);

} // namespace
