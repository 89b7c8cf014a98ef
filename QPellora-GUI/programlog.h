#pragma once
// What the two programs' message handlers and start-ups have in common: the
// process locale, the log line's time stamp and program name, and where a
// finished line goes. Each program keeps its own line format (level words,
// what it drops) in its own main.

#include <QString>

class QLogger;
class QTextCodec;

namespace ProgramLog {

// All categories from the environment, numbers always with a point, the
// Qt locale from LANG; returns the codec Qt chose for the locale.
QTextCodec *initLocale();

// "[yyyyMMdd hh:mm:ss.zzz]: " + application name + "|" + text (no "|"
// when the name is empty), with the local time of the call.
QString line(const QString &text);

// Writes a finished line: to standard output, whole even when several
// threads log at once, when `toStdout`; to the day's text log when `toLog`.
void write(QLogger &log, const QString &line, bool toStdout, bool toLog);

} // namespace ProgramLog
