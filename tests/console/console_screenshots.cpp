// Renders every console window to <folder>/<name>.png; with --check, reads the
// pictures back and checks them (see windowshots.h).
#include "consoleshots.h"

int main(int argc, char **argv)
{
    return windowShotsMain(argc, argv, "console_screenshots", consoleShots);
}
