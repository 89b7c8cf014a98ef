#pragma once

#include "driverlink.h"

#include <QString>
#include <QVector>

namespace Formdeck {

// The register parameters as a file of our own: one line a parameter,
//   value 200=2
//   caption 121=Кассир
// the number of a value or a caption, "=", and its text to the end of the
// line. Blank lines and lines beginning with "#" are passed over.
struct ParamEntry {
    RegisterParameter parameter;
    QString text;
};

QString writeParamFile(const QVector<ParamEntry> &entries);
// False, with the line and its fault in `error`, when any line is not an
// entry: nothing of such a file is used.
bool readParamFile(const QString &text, QVector<ParamEntry> *entries, QString *error);

}  // namespace Formdeck
