#pragma once

// Environment every test program sets before its application object exists:
// no display, and no register search that could leave this machine.
void prepareTestEnvironment();
