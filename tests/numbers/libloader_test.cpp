/*
 * Exercises run-time loading of shared libraries in three layers. lib_import walks a
 * colon-separated folder list and logs each attempt; DynamicLibrary, through the FakeLibrary
 * wrapper, adds method lookup, a load that happens once and an exception with the wrapper's own
 * code; and the exported ReleaseBaseInterface is called through dlsym, as a client would. Small
 * fake libraries, one folder per variant, return their variant number, so a test can tell which
 * file was really loaded. FakeLibrary is a singleton whose state outlives a test, so its test has
 * to leave it unloaded.
 */
#include "driverlog.h"
#include "idleulvarbase.h"
#include "libloader.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char FakeName[] = "libfake_dynlib.so";

// The driver log of this process goes to a folder of its own, set before the
// log is first used.
const std::string logFolder = logIntoTempFolder(4);

std::wstring wide(const std::string &text)
{
    // Widens byte by byte, which is right for ASCII paths only.
    return std::wstring(text.begin(), text.end());
}

std::string fakeFolder(int variant)
{
    return FAKES_DIR "/dynlib-" + std::to_string(variant);
}

int valueOf(void *handle)
{
    using Value = int (*)();
    const auto value = reinterpret_cast<Value>(dlsym(handle, "fake_dynlib_value"));
    // A missing entry point gives -1, which cannot be confused with the 1 or 2 returned by the
    // fakes used here.
    return value ? value() : -1;
}

TEST(LibImport, SearchListIsTriedInOrder)
{
    const std::string empty = logFolder + "/empty";
    fs::create_directories(empty);
    lib_import library;
    const DriverLog log;
    // The double colon leaves an empty entry in the middle of the list. It is tried as the root
    // folder, so three entries give three log lines: two failures and one success.
    ASSERT_TRUE(library.try_load(wide(empty + "::" + fakeFolder(2)), wide(FakeName)));
    EXPECT_EQ(library.directory(), wide(fakeFolder(2)));
    EXPECT_EQ(valueOf(library.handle()), 2);

    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    const std::string failure = "Ошибка загрузки библиотеки ";
    // rfind with position 0 tests whether the line starts with the text; what follows is the
    // loader's own message, so only a part of it is checked.
    EXPECT_EQ(lines[0].rfind(failure + empty + "/" + FakeName + ": ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("cannot open shared object file"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind(failure + "/" + FakeName + ": ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "Загружена библиотека " + fakeFolder(2) + "/" + FakeName);

    // The first folder that has it wins; a new load closes the old handle first.
    ASSERT_TRUE(library.try_load(wide(fakeFolder(1) + ":" + fakeFolder(2)), wide(FakeName)));
    EXPECT_EQ(valueOf(library.handle()), 1);
    // A failed load does not bring back the previous library: the old handle is already closed, so
    // both handle and folder come back empty.
    EXPECT_FALSE(library.try_load(wide(empty), wide(FakeName)));
    EXPECT_EQ(library.handle(), nullptr);
    EXPECT_EQ(library.directory(), L"");
}

TEST(LibImport, EmptyListAsksTheSystemsSearch)
{
    lib_import library;
    const DriverLog log;
    ASSERT_TRUE(library.try_load(L"", L"libz.so.1"));
    EXPECT_NE(dlsym(library.handle(), "zlibVersion"), nullptr);
    // With no list there is no folder to report, even though the log names the full path.
    EXPECT_EQ(library.directory(), L"");
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    // The path the system chose is logged.
    EXPECT_EQ(lines[0].rfind("Загружена библиотека /", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("/libz.so.1"), std::string::npos) << lines[0];
}

TEST(LibImport, RelativeFoldersAreNeverSearched)
{
    const fs::path previous = fs::current_path();
    // From here the relative entries "dynlib-1" and "./dynlib-2" would lead to real fakes, so the
    // load can only fail because such entries are skipped. The tilde is not expanded either.
    fs::current_path(FAKES_DIR);
    lib_import library;
    const DriverLog log;
    const bool loaded = library.try_load(L"dynlib-1:./dynlib-2:~/dynlib-1", wide(FakeName));
    // The working directory belongs to the whole process, so it is put back before anything else
    // runs.
    fs::current_path(previous);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Каталог поиска библиотек \"dynlib-1\" пропущен: путь не абсолютный",
                               "Каталог поиска библиотек \"./dynlib-2\" пропущен: путь не абсолютный",
                               "Каталог поиска библиотек \"~/dynlib-1\" пропущен: путь не абсолютный",
                           }));
}

// A wrapper as the port layers write them.
class FakeLibrary : public Nox::Utils::DynamicLibrary, public Nox::Utils::Singleton<FakeLibrary>
{
public:
    // The first name exists in no fake folder, so each successful load also shows that the second
    // name is tried.
    void load(const std::wstring &searchList) override { openLibrary(searchList, {L"libfake_missing.so", L"libfake_dynlib.so"}); }
    void unload() override { closeLibrary(); }
    void loadMethods() override
    {
        // The pointers lead into the loaded library and are valid only until it is closed;
        // unloadMethods() clears them. The absent method is asked for on demand, to provoke a
        // failed lookup after the library itself has opened.
        value = loadMethod<int (*)()>("fake_dynlib_value");
        if (needsAbsent)
            absent = loadMethod<void (*)()>("fake_dynlib_absent");
    }
    void unloadMethods() override
    {
        value = nullptr;
        absent = nullptr;
    }

    int (*value)() = nullptr;
    void (*absent)() = nullptr;
    bool needsAbsent = false;

private:
    friend class Nox::Utils::Singleton<FakeLibrary>;
    // Private, so that only the befriended Singleton can create the object. The code and text
    // given here are the ones the raised exception must carry.
    FakeLibrary() : DynamicLibrary(-5012, L"Не удалось загрузить библиотеку") {}
};

// The raised code and description, or 0 when nothing was raised.
std::pair<int, std::wstring> loading(FakeLibrary &library, const std::string &searchList)
{
    try {
        library.load(wide(searchList));
        return {0, L""};
    } catch (const Nox::Exception &e) {
        EXPECT_EQ(e.param(), 0);
        return {e.code(), e.codeDescription()};
    }
}

TEST(DynamicLibrary, WrapperLoadsOnceAndRaisesItsOwnError)
{
    FakeLibrary &library = FakeLibrary::instance();
    EXPECT_EQ(&library, &FakeLibrary::instance());
    EXPECT_FALSE(library.isLoaded());

    // The log folder is absolute but holds neither library name, so this is the plain "not found"
    // case, without a method name in the description.
    EXPECT_EQ(loading(library, logFolder), (std::pair<int, std::wstring>{-5012, L"Не удалось загрузить библиотеку"}));
    EXPECT_FALSE(library.isLoaded());

    EXPECT_EQ(loading(library, fakeFolder(1)), (std::pair<int, std::wstring>{0, L""}));
    ASSERT_TRUE(library.isLoaded());
    EXPECT_EQ(library.value(), 1);
    loading(library, fakeFolder(2));  // already loaded: nothing happens
    // Still 1 although folder 2 was offered; only an unload() in between makes the wrapper look at
    // a new list.
    EXPECT_EQ(library.value(), 1);

    library.unload();
    EXPECT_FALSE(library.isLoaded());
    EXPECT_EQ(library.value, nullptr);
    loading(library, fakeFolder(2));
    EXPECT_EQ(library.value(), 2);
    library.unload();

    // A missing entry point names itself; the wrapper stays unloaded and tries again later.
    library.needsAbsent = true;
    EXPECT_EQ(loading(library, fakeFolder(1)),
              (std::pair<int, std::wstring>{
                  -5012, L"Не удалось загрузить библиотеку (не найден метод \"fake_dynlib_absent\")"}));
    EXPECT_FALSE(library.isLoaded());
    library.needsAbsent = false;
    // Also shows that unloading an already unloaded wrapper does no harm.
    library.unload();
}

struct Counted : IdleUlvarBase
{
    // The counter lives outside the object, so it can still be read once the object is gone; it
    // must outlive it.
    explicit Counted(int &destroyed) : destroyed(destroyed) {}
    ~Counted() override { ++destroyed; }
    int &destroyed;
};

TEST(ReleaseBaseInterface, DestroysTheObjectAndClearsThePointer)
{
    // Through the library's own export.
    void *regn = dlopen(REGN_LIBRARY, RTLD_NOW);
    ASSERT_NE(regn, nullptr) << dlerror();
    using Release = void (*)(Nox::IUlvarBase **);
    const auto release = reinterpret_cast<Release>(dlsym(regn, "ReleaseBaseInterface"));
    ASSERT_NE(release, nullptr);

    int destroyed = 0;
    // Created with new and handed over: the exported function destroys it, so the test must not.
    Nox::IUlvarBase *object = new Counted(destroyed);
    const DriverLog log;
    release(&object);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(object, nullptr);
    // The pointer is null by now, and the next call passes no pointer at all. Neither may destroy
    // anything, yet both are logged, which makes three lines for three calls.
    release(&object);
    release(nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(log.lines(), (std::vector<std::string>(3, ">> ReleaseBaseInterface()")));
    // Closed last, because release points into this library.
    dlclose(regn);
}

TEST(RegnLibrary, OptionalSystemLibrariesAreNotLinked)
{
    FILE *ldd = popen("ldd " REGN_LIBRARY, "r");
    ASSERT_NE(ldd, nullptr);
    std::string output;
    char chunk[512];
    // Reads to the end before pclose, so that ldd is not cut off while still writing.
    while (std::size_t n = fread(chunk, 1, sizeof chunk, ldd))
        output.append(chunk, n);
    ASSERT_EQ(pclose(ldd), 0) << output;
    // Proves that ldd did list dependencies; on empty output the checks for absent names below
    // would pass without meaning.
    ASSERT_NE(output.find("libc.so"), std::string::npos) << output;
    for (const char *name : {"libusb", "libudev", "libbluetooth"})
        EXPECT_EQ(output.find(name), std::string::npos) << name << " in\n" << output;
}

}  // namespace
