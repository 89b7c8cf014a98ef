#include "consoleshots.h"

const std::vector<ConsoleShot> &consoleShots()
{
    static const std::vector<ConsoleShot> shots = {
    };
    return shots;
}
