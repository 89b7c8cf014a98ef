/*
 * Drives the register library through its C entry points for the dialog tests. SetUp creates a
 * driver and applies the emulated register's settings, the getters read its state back as text or
 * a code, and TearDown releases it.
 */
#include "regnlibrary.h"

#include <dlfcn.h>

#include <vector>

namespace {

using Regn = Nox::Regn::IRegn;

// Loaded once for the process, as a program keeps it.
void *library()
{
    static void *handle = dlopen(REGN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

template <class Function>
Function entry(const char *name)
{
    return library() ? reinterpret_cast<Function>(dlsym(library(), name)) : nullptr;
}

// Asks twice: the first call, without a buffer, returns the size including the terminator, and the
// second fills a buffer of that size. A zero or negative answer becomes an empty string.
QString textOf(const std::function<int(wchar_t *, int)> &getter)
{
    const int size = getter(nullptr, 0);
    if (size <= 0)
        return QString();
    std::vector<wchar_t> buffer(size_t(size), L'\0');
    getter(buffer.data(), size);
    return QString::fromWCharArray(buffer.data());
}

}  // namespace

void RegnDialogTest::SetUp()
{
    ASSERT_NE(library(), nullptr) << dlerror();
    auto create = entry<Regn *(*)(int)>("CreateRegnInterface");
    ASSERT_NE(create, nullptr);
    regn = create(15);
    ASSERT_NE(regn, nullptr);
    // Single settings stay pending until ApplySingleSettings, so the folder and the connection
    // settings take effect together.
    ASSERT_EQ(regn->put_DeviceSingleSetting(L"SearchDir", QStringLiteral(FORMDECK_DIR).toStdWString().c_str()), 0);
    for (const auto &s : settings())
        ASSERT_EQ(regn->put_DeviceSingleSetting(s.first.toStdWString().c_str(), s.second.toStdWString().c_str()), 0);
    ASSERT_EQ(regn->ApplySingleSettings(), 0);
}

// The driver goes before the register it talks to.
void RegnDialogTest::TearDown()
{
    // The lookup gives null when the library did not load, and the release is then skipped.
    if (auto release = entry<void (*)(Regn **)>("ReleaseRegnInterface"))
        release(&regn);
}

QString RegnDialogTest::setting(const QString &name) const
{
    const std::wstring key = name.toStdWString();
    return textOf([&](wchar_t *b, int s) { return regn->get_DeviceSingleSetting(key.c_str(), b, s); });
}

QString RegnDialogTest::settingsText() const
{
    return textOf([&](wchar_t *b, int s) { return regn->get_DeviceSettings(b, s); });
}

int RegnDialogTest::resultCode() const
{
    int code = 0;
    regn->get_ResultCode(&code);
    return code;
}
