#pragma once
// Qt's own texts (the standard buttons: OK, Cancel, Save, Yes, No, Retry,
// Restore Defaults) in the system language, for every program with windows.

#include <QString>

class QTranslator;

namespace QtTranslation {

// Loads "qt_" and the system locale's name (qt_ru_RU, which also finds
// qt_ru) from Qt's translations folder, else from `fallbackFolder`, and
// installs it into the application object, which must exist. One translator
// for the process, kept until it ends; a second call loads it again and
// leaves it installed once. Returns the installed translator, or null when no
// translation was found.
QTranslator *installForSystemLocale(const QString &fallbackFolder);

} // namespace QtTranslation
