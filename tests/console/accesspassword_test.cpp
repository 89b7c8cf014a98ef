/*
 * Checks how an operator password is protected, compared and upgraded in the stored settings. The
 * first two tests work on strings alone; the last two go through checkAccess, which takes the
 * settings object and may write the protected form back to the ini file. Those two create a
 * TempRoot before the settings object and judge the result by what the settings file then holds.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include "accesspassword.h"
#include "osettings.h"
#include "qfixedpaths.h"
#include "temproot.h"

namespace {

TEST(AccessPassword, ProtectedFormNamesSchemeRoundsAndRandomSalt)
{
    const QString first = QPasswordDigestor::protect(QStringLiteral("1234"));
    const QString second = QPasswordDigestor::protect(QStringLiteral("1234"));
    const QStringList parts = first.split('$');
    // Four fields joined by '$': scheme, round count, salt and digest. The last two are Base64,
    // whose alphabet has no '$', so the split is unambiguous.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], "pbkdf2-sha256");
    EXPECT_GE(parts[1].toInt(), 100000);
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), 32);
    EXPECT_FALSE(first.contains("1234"));
    EXPECT_NE(first, second) << "each protection draws its own salt";
    EXPECT_TRUE(QPasswordDigestor::isProtected(first));
}

TEST(AccessPassword, GrantsAndRefusesForProtectedAndPlainStoredValues)
{
    const QString secret = QStringLiteral("Пароль 7");
    // Protected once and shared by the cases, so right and wrong entries are judged against the
    // same salt.
    const QString protectedForm = QPasswordDigestor::protect(secret);
    // A value shaped like ours but not usable is a plain password, so it
    // grants only to itself and never runs a stored round count unchecked.
    const QString tooManyRounds = QStringLiteral("pbkdf2-sha256$2000000000$AAAAAAAAAAAAAAAAAAAAAA==$") + QString(44, 'A');
    // The wrong entry differs from the secret in the case of its first letter alone. Typing the
    // stored form itself must fail too, or whoever reads the settings file could get in without
    // knowing the password.
    const struct {
        const char *what;
        QString stored;
        QString entered;
        bool granted;
    } cases[] = {
        {"protected, right", protectedForm, secret, true},
        {"protected, wrong", protectedForm, QStringLiteral("пароль 7"), false},
        {"protected, empty entered", protectedForm, QString(), false},
        {"protected, stored form typed", protectedForm, protectedForm, false},
        {"plain, right", QStringLiteral("4321"), QStringLiteral("4321"), true},
        {"plain, wrong", QStringLiteral("4321"), QStringLiteral("43210"), false},
        {"plain, prefix", QStringLiteral("4321"), QStringLiteral("432"), false},
        {"malformed protected, itself", QStringLiteral("pbkdf2-sha256$x$y$z"), QStringLiteral("pbkdf2-sha256$x$y$z"), true},
        {"huge rounds, other text", tooManyRounds, QStringLiteral("1"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QPasswordDigestor::grants(c.stored, c.entered), c.granted) << c.what;
    EXPECT_FALSE(QPasswordDigestor::isProtected(tooManyRounds));
}

// Reads the password through a separate QSettings object, so the test sees what was stored and not
// the copy held by the OSettings object.
QString storedPassword()
{
    QSettings ini(QFixedPaths::operatorSettingsPath(QCoreApplication::applicationDirPath()), QSettings::IniFormat);
    return ini.value("Connect/pswd").toString();
}

TEST(AccessPassword, GrantedPlainPasswordIsRewrittenProtected)
{
    const TempRoot root;
    OSettings settings;
    settings.pswd = QStringLiteral("2468");
    settings.writeSettings();

    // The refusal comes first, while the stored value is still plain, to show that a failed
    // attempt does not trigger the upgrade.
    EXPECT_FALSE(QPasswordDigestor::checkAccess(settings, QStringLiteral("1357")));
    EXPECT_EQ(storedPassword(), "2468") << "a refused attempt changes nothing";

    EXPECT_TRUE(QPasswordDigestor::checkAccess(settings, QStringLiteral("2468")));
    const QString stored = storedPassword();
    EXPECT_TRUE(QPasswordDigestor::isProtected(stored));
    // The object in memory must follow the file; otherwise a later writeSettings() would put the
    // plain password back.
    EXPECT_EQ(settings.pswd, stored);
    EXPECT_TRUE(QPasswordDigestor::checkAccess(settings, QStringLiteral("2468")));
    EXPECT_EQ(storedPassword(), stored) << "a protected value is not rewritten";
}

TEST(AccessPassword, EmptyStoredPasswordLetsEveryoneIn)
{
    const TempRoot root;
    OSettings settings;
    settings.pswd.clear();
    EXPECT_TRUE(QPasswordDigestor::checkAccess(settings, QString()));
    EXPECT_TRUE(QPasswordDigestor::checkAccess(settings, QStringLiteral("anything")));
    // No password means nothing to upgrade, so granting access must not even create the settings
    // file.
    EXPECT_FALSE(QFile::exists(settings.fileName())) << "nothing is written";
}

} // namespace
