/*
 * Registers the compiled-in paycardbench resources with Qt, outside any namespace as
 * Q_INIT_RESOURCE requires.
 */
#include "paycardbenchresources.h"

#include <QtGlobal>

void initPaycardBenchResources()
{
    Q_INIT_RESOURCE(paycardbench);
}
