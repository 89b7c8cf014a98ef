/*
 * Checks the driver's log from the outside: each test runs a separate probe process through
 * runProbe, with chosen environment variables and a list of commands, and then reads the files it
 * left. messages() strips and checks the prefix of every line, so most tests compare only the
 * texts. Covered are levels, message formats, file rights, rotation with and without compression,
 * several threads writing at once, and the network log, which is received on a local socket.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "logenv.h"

namespace {

// Starts with a slash so that it can be appended to a folder; listFiles gives names without one.
const std::string LogName = "/regn_log.txt";

// The message part of each line, after the prefix and its blank.
std::vector<std::string> messages(const std::string &text)
{
    static const std::regex prefix(
        R"(^\[\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d\+\d{3} [?NUDPI] T:\d{10}:[0-9A-F]{8}\] )");
    std::vector<std::string> out;
    for (const std::string &line : splitLines(text)) {
        std::smatch m;
        // A line without the prefix is reported and left out of the result. This also catches a
        // message that was broken over two lines, since its second part has no prefix.
        if (!std::regex_search(line, m, prefix)) {
            ADD_FAILURE() << "line without prefix: " << line;
            continue;
        }
        out.push_back(line.substr(m.length()));
    }
    return out;
}

// Gives the unpacked text. A file that cannot be opened gives a marker that has no log prefix, so
// messages() reports it and it cannot pass for an empty log.
std::string gunzip(const std::string &path)
{
    gzFile gz = gzopen(path.c_str(), "rb");
    if (!gz)
        return "<unreadable>";
    std::string out;
    char block[4096];
    int got;
    while ((got = gzread(gz, block, sizeof block)) > 0)
        out.append(block, got);
    gzclose(gz);
    return out;
}

// Each test gets a new folder, so no log or rotated file of one test is seen by another. env()
// sets only this folder and leaves the level and rotation at their defaults.
class DriverLog : public ::testing::Test
{
protected:
    std::map<std::string, std::string> env() const { return {{"ULVAR9_LOG_DIR", dir.path()}}; }
    std::string logText() const { return readFile(dir.path() + LogName); }

    TempFolder dir;
};

} // namespace

TEST_F(DriverLog, LinePrefixLettersAndProcessNumbers)
{
    // Level 5 is the highest that is written here: seven lines are asked for, and the one at level
    // 6 is missing from the file.
    ASSERT_EQ(runProbe({{"ULVAR9_LOG_DIR", dir.path()}, {"ULVAR9_LOG_LVL", "5"}},
                       {"line", "0", "zero", "line", "1", "one", "line", "2", "two", "line", "3",
                        "three", "line", "4", "four", "line", "5", "five", "line", "6", "six"}),
              0);
    const std::vector<std::string> lines = splitLines(logText());
    ASSERT_EQ(lines.size(), 6u);
    const std::regex shape(
        R"(^\[(\d{4})\.(\d\d)\.(\d\d) (\d\d):(\d\d):(\d\d)\+(\d{3}) (.) T:(\d{10}):([0-9A-F]{8})\] (.*)$)");
    const char letters[] = "?NUDPI";
    const char *texts[] = {"zero", "one", "two", "three", "four", "five"};
    for (int level = 0; level < 6; ++level) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[level], m, shape)) << lines[level];
        EXPECT_EQ(m[8].str(), std::string(1, letters[level]));
        EXPECT_EQ(m[11].str(), texts[level]);
        // The probe is single-threaded: its thread number is its process number.
        EXPECT_EQ(std::stoul(m[9].str()), std::stoul(m[10].str(), nullptr, 16));
    }
}

TEST_F(DriverLog, LevelFromTheEnvironment)
{
    // Without a number the level is 4, as when nothing is set. Leading blanks and trailing text
    // are tolerated, so " 3x" acts as 3. A number out of range does not fall back to 4: "9" and
    // "-1" leave only level 0.
    const struct {
        const char *value; // nullptr: not set
        std::vector<std::string> written;
    } cases[] = {
        {nullptr, {"0", "1", "2", "3", "4"}},
        {"5", {"0", "1", "2", "3", "4", "5"}},
        {"2", {"0", "1", "2"}},
        {"abc", {"0", "1", "2", "3", "4"}},
        {" 3x", {"0", "1", "2", "3"}},
        {"9", {"0"}},
        {"-1", {"0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        TempFolder folder;
        auto vars = std::map<std::string, std::string>{{"ULVAR9_LOG_DIR", folder.path()}};
        if (c.value)
            vars["ULVAR9_LOG_LVL"] = c.value;
        std::vector<std::string> args;
        for (int level = 0; level <= 5; ++level)
            args.insert(args.end(), {"line", std::to_string(level), std::to_string(level)});
        ASSERT_EQ(runProbe(vars, args), 0);
        EXPECT_EQ(messages(readFile(folder.path() + LogName)), c.written);
    }
}

TEST_F(DriverLog, SetAndResetLevel)
{
    // The level starts at 2 and is raised to 5, which lets "a" through. The reset goes back to the
    // 2 of the environment, so "b" at level 3 is dropped and "c" is written. Level 7 is out of
    // range and leaves only level 0, hence "e" without "d".
    ASSERT_EQ(runProbe({{"ULVAR9_LOG_DIR", dir.path()}, {"ULVAR9_LOG_LVL", "2"}},
                       {"setlevel", "5", "line", "5", "a", "resetlevel", "line", "3", "b",
                        "line", "2", "c", "setlevel", "7", "line", "1", "d", "line", "0", "e"}),
              0);
    EXPECT_EQ(messages(logText()), (std::vector<std::string>{"a", "c", "e"}));
}

TEST_F(DriverLog, MessageShapes)
{
    // An empty message still produces a line of its own, made of the prefix alone.
    ASSERT_EQ(runProbe(env(), {"line", "2", "", "line", "2", "ends\n", "format"}), 0);
    const std::string text = logText();
    const std::vector<std::string> got = messages(text);
    EXPECT_EQ(got, (std::vector<std::string>{"", "ends", "-7|жёлтый|narrow|002.2"}));
    EXPECT_EQ(text.find("\n\n"), std::string::npos) << "a line feed at the end is not doubled";
}

TEST_F(DriverLog, HexDumps)
{
    ASSERT_EQ(runProbe(env(), {"dump"}), 0);
    EXPECT_EQ(messages(logText()),
              (std::vector<std::string>{"Write 01 0A FF  (3 bytes total)", "Read 01 0A  (2/10 bytes)",
                                        "None  (-1 bytes total)", "Debug 01  (1 bytes total)"}));
}

TEST_F(DriverLog, RaisedErrorsAreLoggedAsPassed)
{
    // Four calls give three lines, because code 0 is not logged. The second line shows -11 as
    // passed, although the exception thrown for it carries -6. The line feed inside the last text
    // is written as #0A, so a text cannot start a line that looks like a separate entry.
    ASSERT_EQ(runProbe(env(), {"raise", "-3807", "0", "", "raise", "-11", "-5", "", "raise", "0",
                               "-5", "x", "raise", "-13", "0", "forged\n[line]"}),
              0);
    EXPECT_EQ(messages(logText()),
              (std::vector<std::string>{"Ошибка -3807.0 ()", "Ошибка -11.-5 ()",
                                        "Ошибка -13.0 (forged#0A [line])"}));
}

TEST_F(DriverLog, ScopedLoggerWritesEntryAndExit)
{
    // With the default level of 4 only the logger at level 3 writes its pair of lines; the one at
    // level 5 writes neither entry nor exit.
    ASSERT_EQ(runProbe(env(), {"scoped", "3", "scoped", "5"}), 0);
    EXPECT_EQ(messages(logText()), (std::vector<std::string>{">> probe() 5", "<< probe()"}));

    // A level that only the network log admits writes nothing to the file.
    TempFolder other;
    ASSERT_EQ(runProbe({{"ULVAR9_LOG_DIR", other.path()}, {"ULVAR9_LOG_LVL", "2"}, {"ULVAR9_NETLOG_LVL", "4"},
                        {"ULVAR9_NETLOG_IP", "127.0.0.1"}},
                       {"scoped", "3", "line", "2", "end"}),
              0);
    EXPECT_EQ(messages(readFile(other.path() + LogName)), std::vector<std::string>{"end"});
}

TEST_F(DriverLog, StartUpReport)
{
    // The values depend on the machine, so only fixed beginnings and number patterns are compared.
    // rfind with position 0 tests for a beginning without searching the rest. Each of the two
    // blocks ends with an empty message, which brings the count to eight.
    ASSERT_EQ(runProbe(env(), {"startup"}), 0);
    const std::vector<std::string> got = messages(logText());
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[0], "Информация о системе");
    EXPECT_EQ(got[1].rfind("Версия ОС: Linux version", 0), 0u) << got[1];
    EXPECT_EQ(got[2].rfind("Центральный процессор: ", 0), 0u);
    EXPECT_TRUE(std::regex_match(
        got[3], std::regex(R"(Оперативная память: Ram = \d+ / \d+, Swap = \d+ / \d+, High = \d+ / \d+)")))
        << got[3];
    EXPECT_EQ(got[4], "");
    EXPECT_EQ(got[5], "Информация о компиляторе");
    EXPECT_TRUE(std::regex_match(got[6], std::regex(R"(Компилятор GCC\. Версия: \d+\.\d+\.\d+)")));
    EXPECT_EQ(got[7], "");
}

TEST_F(DriverLog, FolderFromHomeAndPrivateFiles)
{
    // Without ULVAR9_LOG_DIR the folder is derived from HOME. It does not exist yet in the new
    // temporary folder, so the driver has to create it with its parents.
    ASSERT_EQ(runProbe({{"HOME", dir.path()}}, {"line", "2", "x", "name", dir.path() + "/name"}), 0);
    const std::string folder = dir.path() + "/.ovra/drivers9/logs";
    EXPECT_EQ(readFile(dir.path() + "/name"), folder + LogName);
    EXPECT_EQ(messages(readFile(folder + LogName)), std::vector<std::string>{"x"});
    struct stat info{};
    ASSERT_EQ(stat((folder + LogName).c_str(), &info), 0);
    // The whole mode is compared, so any right for the group or for others fails the test: 0600
    // for the file, 0700 for the folder.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(DriverLog, SymbolicLinkIsNotFollowed)
{
    const std::string victim = dir.path() + "/victim";
    writeFile(victim, "keep");
    ASSERT_EQ(symlink(victim.c_str(), (dir.path() + LogName).c_str()), 0);
    // The probe must still end with 0: a log that cannot be opened must not make the program fail.
    ASSERT_EQ(runProbe(env(), {"line", "2", "x"}), 0);
    EXPECT_EQ(readFile(victim), "keep");
}

TEST_F(DriverLog, FixedNameRotationKeepsOneCompressedOldFile)
{
    auto vars = env();
    vars["ULVAR9_LOG_ROTATION_SIZE"] = "1000";
    // 101-byte lines: the file passes 1000 bytes with the tenth.
    ASSERT_EQ(runProbe(vars, {"fill", "11", "48"}), 0);
    EXPECT_EQ(listFiles(dir.path()), (std::vector<std::string>{"regn_log.old.txt.gz", "regn_log.txt"}));
    const std::vector<std::string> current = messages(logText());
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0].substr(0, 3), "10 ");
    EXPECT_EQ(messages(gunzip(dir.path() + "/regn_log.old.txt.gz")).size(), 10u);

    // Thirty more lines force further rotations. The fixed name leaves room for a single old file,
    // so the listing must look the same as after the first run.
    ASSERT_EQ(runProbe(vars, {"fill", "30", "48"}), 0);
    EXPECT_EQ(listFiles(dir.path()), (std::vector<std::string>{"regn_log.old.txt.gz", "regn_log.txt"}));
    const std::vector<std::string> old = messages(gunzip(dir.path() + "/regn_log.old.txt.gz"));
    ASSERT_FALSE(old.empty());
    EXPECT_NE(old.back().substr(0, 3), "10 ") << "the newer old file replaced the older one";
}

TEST_F(DriverLog, RotationWithoutCompression)
{
    auto vars = env();
    vars["ULVAR9_LOG_ROTATION_SIZE"] = "1000";
    vars["ULVAR9_LOG_NO_COMPRESS"] = "1";
    // At ten lines per file, 25 lines rotate twice, so the second rotation has to replace the old
    // file left by the first.
    ASSERT_EQ(runProbe(vars, {"fill", "25", "48"}), 0);
    EXPECT_EQ(listFiles(dir.path()), (std::vector<std::string>{"regn_log.old.txt", "regn_log.txt"}));
}

TEST_F(DriverLog, FailedCompressionKeepsTheRotatedFile)
{
    // A folder where the compressed file should go: it cannot be created.
    ASSERT_EQ(mkdir((dir.path() + "/regn_log.old.txt.gz").c_str(), 0700), 0);
    auto vars = env();
    vars["ULVAR9_LOG_ROTATION_SIZE"] = "1000";
    ASSERT_EQ(runProbe(vars, {"fill", "11", "48"}), 0);
    // The rotated text must stay under its uncompressed name when compressing fails, or its ten
    // lines would be lost.
    EXPECT_EQ(messages(readFile(dir.path() + "/regn_log.old.txt")).size(), 10u);
}

TEST_F(DriverLog, DatedRotationPrunesToTheCount)
{
    // One name lacks the .gz ending, so pruning has to recognise both forms and order them by date
    // alone.
    const std::vector<std::string> older = {"regn_log_20200101_000000.txt.gz",
                                            "regn_log_20200102_000000.txt.gz",
                                            "regn_log_20200103_000000.txt", "regn_log_20200104_000000.txt.gz"};
    // The count includes the file made by this run: "3" keeps two older ones beside it. "0"
    // removes all the older ones but still leaves the new one. With no usable count, that is
    // unset, negative or not a number, nothing is pruned.
    const struct {
        const char *count; // nullptr: not set
        size_t olderKept;
    } cases[] = {{"3", 2}, {"0", 0}, {nullptr, 4}, {"-1", 4}, {"x", 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count ? c.count : "unset");
        TempFolder folder;
        for (const std::string &name : older)
            writeFile(folder.path() + "/" + name, "old");
        writeFile(folder.path() + "/unrelated.txt", "keep");
        std::map<std::string, std::string> vars{{"ULVAR9_LOG_DIR", folder.path()},
                                                {"ULVAR9_LOG_ROTATION", "FULL"},
                                                {"ULVAR9_LOG_ROTATION_SIZE", "1000"}};
        if (c.count)
            vars["ULVAR9_LOG_ROTATION_COUNT"] = c.count;
        ASSERT_EQ(runProbe(vars, {"fill", "11", "48"}), 0);
        const std::vector<std::string> files = listFiles(folder.path());
        std::vector<std::string> dated;
        // The underscore at the end of the pattern leaves out the current log, regn_log.txt.
        for (const std::string &name : files)
            if (name.rfind("regn_log_", 0) == 0)
                dated.push_back(name);
        ASSERT_EQ(dated.size(), c.olderKept + 1);
        // The oldest go first; the new one carries today's stamp.
        for (size_t i = 0; i < c.olderKept; ++i)
            EXPECT_EQ(dated[i], older[older.size() - c.olderKept + i]);
        EXPECT_TRUE(std::regex_match(dated.back(), std::regex(R"(regn_log_\d{8}_\d{6}\.txt\.gz)")))
            << dated.back();
        EXPECT_EQ(readFile(folder.path() + "/unrelated.txt"), "keep");
        EXPECT_EQ(messages(readFile(folder.path() + LogName)).size(), 1u);
    }
}

TEST_F(DriverLog, DatedRotationsWithinOneSecondLoseNothing)
{
    for (const char *compress : {"0", "1"}) {
        SCOPED_TRACE(compress);
        TempFolder folder;
        // Every third line of 101 bytes passes the limit of 300, so 40 lines rotate about 13
        // times, mostly within the same second. Names built from the time stamp alone would
        // collide and overwrite one another. No count is set, so pruning takes nothing away
        // either.
        ASSERT_EQ(runProbe({{"ULVAR9_LOG_DIR", folder.path()}, {"ULVAR9_LOG_ROTATION", "FULL"},
                            {"ULVAR9_LOG_ROTATION_SIZE", "300"}, {"ULVAR9_LOG_NO_COMPRESS", compress}},
                           {"fill", "40", "48"}),
                  0);
        size_t lines = 0;
        for (const std::string &name : listFiles(folder.path())) {
            const std::string path = folder.path() + "/" + name;
            // The length is tested first because size() - 3 would wrap around for a shorter name
            // and make compare throw.
            const bool gz = name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0;
            lines += messages(gz ? gunzip(path) : readFile(path)).size();
        }
        EXPECT_EQ(lines, 40u);
        EXPECT_GE(listFiles(folder.path()).size(), 10u);
    }
}

TEST_F(DriverLog, ThreadsNeverInterleaveLines)
{
    auto vars = env();
    vars["ULVAR9_LOG_ROTATION"] = "FULL";
    vars["ULVAR9_LOG_ROTATION_SIZE"] = "20000";
    ASSERT_EQ(runProbe(vars, {"threads", "4", "300"}), 0);
    std::map<std::string, int> perThread;
    // A message is the thread number, a running number and 150 copies of one letter, where "a"
    // belongs to thread 0. Any piece of another thread's line inside it breaks the pattern.
    const std::regex shape(R"(t(\d) (\d+) ([a-d])\3{149})");
    for (const std::string &name : listFiles(dir.path())) {
        const std::string path = dir.path() + "/" + name;
        const bool gz = name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0;
        for (const std::string &message : messages(gz ? gunzip(path) : readFile(path))) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(message, m, shape)) << message;
            EXPECT_EQ(m[3].str()[0] - 'a', std::stoi(m[1].str()));
            ++perThread[m[1].str()];
        }
    }
    // The 1200 lines pass the limit of 20000 bytes many times over, so the exact counts also show
    // that no line is lost or written twice while one thread rotates the file and others write.
    EXPECT_EQ(perThread, (std::map<std::string, int>{{"0", 300}, {"1", 300}, {"2", 300}, {"3", 300}}));
}

TEST(NetLog, DatagramReachesALoopbackReceiver)
{
    const int receiver = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(receiver, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the system picks a free one, and getsockname reads it back for
    // the probe. The socket is bound before the probe starts, so the datagram can wait in its
    // queue.
    ASSERT_EQ(bind(receiver, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(receiver, reinterpret_cast<sockaddr *>(&address), &length);
    const std::string port = std::to_string(ntohs(address.sin_port));

    TempFolder dir;
    ASSERT_EQ(runProbe({{"ULVAR9_LOG_DIR", dir.path()}, {"ULVAR9_NETLOG_LVL", "3"},
                        {"ULVAR9_NETLOG_IP", "127.0.0.1"}, {"ULVAR9_NETLOG_PORT", port}},
                       {"net", "hello net", dir.path() + "/sent"}),
              0);
    // The probe stores the result of sending in this file: 9 is the length of "hello net". The
    // datagram holds the bare text, without the prefix used in the file.
    EXPECT_EQ(readFile(dir.path() + "/sent"), "9");
    char buffer[64] = {};
    // The probe has already ended, so the datagram is either queued or will not come. Without
    // MSG_DONTWAIT a missing one would block the test for good; now recv returns -1, which is
    // turned into an empty string.
    const ssize_t got = recv(receiver, buffer, sizeof buffer, MSG_DONTWAIT);
    EXPECT_EQ(std::string(buffer, got > 0 ? got : 0), "hello net");

    // No level, a port that is no number or an address that is none: nothing is sent.
    typedef std::map<std::string, std::string> Env;
    // The last case shows that the address must be numeric: "localhost" is not resolved, even
    // though the port is the right one.
    for (const Env &vars : {Env{{"ULVAR9_LOG_DIR", dir.path()}},
                            Env{{"ULVAR9_LOG_DIR", dir.path()}, {"ULVAR9_NETLOG_LVL", "3"},
                                {"ULVAR9_NETLOG_IP", "127.0.0.1"}, {"ULVAR9_NETLOG_PORT", "p"}},
                            Env{{"ULVAR9_LOG_DIR", dir.path()}, {"ULVAR9_NETLOG_LVL", "3"},
                                {"ULVAR9_NETLOG_IP", "localhost"}, {"ULVAR9_NETLOG_PORT", port}}}) {
        ASSERT_EQ(runProbe(vars, {"net", "quiet", dir.path() + "/sent"}), 0);
        // The file still held "9" from the first run, so "0" also proves that the probe wrote it
        // anew.
        EXPECT_EQ(readFile(dir.path() + "/sent"), "0");
    }
    close(receiver);
}
