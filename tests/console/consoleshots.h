#pragma once

#include "windowshots.h"

using ConsoleShot = WindowShot;

// Every console window's screenshots; a window adds its rows in consoleshots.cpp.
const std::vector<ConsoleShot> &consoleShots();
