// The main window's program update: the question, the download of the
// package and its detached signature, the check, the install and the
// restart of the program.

#include "mainconsole.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMessageBox>
#include <QProcess>

#include "downloadmanagerHTTP.h"
#include "qfixedpaths.h"
#include "xupdatesignature.h"

namespace {

// The package keeps a fixed name in a private folder: the name in the
// address never picks where it is written.
const char *const packageName = "update.deb";
// Added both to the local file name and to the path of the package's address.
const char *const signatureSuffix = ".sig";
const char *const installer = "pkexec";
const QStringList installerArguments = {QStringLiteral("dpkg"), QStringLiteral("-i")};
// 16 * 1024 = 16384 bytes; a larger file is not read into memory at all.
const qint64 maxSignatureBytes = 16 * 1024;

QString programDir()
{
    return QCoreApplication::applicationDirPath();
}

// mkpath() also succeeds for a folder that already exists, so the owner-only rights are set again
// on each update.
bool makePrivateFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A missing, unreadable or oversized file gives an empty array, so the caller needs no separate
// error path and the decision stays with verify().
QByteArray readSignature(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxSignatureBytes)
        return QByteArray();
    return file.readAll();
}

} // namespace

// Starts the update: a silent one skips the question, otherwise only Yes goes on. The download
// then continues in slotOnDownloadComplete().
void MainConsole::slotShowMessageNewVersion(QString url, QString info, bool isSilentMode)
{
    if (url.isEmpty() || isUpdateDialogShown)
        return;
    if (isSilentMode) {
        showMessageInTray(
            QStringLiteral("Срочное обновление! Обновление будет скачано и установлено автоматически. %1").arg(info));
    } else {
        // The question box runs its own event loop, so this slot can be called again while it is
        // open; the flag makes such a call return at once.
        isUpdateDialogShown = true;
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, QStringLiteral("Новая версия программы"),
            QStringLiteral("<b>Вышла новая версия программы.</b> Обновить сейчас?<br /> <i>%1</>").arg(info),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        isUpdateDialogShown = false;
        if (answer != QMessageBox::Yes)
            return;
    }
    const QString folder = QFixedPaths::updateFolder(programDir());
    if (!makePrivateFolder(folder)) {
        qCritical() << "Update: cannot make the private folder" << folder;
        return;
    }
    // The address and both paths are set before the download starts, because the completion and
    // error slots compare against them.
    updateUrl = QUrl(url, QUrl::TolerantMode);
    updateFilePath = QStringLiteral("%1/%2").arg(folder, QLatin1String(packageName));
    updateSignaturePath = updateFilePath + QLatin1String(signatureSuffix);
    // A signature left from an earlier update must not be paired with the new package.
    QFile::remove(updateSignaturePath);
    qDebug() << "URL =" << updateUrl;
    qDebug() << "File name update =" << updateFilePath;
    downloadManager->download(updateUrl, updateFilePath, QString());
}

// Serves both downloads and tells them apart by path: the package's arrival requests the
// signature, and the signature's arrival starts the check. An empty updateFilePath means no update
// was begun.
void MainConsole::slotOnDownloadComplete(QString path)
{
    qDebug() << "Download complete" << path;
    if (updateFilePath.isEmpty())
        return;
    if (path == updateFilePath) {
        QUrl signatureUrl = updateUrl;
        // Only the path grows, so a query stays in place: "/pkg/app.deb" becomes
        // "/pkg/app.deb.sig". The path is taken encoded and set in tolerant mode, so "%20" stays
        // "%20" instead of being encoded twice.
        signatureUrl.setPath(updateUrl.path(QUrl::FullyEncoded) + QLatin1String(signatureSuffix), QUrl::TolerantMode);
        downloadManager->download(signatureUrl, updateSignaturePath, QString());
        return;
    }
    if (path == updateSignaturePath)
        verifyAndInstall(updateFilePath);
}

// Acts only on a failed signature download. After a failed package download no signature is
// requested, so the chain ends there.
void MainConsole::slotOnDownloadError(QString path)
{
    if (updateFilePath.isEmpty() || path != updateSignaturePath)
        return;
    // No signature, no install.
    qCritical() << "Update: no signature for" << updateUrl << "- the package is deleted, nothing installed";
    QFile::remove(updateFilePath);
}

void MainConsole::verifyAndInstall(const QString &package)
{
    QString why;
    const bool genuine = XUpdateSignature::verify(package, readSignature(updateSignaturePath),
                                                  QFixedPaths::updateKeyFile(programDir()), &why);
    // Removed whatever the result, so one signature file serves one check.
    QFile::remove(updateSignaturePath);
    if (!genuine) {
        qCritical().noquote() << "Update: the package" << updateUrl.toString() << "is not installed:" << why;
        QFile::remove(package);
        return;
    }
    // The file checked is the file installed: the folder is the program's own.
    QProcess install;
    // The arguments go as a list without a shell, so spaces in the package path need no quoting.
    install.start(QLatin1String(installer), installerArguments + QStringList{package});
    if (!install.waitForFinished(installerWaitMs))
        qCritical() << "Update: the installer has not ended within" << installerWaitMs << "ms";
    else
        qDebug() << "Update: installer exit code" << install.exitCode();
    // Set before close(), which delivers the close event before it returns.
    isClosingForUpdate = true;
    if (!QProcess::startDetached(selfProgram, {QStringLiteral("isUpdate")}))
        qCritical() << "Update: cannot start" << selfProgram;
    close();
}
