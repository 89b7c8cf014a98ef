#include "testenvironment.h"

#include <QByteArray>

void prepareTestEnvironment()
{
    // Windows under test never need a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The register search of the Vaviza-M plug-in never leaves this machine
    // in tests, whatever a test or the programs it starts forget to set.
    if (!qEnvironmentVariableIsSet("VAVIZA_SEARCH_PORTS"))
        qputenv("VAVIZA_SEARCH_PORTS", "/nonexistent/ttyS0");
    if (!qEnvironmentVariableIsSet("VAVIZA_SEARCH_ADDRESS"))
        qputenv("VAVIZA_SEARCH_ADDRESS", "127.0.0.254");
    // Nor does the driver-library plug-in's search of serial devices.
    if (!qEnvironmentVariableIsSet("OVRA_SEARCH_PORTS"))
        qputenv("OVRA_SEARCH_PORTS", "nonexistent-tty");
}
