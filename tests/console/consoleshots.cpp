#include "consoleshots.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextEdit>

#include "xabout.h"
#include "xcommandsdialog.h"
#include "xkkmstatuswindow.h"

namespace {

// The manual command window on one of its tabs, with sample entries.
std::unique_ptr<QWidget> commandsOnTab(int tab)
{
    auto window = std::make_unique<XCommandsDialog>();
    window->findChild<QLineEdit *>("leKassirName")->setText(QStringLiteral("Иванова А.П."));
    window->findChild<QLineEdit *>("leSaleTitle")->setText(QStringLiteral("Хлеб пшеничный"));
    window->findChild<QLineEdit *>("leSalePrice")->setText(QStringLiteral("4550"));
    window->findChild<QLineEdit *>("leSaleAmount")->setText(QStringLiteral("1000"));
    window->findChild<QLineEdit *>("leSaleSumma")->setText(QStringLiteral("5000"));
    window->findChild<QLineEdit *>("leText")->setText(QStringLiteral("Спасибо за покупку!"));
    window->findChild<QTextEdit *>("txtMEdit")->setPlainText(QStringLiteral("Первая строка\nВторая строка"));
    window->findChild<QLineEdit *>("leCorrectionSumma")->setText(QStringLiteral("100.50"));
    window->updateExample(QStringLiteral("b;0;Иванова А.П.;1;"));
    window->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(tab);
    return window;
}

std::unique_ptr<QWidget> sampleStatus()
{
    auto window = std::make_unique<XKkmStatusWindow>();
    window->slotUpdateStatus(QStringLiteral(
        "<html><body><p><b>ККМ на связи</b></p><p>Смена открыта, чек закрыт.<br/>Бумага есть.</p>"
        "<p>Документ № 1024</p></body></html>"));
    return window;
}

} // namespace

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
    };
    return shots;
}
