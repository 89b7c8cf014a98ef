#include "consoleresources.h"

#include <QtGlobal>

// Outside any namespace, as the resource initialiser must be.
static void loadConsoleQrc()
{
    Q_INIT_RESOURCE(console);
}

void ConsoleResources::load()
{
    static const bool loaded = (loadConsoleQrc(), true);
    Q_UNUSED(loaded);
}
