// A program without Qt and without a display, as a C or Java caller of the
// driver may be: the dialog refuses with its code instead of ending the process.
#include "fakeadapter.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <cstdlib>

namespace {

using Entry = int (*)(const wchar_t *, Nox::UnifiedDriver::AbstractUnifiedDriver *);

TEST(NoWindowSystem, WithoutADisplayTheDialogIsRefused)
{
    for (const char *variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        ::unsetenv(variable);
    void *library = dlopen(FORMDECK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto show = reinterpret_cast<Entry>(dlsym(library, "ShowUDrvProperties"));
    ASSERT_NE(show, nullptr);
    FakeAdapter adapter;
    adapter.pages[L""] = "<?xml version=\"1.0\"?><ULVAR_GUI version=\"1.0\"><Form Caption=\"x\"/></ULVAR_GUI>";
    EXPECT_EQ(show(nullptr, &adapter), -23);
}

}  // namespace
