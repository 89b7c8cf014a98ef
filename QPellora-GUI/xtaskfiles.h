#pragma once
// Task files written by the console windows. The engine runs the work
// folder's files in the order of their names, so the names of one process
// never repeat and keep the order in which they were made.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace XTaskFiles {

// The time stamp in every task file name.
extern const char *const stampFormat; // "yyyy-MM-dd_hh_mm_ss_zzz"

// The current local time, at least 1 ms later than the stamp handed out
// before it in this process, even within one millisecond or when the clock
// steps back.
QDateTime nextStamp();

struct TaskFile {
    QString path;         // the file written; on failure, the name it was to have
    bool written = false;
};

// Writes `data` as "<folder>/<name>-<stamp><suffix>" with the next stamp; the
// file appears whole under its final name, and a name taken by another writer
// is never replaced (the file then gets "-<n>" after the stamp).
TaskFile write(const QString &folder, const QString &name, const QString &suffix, const QByteArray &data);

// A text value for a field of a task line: `;`, CR and LF become blanks, so a
// value can never add a field or a line of its own.
QString fieldText(QString text);

// Test seam: the clock the stamps are taken from; an empty function restores
// the system clock.
void setClock(std::function<QDateTime()> clock);

} // namespace XTaskFiles
