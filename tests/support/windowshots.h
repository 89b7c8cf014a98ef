#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// One screenshot of a window: the file name (without ".png") and how to build
// the window in the state to be shown. Runs under a relocated root.
struct WindowShot {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
};

// Main of a screenshot program: "<program> <folder>" renders every shot to
// <folder>/<name>.png; "<program> --check <folder>" reads the pictures back and
// fails unless each has its window's size and more than one colour.
// The shots are listed once the application exists.
int windowShotsMain(int argc, char **argv, const char *program,
                    const std::function<std::vector<WindowShot>()> &listShots);
