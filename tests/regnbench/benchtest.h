#pragma once

// Shared by the bench tests: the fake driver libraries beside the test program.

#include "fakeregncontrol.h"

#include <QString>

// The control of the fake library `name` ("regn" or "quillet") that sits in
// the test program's folder, reset.
FakeRegnControl *fakeControl(const char *name);
// Path of a library file beside the test program.
QString benchLibraryPath(const char *name);
