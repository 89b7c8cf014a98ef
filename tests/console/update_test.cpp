// The program update: only a package with a valid detached signature reaches
// the installer, then the program starts itself again.
#include "mainconsolefixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "qfixedpaths.h"
#include "scriptedpeer.h"
#include "xupdatesignature.h"

namespace {

// A file that cannot be opened reads as empty, so callers that must tell a missing file from an
// empty one use QFile::exists().
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT macros need a function that returns void, and they leave only this helper: the
// calling test goes on after a failure here.
void writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    file.close();
    if (executable)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void openssl(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("openssl"), arguments);
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

// Two key pairs made by openssl: the trusted one and a stranger's.
struct Keys {
    // Makes two private P-256 keys but exports the public half of the trusted one alone, since
    // nothing is ever checked against the stranger's key. The folder must exist already.
    explicit Keys(const QString &folder)
        : trusted(folder + "/trusted.pem")
        , trustedPublic(folder + "/trusted.pub")
        , stranger(folder + "/stranger.pem")
    {
        for (const QString &key : {trusted, stranger})
            openssl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", key});
        openssl({"pkey", "-in", trusted, "-pubout", "-out", trustedPublic});
    }
    // Writes a detached signature of the file's SHA-256 digest. It covers the content at this
    // moment, so any later change to the file makes it invalid.
    static void sign(const QString &key, const QString &file, const QString &signature)
    {
        openssl({"dgst", "-sha256", "-sign", key, "-out", signature, file});
    }
    QString trusted, trustedPublic, stranger;
};

// What publish() leaves beside the package: `none` means no signature file at all, `empty` a file
// of zero bytes, and `tampered` a good signature whose package was changed afterwards.
enum class Signature { trusted, none, stranger, tampered, empty };

} // namespace

TEST(UpdateSignature, OnlyTheTrustedKeysSignatureOfTheWholeFilePasses)
{
    QTemporaryDir dir;
    Keys keys(dir.path());
    const QString package = dir.filePath("p.deb");
    writeFile(package, QByteArray(200000, 'p'));
    Keys::sign(keys.trusted, package, dir.filePath("good.sig"));
    Keys::sign(keys.stranger, package, dir.filePath("stranger.sig"));
    const QByteArray good = readFile(dir.filePath("good.sig"));
    QByteArray flipped = good;
    // XOR with 1 flips the lowest bit of the middle byte and keeps the length, so the signature
    // differs from the good one in a single bit.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 1);
    writeFile(dir.filePath("garbage.pem"), "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n");

    // Each refused row departs from the first in one respect, either the signature or the key
    // file. The last row passes the package itself as the key file, so a file with no key text in
    // it has to be refused.
    const struct {
        const char *what;
        QByteArray signature;
        QString key;
        bool valid;
    } cases[] = {
        {"trusted signature", good, keys.trustedPublic, true},
        {"a stranger's signature", readFile(dir.filePath("stranger.sig")), keys.trustedPublic, false},
        {"one bit changed", flipped, keys.trustedPublic, false},
        {"no signature", QByteArray(), keys.trustedPublic, false},
        {"no key file", good, dir.filePath("missing.pem"), false},
        {"no key in the key file", good, dir.filePath("garbage.pem"), false},
        {"private key file is no trusted public key", good, package, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        EXPECT_EQ(XUpdateSignature::verify(package, c.signature, c.key, &why), c.valid) << why.toStdString();
        // The reason is empty exactly when the signature is accepted, so a refusal has to explain
        // itself.
        EXPECT_EQ(why.isEmpty(), c.valid);
    }
    // The last byte counts.
    writeFile(package, QByteArray(199999, 'p') + 'q');
    // The file is still 200000 bytes long and differs only at its end, so a check that stops early
    // would pass it. The reason may be left out by passing null.
    EXPECT_FALSE(XUpdateSignature::verify(package, good, keys.trustedPublic, nullptr));
}

class UpdateTest : public MainWindowTest
{
protected:
    // Members are built in the order they are declared, so `dir` has to stay ahead of `keys` and
    // `peer`. The comma expressions create the folder and the script file just before the member
    // that needs them is constructed.
    UpdateTest()
        : keys((QDir().mkpath(dir.filePath("files")), dir.path()))
        , peer((writeFile(dir.filePath("script.json"), "{}"), QStringLiteral(FAKE_HTTPSERVER_SCRIPT)),
               {dir.filePath("script.json"), dir.filePath("log"), dir.filePath("files")})
    {
    }

    void SetUp() override
    {
        const QString appDir = QCoreApplication::applicationDirPath();
        writeFile(QFixedPaths::updateKeyFile(appDir), readFile(keys.trustedPublic));
        // The installer and the program's new start only record their arguments.
        writeFile(dir.filePath("bin/pkexec"),
                  QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1'\n")
                      .arg(dir.filePath("pkexec.args"))
                      .toUtf8(),
                  true);
        // This script puts its arguments on one line, while the one for pkexec writes one per
        // line, which keeps the boundaries between arguments visible.
        writeFile(dir.filePath("self"),
                  QStringLiteral("#!/bin/sh\necho \"$*\" > '%1'\n").arg(dir.filePath("self.args")).toUtf8(), true);
        path_ = qgetenv("PATH");
        // The test's folder comes first, so its pkexec is found before the system's. The old path
        // stays behind it, because openssl is still looked up there.
        qputenv("PATH", dir.filePath("bin").toUtf8() + ':' + path_);
        WindowSettings s;
        s.host = QString();
        writeSettings(s);
        updateFolder = QFixedPaths::updateFolder(appDir);
    }
    void TearDown() override { qputenv("PATH", path_); }

    // Publishes a package under `name` with the signature asked for.
    QString publish(const QString &name, const QByteArray &content, Signature signature)
    {
        // On disk the name is taken literally: "..%2F" is part of a file name here and leads to no
        // parent folder.
        const QString file = dir.filePath("files/" + name);
        writeFile(file, content);
        const QString sig = file + ".sig";
        if (signature == Signature::trusted || signature == Signature::tampered)
            Keys::sign(keys.trusted, file, sig);
        if (signature == Signature::stranger)
            Keys::sign(keys.stranger, file, sig);
        if (signature == Signature::empty)
            writeFile(sig, QByteArray());
        // This must come after the signing, so that the signature belongs to the shorter content.
        if (signature == Signature::tampered)
            writeFile(file, content + "evil");
        return peer.base() + "/" + name;
    }

    // Looks for the request in the server's log, which grows over the whole test; each package
    // therefore needs a name of its own.
    bool signatureAsked(const QString &name) const
    {
        return readFile(dir.filePath("log")).contains(("/" + name + ".sig").toUtf8());
    }

    QTemporaryDir dir;
    Keys keys;
    ScriptedPeer peer;
    QByteArray path_;
    QString updateFolder;
};

TEST_F(UpdateTest, AVerifiedPackageIsInstalledAndTheProgramStartsAgain)
{
    auto window = openWindow();
    window->setSelfProgram(dir.filePath("self"));
    const QByteArray content(100000, 'd');
    // The address's own file name picks nothing: the package has a fixed name.
    window->slotShowMessageNewVersion(publish("..%2F..%2Fevil.deb", content, Signature::trusted), "Версия 6", true);
    // The restart is the last step, so once its file exists the installer's arguments can be read
    // as well.
    ASSERT_TRUE(waitWithEvents([&] { return QFile::exists(dir.filePath("self.args")); }));

    const QString package = updateFolder + "/update.deb";
    // Exactly three arguments are expected, with the package path as a single one.
    EXPECT_EQ(readFile(dir.filePath("pkexec.args")), ("dpkg\n-i\n" + package + "\n").toUtf8());
    EXPECT_EQ(readFile(package), content) << "the file checked is the file installed";
    // The mask covers the owner, user, group and other bits, so the comparison also demands that
    // group and others have no access to the folder.
    EXPECT_EQ(QFile::permissions(updateFolder) & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                              | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    EXPECT_EQ(readFile(dir.filePath("self.args")), "isUpdate\n");
    EXPECT_TRUE(window->engine()->isFinished()) << "the window closed for the new instance";
}

TEST_F(UpdateTest, AnUnsignedOrTamperedPackageIsDeletedAndNeverInstalled)
{
    const struct {
        const char *what;
        Signature signature;
    } cases[] = {
        {"no signature", Signature::none},
        {"empty signature", Signature::empty},
        {"a stranger's signature", Signature::stranger},
        {"changed after signing", Signature::tampered},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto window = openWindow();
        window->setSelfProgram(dir.filePath("self"));
        // A new name for each case keeps signatureAsked() from matching a request of an earlier
        // one.
        const QString name = QStringLiteral("pkg-%1.deb").arg(++n);
        window->slotShowMessageNewVersion(publish(name, "package", c.signature), QString(), true);
        // The signature is asked for once the package is complete; then the
        // package goes.
        ASSERT_TRUE(waitWithEvents([&] {
            // The package is also absent before the download begins, so its absence counts only
            // together with the request for the signature.
            return signatureAsked(name) && !QFile::exists(updateFolder + "/update.deb")
                   && !QFile::exists(updateFolder + "/update.deb.sig.part");
        }));
        // Whatever the downloader still had in hand ends within this bound.
        EXPECT_TRUE(waitWithEvents([&] { return QDir(updateFolder).entryList(QDir::Files).isEmpty(); }, 20000))
            << QDir(updateFolder).entryList(QDir::Files).join(' ').toStdString();
        // The folder is shared by all four cases, so a file written late by an earlier case would
        // show up here too.
        EXPECT_FALSE(QFile::exists(dir.filePath("pkexec.args")));
        EXPECT_FALSE(QFile::exists(dir.filePath("self.args")));
        EXPECT_FALSE(window->engine()->isFinished()) << "the program runs on";
    }
}

TEST_F(UpdateTest, TheQuestionDecidesAndNoticesDuringItOrWithoutAddressAreIgnored)
{
    auto window = openWindow();
    window->setSelfProgram(dir.filePath("self"));
    const QString url = publish("asked.deb", "package", Signature::trusted);

    window->slotShowMessageNewVersion(QString(), "no address", false);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The question is open: a second notice returns at once, then "No".
    QStringList questions;
    // The notice below does not return while its question is open. The timer fires inside the
    // box's own event loop and answers from there; a tick that finds no box simply waits for the
    // next.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Each box seen adds an entry, so the single entry expected below shows that the second
        // notice opened no question of its own.
        questions << box->windowTitle() + "|" + box->text();
        window->slotShowMessageNewVersion(url, "second", false);
        box->button(QMessageBox::No)->click();
    });
    watch.start(10);
    window->slotShowMessageNewVersion(url, "Версия 6", false);
    watch.stop();
    EXPECT_EQ(questions, QStringList{"Новая версия программы|<b>Вышла новая версия программы.</b> Обновить сейчас?"
                                     "<br /> <i>Версия 6</>"});
    EXPECT_FALSE(QFile::exists(dir.filePath("log"))) << "nothing was downloaded";
}
