/*
 * Registers the regnbench resources so that their ":/" paths can be opened.
 */
#include "regnbenchresources.h"

#include <QtGlobal>

void initRegnBenchResources()
{
    Q_INIT_RESOURCE(regnbench);
}
