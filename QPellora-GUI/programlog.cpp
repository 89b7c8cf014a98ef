/*
 * Prepares the process locale, then formats log lines and passes finished ones to standard output,
 * the QLogger or both.
 */
#include "programlog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QMutex>
#include <QTextCodec>

#include <clocale>
#include <cstdio>

#include "qlogger.h"

QTextCodec *ProgramLog::initLocale()
{
    std::setlocale(LC_ALL, "");
    // Has to follow the LC_ALL call, which sets the numeric category too and would bring back a
    // decimal comma.
    std::setlocale(LC_NUMERIC, "POSIX");
    const QString lang = qEnvironmentVariable("LANG");
    if (!lang.isEmpty())
        QLocale::setDefault(QLocale(lang));
    return QTextCodec::codecForLocale();
}

QString ProgramLog::line(const QString &text)
{
    QString result = QCoreApplication::applicationName();
    if (!result.isEmpty())
        result += QLatin1Char('|');
    return QStringLiteral("[%1]: ").arg(QDateTime::currentDateTime().toString(
               QStringLiteral("yyyyMMdd hh:mm:ss.zzz")))
           + result + text;
}

void ProgramLog::write(QLogger &log, const QString &line, bool toStdout, bool toLog)
{
    if (toStdout) {
        static QMutex stdoutLock;
        // Keeps text, newline and flush together, so lines from two threads cannot mix.
        QMutexLocker locker(&stdoutLock);
        std::fputs(line.toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    if (toLog)
        log.write(line);
}
