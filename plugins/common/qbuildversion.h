#pragma once

#include <QString>

namespace QBuildVersion {

// "5.<year - 2000>.<month>.<day><suffix>" from the compiler's date text
// (__DATE__, "MMM d yyyy", runs of blanks allowed); no leading zeros.
QString fromBuildDate(const QString &dateText, const QString &suffix);

} // namespace QBuildVersion
