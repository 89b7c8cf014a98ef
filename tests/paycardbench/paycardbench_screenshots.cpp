// Renders the payment-card window once per section and once per tab, to
// <folder>/<page>.png; with --check, reads the pictures back and checks them
// (see windowshots.h).
#include "paycardbenchresources.h"
#include "paycardmainwindow.h"
#include "ui_paycardmainwindow.h"
#include "windowshots.h"

#include <QTemporaryDir>

namespace {

struct Shot {
    const char *page;     // the section's page or a tab page
    const char *section;  // the section button that shows it
};

const Shot shots[] = {
    {"pageDevices", "pbtnSectionDevices"},
    {"tabAuthParams", "pbtnSectionAuthorization"},
    {"tabAuthResult", "pbtnSectionAuthorization"},
    {"tabAuthSlip", "pbtnSectionAuthorization"},
    {"tabReportParams", "pbtnSectionReports"},
    {"tabReportSlip", "pbtnSectionReports"},
};

std::vector<WindowShot> windowShots()
{
    initPaycardBenchResources();
    std::vector<WindowShot> list;
    for (const Shot &s : shots) {
        list.push_back({s.page, [s] {
                            auto window = std::make_unique<PayCardMainWindow>();
                            window->findChild<QPushButton *>(s.section)->click();
                            QWidget *page = window->findChild<QWidget *>(s.page);
                            for (QTabWidget *tabs : window->findChildren<QTabWidget *>())
                                if (tabs->indexOf(page) >= 0)
                                    tabs->setCurrentWidget(page);
                            return std::unique_ptr<QWidget>(std::move(window));
                        }});
    }
    return list;
}

}  // namespace

int main(int argc, char **argv)
{
    // The window reads and writes its device files in a home of its own.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", home.path().toLocal8Bit());
    return windowShotsMain(argc, argv, "paycardbench_screenshots", windowShots);
}
