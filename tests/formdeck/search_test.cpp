// The search panel over a driver of the test's own: which ports it tries,
// what it lists, that the settings are as before afterwards, and the choice.
#include "fakeadapter.h"
#include "idleulvarbase.h"
#include "searchpanel.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <string>

namespace {

// Records what the search does to the settings. Applying leaves pending as it is, and only
// put_DeviceSettings empties it, so an empty map after the search shows that the saved settings
// were put back after the last port was set.
class SearchedDriver : public IdleUlvarBase
{
public:
    std::map<std::wstring, std::wstring> pending;
    std::wstring appliedPort;
    QStringList tried;
    std::wstring restored;

    int get_DeviceSingleSettingMapping(const wchar_t *name, wchar_t *buffer, int size) override
    {
        if (std::wcscmp(name, L"Port") == 0)
            return copy(L"BLUETOOTH:Bluetooth;TCPIP:TCP/IP;USB7:Касса USB;TTY:Файл устройства;1:COM1;2:COM2;", buffer,
                        size);
        // Of the numbered ports in the first list only 2 is reported as existing, so the search
        // has to leave out port 1.
        if (std::wcscmp(name, L"ExistedSerial") == 0)
            return copy(L"2:COM2;", buffer, size);
        return -1;
    }
    int put_DeviceSingleSetting(const wchar_t *name, const wchar_t *value) override
    {
        pending[name] = value;
        return 0;
    }
    int ApplySingleSettings() override
    {
        // The connection test looks at this applied port and not at the pending one, so a port
        // that was set but not applied would not answer.
        appliedPort = pending[L"Port"];
        tried << QString::fromStdWString(appliedPort);
        return 0;
    }
    int get_DeviceSettings(wchar_t *buffer, int size) override { return copy(L"<settings before/>", buffer, size); }
    int put_DeviceSettings(const wchar_t *text) override
    {
        restored = text;
        pending.clear();
        return 0;
    }

private:
    static int copy(const std::wstring &text, wchar_t *buffer, int size)
    {
        // Copies only when the text and its terminator fit. Either way the needed size is
        // returned, so a first call without a buffer can measure.
        if (buffer && size > int(text.size()))
            std::wcscpy(buffer, text.c_str());
        return int(text.size()) + 1;
    }
};

TEST(SearchPanel, TriesThePortsThisMachineHasListsTheAnsweringOneAndPutsTheChoiceInTheSettings)
{
    SearchedDriver driver;
    FakeAdapter adapter;
    adapter.base = &driver;
    // Only USB7 answers with 0, which counts as found. Port 2 gets -1 and must be tried but not
    // listed.
    adapter.answer = [&driver] { return driver.appliedPort == L"USB7" ? 0 : -1; };
    const Formdeck::DriverLink link(&adapter);
    Formdeck::SearchPanel panel(link, nullptr);
    panel.init();
    panel.search();

    // The comparison is exact, so it also fixes the order and shows that restoring the settings
    // applies no further port.
    EXPECT_EQ(driver.tried, QStringList({"USB7", "2"})) << "COM1 is not on this machine; no network port";
    EXPECT_EQ(panel.found(), QStringList({"USB7"}));
    EXPECT_EQ(driver.restored, L"<settings before/>");
    EXPECT_TRUE(driver.pending.empty()) << "nothing of the search stays pending";

    QSignalSpy chosen(&panel, &Formdeck::SearchPanel::chosen);
    auto *results = panel.findChild<QListWidget *>("SearchResults");
    ASSERT_NE(results, nullptr);
    // The choice button works on the selected row, so the row is set before the click.
    results->setCurrentRow(0);
    panel.findChild<QPushButton *>("ChooseFound")->click();
    EXPECT_EQ(chosen.count(), 1);
    // The search left pending empty, so this port can come only from the choice.
    EXPECT_EQ(driver.pending[L"Port"], L"USB7");
}

}  // namespace
