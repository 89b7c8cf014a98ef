/*
 * Builds the sample windows for the console screenshots, each filled with fixed data so that no
 * register or server has to answer. The table at the end pairs a picture name with a factory that
 * creates its window on demand and hands over ownership. Factories that depend on stored data
 * write the settings, price list or server configuration first and construct the window
 * afterwards. They do not restore what they have stored, so a new factory should set the values
 * its picture depends on.
 */
#include "consoleshots.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextEdit>

#include "mainconsole.h"
#include "osettings.h"
#include "pelloraconfigwriter.h"
#include "qfixedpaths.h"
#include "xabout.h"
#include "xcommandsdialog.h"
#include "xkkmstatuswindow.h"
#include "xpricelist.h"
#include "xprintdialog.h"
#include "xsaleposition.h"
#include "xsettings.h"

namespace {

// The manual command window on one of its tabs, with sample entries.
std::unique_ptr<QWidget> commandsOnTab(int tab)
{
    auto window = std::make_unique<XCommandsDialog>();
    // Children are looked up by object name, and findChild() returns null for an unknown one, so
    // renaming a field in the form makes these lines crash.
    window->findChild<QLineEdit *>("leKassirName")->setText(QStringLiteral("Иванова А.П."));
    window->findChild<QLineEdit *>("leSaleTitle")->setText(QStringLiteral("Хлеб пшеничный"));
    window->findChild<QLineEdit *>("leSalePrice")->setText(QStringLiteral("4550"));
    window->findChild<QLineEdit *>("leSaleAmount")->setText(QStringLiteral("1000"));
    window->findChild<QLineEdit *>("leSaleSumma")->setText(QStringLiteral("5000"));
    window->findChild<QLineEdit *>("leText")->setText(QStringLiteral("Спасибо за покупку!"));
    window->findChild<QTextEdit *>("txtMEdit")->setPlainText(QStringLiteral("Первая строка\nВторая строка"));
    window->findChild<QLineEdit *>("leCorrectionSumma")->setText(QStringLiteral("100.50"));
    // The example text is set directly instead of by pressing a button, so taking the picture
    // writes no task file.
    window->updateExample(QStringLiteral("b;0;Иванова А.П.;1;"));
    window->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(tab);
    return window;
}

std::unique_ptr<QWidget> sampleStatus()
{
    auto window = std::make_unique<XKkmStatusWindow>();
    // The status goes in through the window's own update slot, as ready HTML, so the picture needs
    // no device.
    window->slotUpdateStatus(QStringLiteral(
        "<html><body><p><b>ККМ на связи</b></p><p>Смена открыта, чек закрыт.<br/>Бумага есть.</p>"
        "<p>Документ № 1024</p></body></html>"));
    return window;
}


// Each item refers to its group by groupId: items 10 to 12 belong to group 1 and item 20 to group
// 2. Prices use a decimal point whatever the locale.
const char *const samplePriceList = R"(<Answer><PriceList>
<Groups><GroupItem id="1" title="Хлебобулочные"/><GroupItem id="2" title="Молочные"/></Groups>
<SaleItems>
<Item id="10" groupId="1" article="A-10" title="Хлеб пшеничный" price="45.5"/>
<Item id="11" groupId="1" article="A-11" title="Батон нарезной" price="52"/>
<Item id="12" groupId="1" article="A-12" title="Бородинский" price="61.9"/>
<Item id="20" groupId="2" article="B-20" title="Молоко 3,2%" price="79.9"/>
</SaleItems></PriceList></Answer>)";

std::unique_ptr<QWidget> cashierWithTwoPositions()
{
    OSettings settings;
    settings.kassirFIO = QStringLiteral("Кассир");
    settings.saleLastNalogId = 1;
    settings.writeSettings();
    auto w = std::make_unique<XPrintDialog>();
    // A position carries each number twice, as an integer and as display text, and the two must
    // agree: 4550 goes with "45,50" in hundredths, 2000 with "2,000" in thousandths.
    w->addPosition({QStringLiteral("Хлеб"), 4550, QStringLiteral("45,50"), 2000, QStringLiteral("2,000")});
    w->addPosition({QStringLiteral("Молоко"), 7990, QStringLiteral("79,90"), 1000, QStringLiteral("1,000")});
    return w;
}

std::unique_ptr<QWidget> pickerWithPriceList()
{
    // The temporary XPriceList is destroyed at the end of this statement, before the picker
    // exists. The picker therefore depends on what the slot has stored, not on this object.
    XPriceList().slotPListWebDone(samplePriceList);
    return std::make_unique<XSalePosition>();
}

// The main window with a receipt, a report and a refused command in its history.
std::unique_ptr<QWidget> mainWithHistory()
{
    OSettings settings;
    settings.host.clear(); // the engine talks to nobody
    settings.isUseKkm = false;
    settings.writeSettings();
    auto w = std::make_unique<MainConsole>();
    // Builds one answer document. The id is filled in first, then text and detail in a single
    // arg() call, so a percent sign within the text is not taken for a placeholder. Nothing is
    // escaped: detail is meant to be raw XML, and text must not contain markup characters.
    const auto answer = [](int id, const char *text, const char *detail = "") {
        return QStringLiteral("<ControlProtocol messageType=\"answer\"><error id=\"%1\" text=\"%2\"/>%3</ControlProtocol>")
            .arg(id)
            .arg(QString::fromUtf8(text), QString::fromUtf8(detail));
    };
    // The rows are logged from top to bottom. The first four share one file name and form a single
    // receipt, the last of them carrying the fiscal mark in its answer; the cash row is the
    // refused one, with error id 3 instead of 0.
    const struct {
        const char *file;
        const char *request;
        QString answer;
    } rows[] = {
        {"sale.txt", "<ControlProtocol><OpenCheck/></ControlProtocol>", answer(0, "Ошибок нет")},
        {"sale.txt", "<ControlProtocol><Sale Text=\"Хлеб\" Amount=\"2000\" Price=\"4550\"/></ControlProtocol>",
         answer(0, "Ошибок нет")},
        {"sale.txt", "<ControlProtocol><CloseCheck SummaCash=\"10000\"/></ControlProtocol>", answer(0, "Ошибок нет")},
        {"sale.txt", "<ControlProtocol><GetFiskalMarkById/></ControlProtocol>",
         answer(0, "Ошибок нет", "<GetFiskalMarkById fiskalDocId=\"1024\" fiskalMark=\"3355772211\"/>")},
        {"report.txt", "<ControlProtocol><XReport/></ControlProtocol>", answer(0, "Ошибок нет")},
        {"cash.txt", "<ControlProtocol><CashOut Summa=\"500000\"/></ControlProtocol>", answer(3, "Недостаточно наличных")},
    };
    for (const auto &row : rows)
        w->slotAddToLog(QFileInfo(QString::fromUtf8(row.file)), "20261219-h", QString::fromUtf8(row.request), row.answer);
    w->slotUpdateRegisters(QStringLiteral("В кассе НАЛИЧНЫМИ 1910.5, КРЕДИТОМ 0, ТАРОЙ 0, КАРТАМИ 0. ВСЕГО = 1910.5"));
    return w;
}

// A register on a serial line, as the device page applied it.
void configureSerialRegister()
{
    // The same connection is stored twice, in the program settings and in the server's
    // configuration file. The port is copied from one to the other, but the speed is an id here
    // and a rate in the connection, so change both together.
    OSettings settings;
    settings.kkmModelId = 0;
    settings.kkmPortName = QStringLiteral("ttyUSB0");
    settings.kkmSpeedId = 1;
    settings.writeSettings();
    PelloraConfigWriter::Connection connection;
    connection.model = 0;
    connection.portText = settings.kkmPortName;
    connection.speed = 115200;
    const QString path = QFixedPaths::standardServerConfigPath();
    // The configuration file's folder may not exist yet under a new root, so it is created before
    // the write.
    QDir().mkpath(QFileInfo(path).path());
    PelloraConfigWriter::write(path, PelloraConfigWriter::compose(connection));
}

// Returns a factory, not a window: prepare runs only when the picture is taken, just before the
// settings window is constructed. Both arguments are captured by value because the factory
// outlives this call.
std::function<std::unique_ptr<QWidget>()> settingsTab(int index, void (*prepare)() = nullptr)
{
    return [index, prepare] {
        if (prepare)
            prepare();
        auto window = std::make_unique<XSettings>();
        window->findChild<QTabWidget *>(QStringLiteral("twConfig"))->setCurrentIndex(index);
        return std::unique_ptr<QWidget>(std::move(window));
    };
}

} // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. It holds only factories, so building it creates no widget. The tab numbers follow the
// page order in the forms and must change with it.
const std::vector<ConsoleShot> &consoleShots()
{
    static const std::vector<ConsoleShot> shots = {
        {"commands-sale", [] { return commandsOnTab(0); }},
        {"commands-reports", [] { return commandsOnTab(1); }},
        {"commands-text", [] { return commandsOnTab(2); }},
        {"commands-image", [] { return commandsOnTab(3); }},
        {"commands-service", [] { return commandsOnTab(4); }},
        {"kkm-status", sampleStatus},
        {"about", [] { return std::unique_ptr<QWidget>(std::make_unique<XAbout>()); }},
        {"cashier", cashierWithTwoPositions},
        {"saleposition", pickerWithPriceList},
        {"main-history", mainWithHistory},
        {"settings_core", settingsTab(0)},
        {"settings_device", settingsTab(1, configureSerialRegister)},
        {"settings_fileapi", settingsTab(2)},
        {"settings_webapi", settingsTab(3)},
        {"settings_ftpapi", settingsTab(4)},
        {"settings_ajaxapi", settingsTab(5)},
    };
    return shots;
}
