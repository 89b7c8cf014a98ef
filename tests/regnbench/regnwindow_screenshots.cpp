// Renders the driver bench window on each of its sections, and the printing
// page on each tab and barcode page, to <folder>/<name>.png, with the fake
// libregn.so beside the program for its default device; with --check, reads
// the pictures back and checks them.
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

// The printing page on each tab, the barcode tab on each inner page by a type
// of that page (-1: the start type).
struct PrintShot
{
    const char *name;
    const char *tab;
    int barcodeType;
};
const PrintShot PrintShots[] = {
    {"pbtnSectionPrint_tabText", "tabText", -1},         {"pbtnSectionPrint_tabField", "tabField", -1},
    {"pbtnSectionPrint_tabBarcodes", "tabBarcodes", -1}, {"pbtnSectionPrint_pageQR", "tabBarcodes", 4},
    {"pbtnSectionPrint_pagePDF", "tabBarcodes", 5},      {"pbtnSectionPrint_tabPictures", "tabPictures", -1},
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
    for (const PrintShot &shot : PrintShots)
        shots.push_back({shot.name, [shot] {
                             auto window = std::make_unique<RegnMainWindow>();
                             window->findChild<QPushButton *>("pbtnSectionPrint")->click();
                             auto *tabs = window->findChild<QTabWidget *>("twPrint");
                             tabs->setCurrentWidget(tabs->findChild<QWidget *>(shot.tab));
                             if (shot.barcodeType >= 0)
                                 window->findChild<QComboBox *>("cmbBarcodeType")->setCurrentIndex(shot.barcodeType);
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
