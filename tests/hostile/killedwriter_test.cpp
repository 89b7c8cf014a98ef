// Stored data of the driver library and the benches when the writing process
// is killed between (and during) its writes: every write it finished is there
// whole on the next start, and the store takes new writes.
#include "devicelistfile.h"
#include "journal.h"
#include "testfiles.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using Nox::Regn::Journal::IJournal;

namespace {

// Writes finished before the writer is killed; the kill then lands among the
// writes that follow, wherever the writer happens to be.
constexpr int kFinishedBeforeKill = 25;

// A child process running write(1), write(2), ... and telling the parent the
// number of each write that returned; killed with SIGKILL once `finished`
// writes are reported. Returns the last number reported (0: none came).
int writeUntilKilled(const std::function<void(int)> &write, int finished)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return 0;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        for (int n = 1;; ++n) {
            write(n);
            if (::write(pipeFds[1], &n, sizeof n) != sizeof n)
                ::_exit(1);
        }
    }
    ::close(pipeFds[1]);
    int last = 0;
    while (last < finished) {
        pollfd p{pipeFds[0], POLLIN, 0};
        int n = 0;
        if (::poll(&p, 1, kBoundedWaitMs) <= 0 || ::read(pipeFds[0], &n, sizeof n) != sizeof n)
            break;
        last = n;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipeFds[0]);
    return last;
}

// The journal's home folder for one test.
class KilledJournal : public ::testing::Test
{
protected:
    TempFolder home_{"regn-killed-journal"};
    ScopedEnvValue logDir_{"ULVAR9_LOG_DIR", home_.path()};
};

const std::wstring kSerial = L"9999078900012345";
constexpr size_t kDocumentLines = 40;

std::vector<IJournal::DocumentLine> documentLines(int number)
{
    std::vector<IJournal::DocumentLine> lines(kDocumentLines);
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i].text = L"ДОКУМЕНТ " + std::to_wstring(number) + L" СТРОКА " + std::to_wstring(i);
    return lines;
}

}  // namespace

TEST_F(KilledJournal, EveryFinishedDocumentIsReadWholeAfterTheKill)
{
    const tm when{};
    const int finished = writeUntilKilled(
        [&](int n) { IJournal::get().writeDocument(kSerial, 1, n, documentLines(n), when); }, kFinishedBeforeKill);
    ASSERT_EQ(finished, kFinishedBeforeKill);

    // The document under way when the kill came is there whole or not at all.
    const std::vector<IJournal::Document> read = IJournal::get().getDocumentsByNumbers(kSerial, 1, 1000000);
    ASSERT_GE(read.size(), size_t(finished));
    for (size_t d = 0; d < read.size(); ++d) {
        ASSERT_EQ(read[d].size(), kDocumentLines) << "document " << d + 1;
        EXPECT_EQ(read[d].back().text, documentLines(int(d + 1)).back().text);
    }

    IJournal::get().writeDocument(kSerial, 2, 1, documentLines(1), when);
    EXPECT_EQ(IJournal::get().getDocumentsBySessions(kSerial, 2, 2).size(), 1u);
}

TEST(KilledDeviceFile, TheLastFinishedListOrTheNextIsReadWhole)
{
    const DeviceFileFormat format{"1.0", true, false};
    TempFolder folder("bench-killed-devices");
    const QString path = QString::fromStdString(folder.file("devices.cfg"));
    // Long settings texts, so that the kill often lands inside a write.
    const QString settings = QString("<settings text=\"%1\"/>").arg(QString(4096, QChar('x')));
    auto listOf = [&](int count) {
        QVector<DeviceFileEntry> entries;
        for (int i = 1; i <= count; ++i)
            entries << DeviceFileEntry{QString("Касса %1").arg(i), 0, settings};
        return entries;
    };
    const int finished = writeUntilKilled([&](int n) { writeDeviceFile(path, format, listOf(n)); },
                                          kFinishedBeforeKill);
    ASSERT_EQ(finished, kFinishedBeforeKill);

    QVector<DeviceFileEntry> read;
    const QString error = readDeviceFile(path, format, [&](const DeviceFileEntry &e) {
        read << e;
        return QString();
    });
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(read.size() == finished || read.size() == finished + 1) << read.size();
    for (int i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, QString("Касса %1").arg(i + 1));
        EXPECT_EQ(read[i].settings, settings);
    }

    ASSERT_TRUE(writeDeviceFile(path, format, listOf(1)));
    read.clear();
    readDeviceFile(path, format, [&](const DeviceFileEntry &e) {
        read << e;
        return QString();
    });
    EXPECT_EQ(read.size(), 1);
}
