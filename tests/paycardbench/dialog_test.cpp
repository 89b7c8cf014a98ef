// The settings dialog through the stand-in of the dialog library. The library
// loads once per process, so the whole sequence of loading cases runs here, in
// its own test program.
#include "driverlog.h"
#include "paycardlibrary.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using PayCard = Nox::PayCard::IPayCard;

const std::string logFolder = logIntoTempFolder(4);

TEST(PaycardDialog, LoadsFromTheFirstFolderThatHoldsItAndRunsTheAdapter)
{
    TerminalFixture f;
    PayCard &card = f.card();
    TempFolder work("paycard-dialog");
    ASSERT_EQ(f.enable(), 0);

    // No folder holds the library: a relative entry is skipped, the device
    // stays enabled.
    f.setSetting(L"SearchDir", L"relative/dir:" + std::wstring(logFolder.begin(), logFolder.end()));
    EXPECT_EQ(card.ShowProperties(), -1);
    EXPECT_EQ(f.resultCode(), -13);
    EXPECT_EQ(f.resultDescription(), L"Не удалось загрузить библиотеку libformdeck.so");
    EXPECT_EQ(f.number(&PayCard::get_DeviceEnabled), 1);

    // A library without the entry point.
    const std::string noEntry = FAKE_FORMDECK_NOENTRY_DIR;
    f.setSetting(L"SearchDir", std::wstring(noEntry.begin(), noEntry.end()));
    EXPECT_EQ(card.ShowProperties(), -1);
    EXPECT_EQ(f.resultCode(), -5001);
    EXPECT_EQ(f.resultDescription(),
              L"Не удалось загрузить библиотеку libformdeck.so (не найден метод \"ShowUDrvProperties\")");
    EXPECT_EQ(f.number(&PayCard::get_DeviceEnabled), 1);

    // Two folders: the library comes from the second, the first gets one log line.
    const std::string script = work.path() + "/script", results = work.path() + "/results";
    writeFile(script, "base\n"
                      "get-int Protocol\n"
                      "set-int Protocol 12\n"
                      "set-text PointCode ТОЧКА\n"
                      "get-text PointCode\n"
                      "get-int Summ\n"
                      "set-text Track2 1\n"
                      "method ApplySingleSettings\n"
                      "method BeginAuthorization\n"
                      "form Other\n"
                      "status\n"
                      "test\n"
                      "return 7\n");
    ::setenv("FORMDECK_SCRIPT", script.c_str(), 1);
    ::setenv("FORMDECK_RESULTS", results.c_str(), 1);
    const std::string good = FAKE_FORMDECK_DIR;
    const std::string missing = work.path() + "/none";
    f.setSetting(L"SearchDir", std::wstring(missing.begin(), missing.end()) + L":" +
                                   std::wstring(good.begin(), good.end()));
    DriverLog log;
    EXPECT_EQ(card.ShowProperties(), 7);
    EXPECT_EQ(readFile(results), "base -> object\n"
                                 "get-int Protocol -> 0 0\n"
                                 "set-int Protocol 12 -> 0\n"
                                 "set-text PointCode ТОЧКА -> 0\n"
                                 "get-text PointCode -> 6 ТОЧКА\n"
                                 "get-int Summ -> -12 0\n"
                                 "set-text Track2 1 -> -12\n"
                                 "method ApplySingleSettings -> 0\n"
                                 "method BeginAuthorization -> -12\n"
                                 "form Other -> -12 \n"
                                 "status -> 15 [0] Ошибок нет\n"
                                 "test -> 0\n"
                                 "return 7 -> 7\n");
    int failedLoads = 0;
    for (const std::string &line : log.lines())
        failedLoads += line.find("Ошибка загрузки библиотеки " + missing + "/libformdeck.so") == 0;
    EXPECT_EQ(failedLoads, 1) << log.text();
    // What the dialog applied holds, and the device is enabled as before.
    EXPECT_EQ(f.number(&PayCard::get_DeviceEnabled), 1);
    wchar_t protocol[8] = {};
    card.get_DeviceSingleSetting(L"Protocol", protocol, 8);
    EXPECT_EQ(std::wstring(protocol), L"12");

    // Once loaded, the folders no longer matter.
    f.setSetting(L"SearchDir", L"");
    writeFile(script, "form Settings\nreturn 3\n");
    writeFile(results, "");
    EXPECT_EQ(card.ShowProperties(), 3);
    const std::string page = readFile(results);
    EXPECT_EQ(page.find("form Settings -> "), 0u) << page;
    EXPECT_NE(page.find("<ULVAR_GUI version=\"1.0\">"), std::string::npos);
    EXPECT_NE(page.find("Name=\"Protocol\""), std::string::npos);
}

}  // namespace
