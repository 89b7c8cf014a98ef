/*
 * Appends lines to two files named after the current day and switches both when the date changes.
 * write() and writeXML() go through append(), which takes lock_, checks the date and flushes the
 * line. The streams stay bound to the same two QFile objects, which are closed and opened under
 * new names.
 */
#include "qlogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutexLocker>

#include "qfixedpaths.h"

QLogger::QLogger(const QString &module, QObject *parent)
    : QObject(parent)
    , module_(module)
    , date_(QDate::currentDate())
    , xmlStream_(&xmlLog_)
    , logStream_(&log_)
{
    xmlStream_.setCodec("UTF-8");
    logStream_.setCodec("UTF-8");
}

void QLogger::setPath(const QString &path)
{
    QMutexLocker locker(&lock_);
    path_ = path.isEmpty()
                ? QFixedPaths::defaultLogFolder(QCoreApplication::applicationDirPath(), module_)
                : path;
    QDir().mkpath(path_);
    // Released before reopen(), which takes no lock itself because rotateLocked() calls it with
    // lock_ already held.
    locker.unlock();
    reopen();
}

void QLogger::reopen()
{
    if (log_.isOpen() || xmlLog_.isOpen())
        return;
    log_.close();
    xmlLog_.close();
    const QString day = today().toString(QStringLiteral("yyyyMMdd"));
    log_.setFileName(path_ + QStringLiteral("protocol-") + day + QStringLiteral(".log"));
    if (!log_.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    xmlLog_.setFileName(path_ + QStringLiteral("protocol-xml-") + day + QStringLiteral(".log"));
    xmlLog_.open(QIODevice::WriteOnly | QIODevice::Append);
}

QDate QLogger::today() const
{
    return QDate::currentDate();
}

void QLogger::rotateLocked()
{
    const QDate now = today();
    if (now == date_)
        return;
    // Both files must be closed before reopen(), which returns at once if either is still open.
    date_ = now;
    log_.close();
    xmlLog_.close();
    reopen();
}

void QLogger::append(QTextStream &stream, QFile &file, const QString &line)
{
    QMutexLocker locker(&lock_);
    rotateLocked();
    // A closed file would make Qt warn, and the warning would come back here.
    if (!file.isOpen())
        return;
    stream << line << '\n';
    // The stream passes its buffer to the file and the file passes it to the system, so a written
    // line survives a crash of the program.
    stream.flush();
    file.flush();
}

void QLogger::write(const QString &line)
{
    append(logStream_, log_, line);
}

void QLogger::writeXML(const QString &line)
{
    append(xmlStream_, xmlLog_, line);
}

void QLogger::rotateLogs()
{
    QMutexLocker locker(&lock_);
    rotateLocked();
}
