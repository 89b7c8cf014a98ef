// ShowProperties through the stand-in of the dialog library. The library
// loads once per process and stays: each test unloads it again, so the next
// one starts as in a process of its own.
#include "driverlog.h"
#include "formdecklib.h"
#include "objecttest.h"
#include "scripteddriver.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include <libgen.h>
#include <unistd.h>

using Nox::Regn::Regn;

namespace {

const std::string logFolder = logIntoTempFolder(3);
constexpr int kScripted = 27;
const std::string standIn = FAKE_FORMDECK_DIR;
const std::string standInWithoutEntry = FAKE_FORMDECK_NOENTRY_DIR;
const wchar_t loadFailure[] = L"Не удалось загрузить библиотеку libformdeck.so";

std::wstring wide(const std::string &text)
{
    return std::wstring(text.begin(), text.end());
}

class DialogLoad : public ::testing::Test
{
protected:
    DialogLoad() : model(script, kScripted) {}
    void SetUp() override { ASSERT_NE(::getcwd(folder, sizeof folder), nullptr); }
    void TearDown() override
    {
        Nox::FormdeckLib::instance().unload();
        ASSERT_EQ(::chdir(folder), 0);
    }
    void configureWith(const std::string &searchDir)
    {
        regn.put_DeviceSingleSetting(L"Model", kScripted);
        regn.put_DeviceSingleSetting(L"SearchDir", wide(searchDir).c_str());
        ASSERT_EQ(regn.ApplySingleSettings(), 0);
    }
    int enabled()
    {
        int value = -1;
        regn.get_DeviceEnabled(&value);
        return value;
    }
    // The stand-in runs these adapter calls and returns `returned`.
    void scriptDialog(const std::string &calls)
    {
        writeFile(scriptPath, calls);
        writeFile(resultsPath, "");
        ::setenv("FORMDECK_SCRIPT", scriptPath.c_str(), 1);
        ::setenv("FORMDECK_RESULTS", resultsPath.c_str(), 1);
    }

    char folder[PATH_MAX] = {};  // the working folder, which a test may change
    Script script;
    ScriptedModel model;
    Regn regn;
    TempFolder work{"regn-dialog"};
    const std::string scriptPath = work.path() + "/script";
    const std::string resultsPath = work.path() + "/results";
};

}  // namespace

// A relative entry would find the stand-in from the working folder, but only
// absolute folders are searched.
TEST_F(DialogLoad, NoFolderWithTheLibraryLeavesTheDeviceAsItWas)
{
    std::string parent = standIn;
    ASSERT_EQ(::chdir(::dirname(&parent[0])), 0);
    const std::string relative = standIn.substr(standIn.rfind('/') + 1);
    configureWith(relative + ":" + work.path());
    ASSERT_EQ(regn.put_DeviceEnabled(1), 0);
    DriverLog log;
    EXPECT_EQ(regn.ShowProperties(), -1);
    const Outcome o = outcomeOf(regn);
    EXPECT_EQ(o.code, -13);
    EXPECT_EQ(o.description, loadFailure);
    EXPECT_EQ(enabled(), 1);
    EXPECT_TRUE(log.contains("Каталог поиска библиотек \"" + relative + "\" пропущен: путь не абсолютный"))
        << log.text();

    // A disabled device stays disabled.
    ASSERT_EQ(regn.put_DeviceEnabled(0), 0);
    EXPECT_EQ(regn.ShowProperties(), -1);
    EXPECT_EQ(outcomeOf(regn).code, -13);
    EXPECT_EQ(enabled(), 0);
}

TEST_F(DialogLoad, LibraryWithoutTheEntryPointIsTriedAgainLater)
{
    configureWith(standInWithoutEntry);
    ASSERT_EQ(regn.put_DeviceEnabled(1), 0);
    EXPECT_EQ(regn.ShowProperties(), -1);
    const Outcome o = outcomeOf(regn);
    EXPECT_EQ(o.code, -5001);
    EXPECT_EQ(o.description, std::wstring(loadFailure) + L" (не найден метод \"ShowUDrvProperties\")");
    EXPECT_EQ(enabled(), 1);

    configureWith(standIn);
    scriptDialog("return 4\n");
    EXPECT_EQ(regn.ShowProperties(), 4);
    EXPECT_EQ(outcomeOf(regn).code, 0);
}

TEST_F(DialogLoad, LoadsFromTheFirstFolderThatHoldsItAndRunsTheAdapter)
{
    const std::string missing = work.path() + "/none";
    configureWith(missing + ":" + standIn);
    ASSERT_EQ(regn.put_DeviceEnabled(1), 0);
    scriptDialog("base\n"
                 "set-int Mode 2\n"
                 "get-int Mode\n"
                 "get-double value\n"
                 "form Other\n"
                 "status\n"
                 "return 7\n");
    DriverLog log;
    script.calls.clear();
    EXPECT_EQ(regn.ShowProperties(), 7);
    EXPECT_EQ(readFile(resultsPath), "base -> object\n"
                                     "set-int Mode 2 -> 0\n"
                                     "get-int Mode -> 0 2\n"
                                     "get-double value -> -12 0.000000\n"
                                     "form Other -> -12 \n"
                                     "status -> 15 [0] Ошибок нет\n"
                                     "return 7 -> 7\n");
    EXPECT_EQ(log.starting("Ошибка загрузки библиотеки " + missing + "/libformdeck.so").size(), 1u) << log.text();
    // The dialog ran on a disabled device, which is enabled again after it.
    EXPECT_EQ(script.calls.front(), "enable 0");
    EXPECT_EQ(enabled(), 1);

    // Once loaded, the folders no longer matter.
    configureWith(missing);
    scriptDialog("form Settings\nreturn 3\n");
    EXPECT_EQ(regn.ShowProperties(), 3);
    const std::string page = readFile(resultsPath);
    EXPECT_EQ(page.find("form Settings -> "), 0u) << page;
    EXPECT_NE(page.find("<ULVAR_GUI version=\"1.0\">"), std::string::npos);
    EXPECT_EQ(page.find("Name=\"ConnectionType\""), std::string::npos);

    // A device that cannot be enabled again fails the call with its code.
    script.failOnEnable = true;
    scriptDialog("return 5\n");
    EXPECT_EQ(regn.ShowProperties(), -1);
    EXPECT_EQ(outcomeOf(regn).code, -3);
    EXPECT_EQ(enabled(), 0);
}

// A cancelled dialog applied nothing: an object without settings stays so.
TEST_F(DialogLoad, TheDialogDoesNotConfigureTheObject)
{
    // Settings of one object say where the library is; it serves all of them.
    configureWith(standIn);
    scriptDialog("return 0\n");
    ASSERT_EQ(regn.ShowProperties(), 0);

    Regn other;
    EXPECT_EQ(other.ShowProperties(), 0);
    EXPECT_EQ(other.put_DeviceEnabled(1), -1);
    EXPECT_EQ(outcomeOf(other).description, L"Драйвер не настроен");
}
