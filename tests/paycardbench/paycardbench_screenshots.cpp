// Renders the payment-card window once per section and once per tab, to
// <folder>/<page>.png; with --check, reads the pictures back and checks them
// (see windowshots.h). The result and slip tabs show a sample authorization
// and report answered by the terminal emulator on loopback.
#include "paycardbenchresources.h"
#include "paycardmainwindow.h"
#include "payterm.h"
#include "windowshots.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

using PayCard = Nox::PayCard::IPayCard;

// The terminal behind the filled tabs; it lives as long as the program.
payterm::Terminal &terminal()
{
    static payterm::Terminal emulator;
    static const bool listening = [] {
        emulator.setResultField("OperatorName", "Иванова");
        return emulator.start();
    }();
    (void)listening;
    return emulator;
}

// The window with its payment device on the terminal emulator, enabled.
class ShotWindow : public PayCardMainWindow
{
public:
    void useTerminal()
    {
        setSetting("IPPort", QString::number(terminal().port()));
        execMethod(PayCardCommand(&PayCard::ApplySingleSettings));
        findChild<QCheckBox *>("cbPaycardEnable")->click();
    }
};

void click(QWidget *window, const char *button)
{
    window->findChild<QPushButton *>(button)->click();
}

// A sample authorization fills the result and slip tabs, a report the report slip.
void authorize(ShotWindow &window)
{
    terminal().setSlipLines({"        ТЕСТОВЫЙ МАГАЗИН", "           ОПЛАТА", "СУММА:                 1.00",
                             "КАРТА:      999999******9995", "КОД АВТОРИЗАЦИИ:      A1B2C3", "          ОДОБРЕНО"});
    window.useTerminal();
    click(&window, "pbtnFillAuthorizationFields");
    click(&window, "pbtnAuthorization");
}

void report(ShotWindow &window)
{
    terminal().setSlipLines({"        ТЕСТОВЫЙ МАГАЗИН", "      ИТОГИ ОПЕРАЦИЙ", "ОПЛАТА      3      1250.00",
                             "ВОЗВРАТ     1       100.00", "ИТОГО              1150.00", "     СВЕРКА ЗАВЕРШЕНА"});
    window.useTerminal();
    click(&window, "pbtnReportBegin");
    click(&window, "pbtnReportEnd");
}

struct Shot {
    const char *page;     // the section's page or a tab page
    const char *section;  // the section button that shows it
    void (*fill)(ShotWindow &);
};

const Shot shots[] = {
    {"pageDevices", "pbtnSectionDevices", nullptr},
    {"tabAuthParams", "pbtnSectionAuthorization", nullptr},
    {"tabAuthResult", "pbtnSectionAuthorization", authorize},
    {"tabAuthSlip", "pbtnSectionAuthorization", authorize},
    {"tabReportParams", "pbtnSectionReports", nullptr},
    {"tabReportSlip", "pbtnSectionReports", report},
};

std::vector<WindowShot> windowShots()
{
    initPaycardBenchResources();
    std::vector<WindowShot> list;
    for (const Shot &s : shots) {
        list.push_back({s.page, [s] {
                            auto window = std::make_unique<ShotWindow>();
                            if (s.fill)
                                s.fill(*window);
                            click(window.get(), s.section);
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
