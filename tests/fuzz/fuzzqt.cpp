/*
 * Prepares the process for a Qt fuzz target and ends it when a check fails. initQt comes first: it
 * makes the scratch folder that freshFolder works under.
 */
#include "fuzzqt.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {
namespace {

QTemporaryDir *scratch = nullptr;

// Replaces Qt's own output, so a fatal message has to be printed and aborted on here; all other
// types are dropped.
void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "qFatal: %s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

void initQt(int *argc, char ***argv, App app)
{
    // Qt reads this while the application object is built, so it is set before that; no display is
    // needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    scratch = new QTemporaryDir;
    qputenv("PELLORA_ROOT", scratch->path().toUtf8());
    qInstallMessageHandler(quiet);
    if (app == App::Gui)
        new QGuiApplication(*argc, *argv);
    else
        new QCoreApplication(*argc, *argv);
}

QString freshFolder(const QString &name)
{
    QDir dir(scratch->filePath(name));
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    return dir.absolutePath();
}

void broken(const QString &what)
{
    std::fprintf(stderr, "fuzz: %s\n", qPrintable(what));
    std::abort();
}

} // namespace fuzz
