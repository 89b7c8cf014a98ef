#pragma once
// Files of the work folder are read by other threads and programs while they
// are written: each appears whole under its final name or not at all.

#include <QByteArray>
#include <QString>

namespace XFiles {

// Replaces `path` with `data` through a temporary file and a rename.
bool writeWhole(const QString &path, const QByteArray &data);

// Writes `data` as a new file "<stem><suffix>", or "<stem>-<n><suffix>" when
// that name is taken, so two files made in the same millisecond never collide.
// Returns the path written, empty on failure.
QString writeNew(const QString &stem, const QString &suffix, const QByteArray &data);

} // namespace XFiles
