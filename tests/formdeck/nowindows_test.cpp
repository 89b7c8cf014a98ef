// A program without Qt, as a C or Java caller of the driver may be: without a
// display the dialog refuses with its code instead of ending the process;
// with one it brings its own application.
#include "fakeadapter.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <cstdlib>

namespace {

using Entry = int (*)(const wchar_t *, Nox::UnifiedDriver::AbstractUnifiedDriver *);

Entry entryPoint()
{
    static void *library = dlopen(FORMDECK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<Entry>(dlsym(library, "ShowUDrvProperties")) : nullptr;
}

// A page that accepts itself as it opens, so that no one has to answer it.
const char selfAccepting[] = "<?xml version=\"1.0\"?><ULVAR_GUI version=\"1.0\"><Form Caption=\"x\" "
                             "OnCreate=\"OnCreate\"/><SideControls/><Actions><Action Name=\"Ok\" "
                             "Type=\"CloseAccept\"/><List Name=\"OnCreate\">Ok</List></Actions></ULVAR_GUI>";

TEST(NoWindowSystem, WithoutADisplayTheDialogIsRefusedAndWithOneItRuns)
{
    ASSERT_NE(entryPoint(), nullptr) << dlerror();
    FakeAdapter adapter;
    adapter.pages[L""] = selfAccepting;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    for (const char *variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        ::unsetenv(variable);
    EXPECT_EQ(entryPoint()(nullptr, &adapter), -23);

    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EXPECT_EQ(entryPoint()(nullptr, &adapter), 1);
    EXPECT_EQ(entryPoint()(nullptr, &adapter), 1) << "a second dialog gets an application again";
    if (!platform.isEmpty())
        ::setenv("QT_QPA_PLATFORM", platform.constData(), 1);
}

}  // namespace
