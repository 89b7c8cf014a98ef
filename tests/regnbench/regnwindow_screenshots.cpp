// Renders the driver bench window on each of its sections, on the tabs beyond
// a section's first and on the barcode tab's inner pages, to
// <folder>/<name>.png, with the fake libregn.so beside the program for its
// default device; with --check, reads the pictures back and checks them.
#include "benchtest.h"
#include "regnbenchresources.h"
#include "regnmainwindow.h"
#include "windowshots.h"

#include <QComboBox>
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
// Tabs beyond a section's first, each shot under its page's name: section, tab widget, tab page.
const char *const Tabs[][3] = {
    {"pbtnSectionOperations", "twOperations", "tabDiscounts"}, {"pbtnSectionOperations", "twOperations", "tabSumm"},
    {"pbtnSectionOperations", "twOperations", "tabReports"},
    {"pbtnSectionFP", "twFiscalEKLZ", "tabEKLZ"}, {"pbtnSectionFP", "twFiscalEKLZ", "tabFiscalReports"},
    {"pbtnSectionProgramming", "twProgramming", "tabPicturesInMem"},
    {"pbtnSectionProgramming", "twProgramming", "tab_3"},
    {"pbtnSectionPrint", "twPrint", "tabField"}, {"pbtnSectionPrint", "twPrint", "tabBarcodes"},
    {"pbtnSectionPrint", "twPrint", "tabPictures"},
    {"pbtnSectionExternalDevices", "twExternalDevices", "tabPinPad"},
    {"pbtnSectionExternalDevices", "twExternalDevices", "tabModem"},
    {"pbtnSectionExternalDevices", "twExternalDevices", "tabWiFi"},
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
    for (const auto &tab : Tabs)
        shots.push_back({tab[2], [&tab] {
                             auto window = std::make_unique<RegnMainWindow>();
                             window->findChild<QPushButton *>(tab[0])->click();
                             auto *tabs = window->findChild<QTabWidget *>(tab[1]);
                             tabs->setCurrentWidget(tabs->findChild<QWidget *>(tab[2]));
                             return std::unique_ptr<QWidget>(std::move(window));
                         }});
    // The barcode tab's inner pages beyond the first, each by a type of its own.
    for (const auto &[page, type] : {std::pair<const char *, int>{"pageQR", 4}, {"pagePDF", 5}})
        shots.push_back({page, [type = type] {
                             auto window = std::make_unique<RegnMainWindow>();
                             window->findChild<QPushButton *>("pbtnSectionPrint")->click();
                             window->findChild<QTabWidget *>("twPrint")->setCurrentIndex(2);
                             window->findChild<QComboBox *>("cmbBarcodeType")->setCurrentIndex(type);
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
