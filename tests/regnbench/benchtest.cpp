/*
 * Loads the fake driver libraries that lie beside the test program, hands tests the reset control
 * of each, and registers a global test environment for the whole run.
 */
#include "benchtest.h"

#include "qt_utils.h"
#include "temporaryhome.h"

#include <QLibrary>
#include <gtest/gtest.h>

QString benchLibraryPath(const char *name)
{
    return appDir() + "lib" + name + ".so";
}

FakeRegnControl *fakeControl(const char *name)
{
    // Destroying a QLibrary does not unload its file, so the control returned below stays usable
    // after this local is gone.
    QLibrary library(benchLibraryPath(name));
    auto control = reinterpret_cast<FakeRegnControlFunction>(library.resolve(FAKE_REGN_CONTROL_SYMBOL));
    if (!control)
        return nullptr;
    control()->reset();
    return control();
}

namespace {

// Runs during static initialisation, before any test starts; gtest owns and deletes the
// environment.
const auto *const temporaryHome = ::testing::AddGlobalTestEnvironment(new TemporaryHome);

}  // namespace
