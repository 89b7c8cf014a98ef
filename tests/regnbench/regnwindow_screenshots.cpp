// Renders the driver bench window on each of its sections to
// <folder>/<section>.png, with the fake libregn.so beside the program for its
// default device; with --check, reads the pictures back and checks them.
#include "benchtest.h"
#include "regnbenchresources.h"
#include "regnmainwindow.h"
#include "windowshots.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

const char *const Sections[] = {
    "pbtnSectionDevices", "pbtnSectionOperations", "pbtnSectionPrint", "pbtnSectionFP",
    "pbtnSectionFN", "pbtnSectionProgramming", "pbtnSectionRegisters", "pbtnSectionQueries",
    "pbtnSectionDataReports", "pbtnSectionLowLevel", "pbtnSectionService", "pbtnSectionControl",
    "pbtnSectionSD", "pbtnSectionExternalDevices",
};

std::vector<WindowShot> sectionShots()
{
    initRegnBenchResources();
    if (FakeRegnControl *fake = fakeControl("regn")) {
        fake->setSingleSetting(L"Model", L"1");
        fake->setMapping(L"Model", L"1:ККТ;");
        fake->setSingleSetting(L"Port", L"2");
        fake->setMapping(L"Port", L"2:TCP/IP;");
        fake->setSingleSetting(L"IPAddress", L"127.0.0.1");
        fake->setSingleSetting(L"IPPort", L"5555");
        fake->setNumbers("get_CharLineLength", {48});
    }
    std::vector<WindowShot> shots;
    for (const char *section : Sections)
        shots.push_back({section, [section] {
                             auto window = std::make_unique<RegnMainWindow>();
                             window->findChild<QPushButton *>(section)->click();
                             return std::unique_ptr<QWidget>(std::move(window));
                         }});
    // The external devices page, tab by tab, with the window's start values.
    for (const char *tab : {"tabScanner", "tabPinPad", "tabModem", "tabWiFi"})
        shots.push_back({tab, [tab] {
                             auto window = std::make_unique<RegnMainWindow>();
                             window->findChild<QPushButton *>("pbtnSectionExternalDevices")->click();
                             auto *tabs = window->findChild<QTabWidget *>("twExternalDevices");
                             tabs->setCurrentWidget(tabs->findChild<QWidget *>(tab));
                             return std::unique_ptr<QWidget>(std::move(window));
                         }});
    return shots;
}

}  // namespace

int main(int argc, char **argv)
{
    // The window keeps its device file under the user's home.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    return windowShotsMain(argc, argv, "regnwindow_screenshots", sectionShots);
}
