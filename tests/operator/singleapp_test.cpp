#include <gtest/gtest.h>

#include <QProcess>
#include <QUuid>

#include <csignal>

#include "temproot.h"

namespace {

QString probe() { return builtBinaryDir() + "/../tests/operator/singleapp_probe"; }

QString freshKey() { return "pellora-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Runs a later instance to completion and returns its output lines.
QStringList runSecond(const QString &key, const QStringList &messages)
{
    QProcess p;
    p.start(probe(), QStringList{key} + messages);
    EXPECT_TRUE(p.waitForFinished(10000));
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

class FirstInstance
{
public:
    explicit FirstInstance(const QString &key)
    {
        process_.start(probe(), {key});
        process_.waitForReadyRead(10000);
        role_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~FirstInstance()
    {
        process_.kill();
        process_.waitForFinished();
    }
    QString role() const { return role_; }
    // The next received batch, or empty when none came within the bound.
    QString nextBatch()
    {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(5000))
                return QString();
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    void killHard() { ::kill(process_.processId(), SIGKILL), process_.waitForFinished(); }

private:
    QProcess process_;
    QString role_;
};

} // namespace

TEST(SingleInstance, SecondInstanceReachesTheFirst)
{
    const QString key = freshKey();
    FirstInstance first(key);
    ASSERT_EQ(first.role(), "first");

    EXPECT_EQ(runSecond(key, {"SHOW_MAIN_WINDOW"}), (QStringList{"second", "sent 1"}));
    EXPECT_EQ(first.nextBatch(), "got:SHOW_MAIN_WINDOW");

    // Several messages queued between two polls arrive together, in order;
    // a 127-byte message passes whole, longer or empty ones are refused.
    const QString longest(127, 'x');
    EXPECT_EQ(runSecond(key, {"один", "two", longest, QString(128, 'y'), ""}),
              (QStringList{"second", "sent 1", "sent 1", "sent 1", "sent 0", "sent 0"}));
    EXPECT_EQ(first.nextBatch(), "got:один|two|" + longest);
}

TEST(SingleInstance, FullQueueRefusesInsteadOfOverrunning)
{
    const QString key = freshKey();
    FirstInstance first(key);
    ASSERT_EQ(first.role(), "first");
    // 5000 bytes hold 39 records of 128 bytes plus the end mark; the rest is refused.
    QStringList messages;
    for (int i = 0; i < 45; ++i)
        messages << QString(127, QChar('a' + i % 26));
    const QStringList out = runSecond(key, messages);
    ASSERT_EQ(out.size(), 46);
    EXPECT_EQ(out.count("sent 1"), 39);
    EXPECT_EQ(out.mid(40).count("sent 0"), 6);
    const QString batch = first.nextBatch();
    EXPECT_EQ(batch.count('|'), 38);
}

TEST(SingleInstance, KilledFirstInstanceDoesNotLockOutTheNext)
{
    const QString key = freshKey();
    {
        FirstInstance crashed(key);
        ASSERT_EQ(crashed.role(), "first");
        crashed.killHard();
    }
    FirstInstance next(key);
    EXPECT_EQ(next.role(), "first");
    EXPECT_EQ(runSecond(key, {"SHOW_MAIN_WINDOW"}), (QStringList{"second", "sent 1"}));
}
