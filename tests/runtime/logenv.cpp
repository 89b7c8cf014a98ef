#include "logenv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char **environ;

TempDir::TempDir()
{
    char pattern[] = "/tmp/regn_test_XXXXXX";
    if (mkdtemp(pattern))
        m_path = pattern;
}

TempDir::~TempDir()
{
    if (!m_path.empty())
        std::system(("rm -rf '" + m_path + "'").c_str());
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

std::vector<std::string> listFiles(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int runProbe(const std::map<std::string, std::string> &env, const std::vector<std::string> &args)
{
    std::vector<std::string> envText;
    for (const auto &entry : env)
        envText.push_back(entry.first + "=" + entry.second);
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
    TempDir m_dir;
};

const auto *const privateLogFolder = ::testing::AddGlobalTestEnvironment(new PrivateLogFolder);

} // namespace
