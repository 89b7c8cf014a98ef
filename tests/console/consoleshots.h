#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// One screenshot of a console window: the file name (without ".png") and how
// to build the window in the state to be shown. Runs under a relocated root.
struct ConsoleShot {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
};

// Every console window's screenshots; a window adds its rows in consoleshots.cpp.
const std::vector<ConsoleShot> &consoleShots();
