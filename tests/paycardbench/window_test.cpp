// The payment-card window without devices: its start, its sections, the
// vocabularies and start values it puts into the form, the style sheet and
// the way errors reach the status bar.
#include "qt_exception.h"
#include "windowtest.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// One row of a combo box as plain values, so that a filled list can be checked against a literal
// table.
struct Item {
    QString text;
    int key;
};

// Rows come out in display order. toInt() gives 0 for missing or non-numeric data, so a key of 0
// read here does not by itself prove that the row carries data.
std::vector<Item> itemsOf(const QComboBox *box)
{
    std::vector<Item> items;
    for (int i = 0; i < box->count(); ++i)
        items.push_back({box->itemText(i), box->itemData(i).toInt()});
    return items;
}

// Nothing is clicked before these checks, so they describe what the constructor alone leaves
// behind: the page, the matching section button, the first tab of both tab widgets and an empty
// error label.
TEST(PaycardWindow, OpensOnAuthorizationWithTheVersionInItsTitle)
{
    WindowUnderTest window;
    Ui_PayCardMainWindow &ui = *window.ui();
    EXPECT_EQ(window.windowTitle(), "Тест драйвера платежных систем (9.12.3.6332)");
    EXPECT_EQ(ui.stackedWidgetMain->currentWidget(), ui.pageAuthorization);
    EXPECT_TRUE(ui.pbtnSectionAuthorization->isChecked());
    EXPECT_FALSE(ui.pbtnSectionDevices->isChecked());
    EXPECT_FALSE(ui.pbtnSectionReports->isChecked());
    EXPECT_EQ(ui.twAuthorization->currentIndex(), 0);
    EXPECT_EQ(ui.twReports->currentIndex(), 0);
    EXPECT_EQ(ui.centralwidget->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(ui.scrollArea->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(ui.scrollAreaWidgetContents->focusPolicy(), Qt::NoFocus);
    // The default device is listed, not switched on.
    EXPECT_EQ(ui.cmbDevices->count(), 1);
    EXPECT_FALSE(ui.cbPaycardEnable->isChecked());
    EXPECT_TRUE(errorText(window).isEmpty());
}

TEST(PaycardWindow, ExactlyOneSectionButtonStaysChecked)
{
    // The values index both arrays in the loop, so buttons and pages must keep the order D, A, R.
    enum { D, A, R };
    const std::vector<std::vector<int>> sequences = {
        {D}, {R}, {A}, {A, A}, {D, D, D}, {D, R}, {R, D, A}, {R, R, D, A, A, R},
    };
    // Each sequence gets a fresh window that starts on authorization. That makes {A} a click on a
    // button already checked, which must not uncheck it, and {D, D, D} repeats this for another
    // section.
    for (const std::vector<int> &clicks : sequences) {
        WindowUnderTest window;
        // Showing the window lays out its widgets, and the simulated clicks aim at the centre of
        // each button.
        window.show();
        Ui_PayCardMainWindow &ui = *window.ui();
        QPushButton *buttons[] = {ui.pbtnSectionDevices, ui.pbtnSectionAuthorization, ui.pbtnSectionReports};
        QWidget *pages[] = {ui.pageDevices, ui.pageAuthorization, ui.pageReports};
        for (int click : clicks)
            QTest::mouseClick(buttons[click], Qt::LeftButton);
        // Only the last click decides the result. For {R, R, D, A, A, R} last is 2, so button 2
        // must be checked, buttons 0 and 1 not, and pageReports must be on top.
        const int last = clicks.back();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(buttons[i]->isChecked(), i == last) << "sequence of " << clicks.size() << ", button " << i;
        EXPECT_EQ(ui.stackedWidgetMain->currentWidget(), pages[last]);
    }
}

TEST(PaycardWindow, VocabulariesShowKeyAndLabelWithTheKeyAsData)
{
    WindowUnderTest window;
    Ui_PayCardMainWindow &ui = *window.ui();
    const std::vector<Item> operations = {
        {"0 - Оплата", 0}, {"1 - Возврат", 1}, {"2 - Отмена оплаты", 2}, {"3 - Отмена возврата", 3},
        {"4 - Активация БЕЗ суммы", 4}, {"5 - Активация С суммой", 5}, {"6 - Бонусы и скидка", 6},
        {"7 - Внесение предоплаты", 7}, {"8 - Просмотр баланса", 8}, {"9 - Оплата услуг", 9}};
    // The authorization list is the report list plus one entry with key 10, so a change to the
    // shared ten entries is made once, above.
    std::vector<Item> operationsWithCard = operations;
    operationsWithCard.push_back({"10 - Оплата услуг картой", 10});
    struct List {
        QComboBox *box;
        std::vector<Item> items;
    } lists[] = {
        {ui.cmbAuthType,
         {{"0 - Ридером по подписи", 0}, {"1 - Вручную по подписи", 1}, {"2 - Ридером по PIN", 2},
          {"3 - Вручную по PIN", 3}, {"4 - Чиповая карта", 4}}},
        {ui.cmbOperationType, operationsWithCard},
        {ui.cmbServiceOperationType,
         {{"0 - Обновление ключей авторизации", 0}, {"1 - Загрузка настроек", 1}, {"2 - Загрузка ПО", 2},
          {"3 - Загрузка настроек и ПО", 3}, {"4 - Меню кассира", 4}, {"5 - Меню администратора", 5}}},
        {ui.cmbReportType,
         {{"0 - Закрытие смены", 0}, {"1 - Журнал операций", 1}, {"2 - Итоги операций", 2},
          {"3 - Краткий отчет", 3}, {"4 - Полный отчет", 4}, {"5 - Запрос чека", 5}}},
        {ui.cmbReportOperationType, operations},
        {ui.cmbEcrPortType, {{"Пинпад", 0}, {"Модем", 1}}},
    };
    for (const List &l : lists) {
        // Names the combo box in each failure message, as the checks below are shared by all the
        // lists.
        SCOPED_TRACE(l.box->objectName().toStdString());
        const std::vector<Item> items = itemsOf(l.box);
        // The loop below indexes both vectors with one counter, so a difference in length has to
        // end the test before it reads past the shorter one.
        ASSERT_EQ(items.size(), l.items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].text, l.items[i].text);
            EXPECT_EQ(items[i].key, l.items[i].key);
        }
        EXPECT_EQ(l.box->currentIndex(), 0);
    }
    // Read as text, missing data would give an empty string, while itemsOf() would turn it into 0.
    // This check therefore proves that the first row really holds a key.
    EXPECT_EQ(ui.cmbEcrPortType->itemData(0).toString(), "0");
    EXPECT_EQ(ui.cmbEcrPortType->itemData(1).toString(), "1");
    // Each key selects its own item: 9 is the service payment, not the card one.
    EXPECT_EQ(ui.cmbOperationType->findData(ui.cmbOperationType->itemData(9)), 9);
    EXPECT_EQ(ui.cmbOperationType->findData(ui.cmbOperationType->itemData(10)), 10);

    // What the handlers read back: the current key, -1 without an item.
    ui.cmbOperationType->setCurrentIndex(10);
    EXPECT_EQ(window.cmbData(ui.cmbOperationType), 10);
    ui.cmbEcrPortType->setCurrentIndex(1);
    EXPECT_EQ(window.cmbData(ui.cmbEcrPortType), 1);
    // The only device listed at the start has key 1, although its row index is 0, so the result is
    // the data and not the position.
    EXPECT_EQ(window.cmbData(ui.cmbDevices), 1);
    // An emptied combo box has no current item, which is the case where cmbData() must answer -1
    // instead of the 0 that an empty variant converts to.
    ui.cmbDevices->clear();
    EXPECT_EQ(window.cmbData(ui.cmbDevices), -1);
    EXPECT_EQ(window.cmbData(nullptr), -1);
}

TEST(PaycardWindow, StartValues)
{
    // The date is taken on both sides of the construction, so a run across midnight still passes:
    // a window started on the 1st and finished on the 2nd may show either day.
    const QDate before = QDate::currentDate();
    WindowUnderTest window;
    const QDate after = QDate::currentDate();
    Ui_PayCardMainWindow &ui = *window.ui();
    EXPECT_EQ(ui.spinCharLineLength->value(), 35);
    EXPECT_EQ(ui.spinTermNumber->value(), 1);
    EXPECT_EQ(ui.leAdditionParam->text(), "0");
    EXPECT_EQ(ui.leCurrencyNumber->text(), "643");
    EXPECT_EQ(ui.spinReportLineLength->value(), 35);
    EXPECT_EQ(ui.spinReportChequeNumber->value(), 1);
    EXPECT_EQ(ui.timeReportTransactionTime->time(), QTime(0, 0));
    // The time alone would not reveal the display format. The text shows that the field has hours
    // and minutes but no seconds.
    EXPECT_EQ(ui.timeReportTransactionTime->text(), "00:00");
    for (QDateEdit *date : {ui.dateCardExpDate, ui.dateReportCardExpDate, ui.dateReportTransactionDate}) {
        EXPECT_TRUE(date->date() == before || date->date() == after) << date->objectName().toStdString();
        // Compares the field with its own date, whichever day it took, so this line tests only the
        // display format.
        EXPECT_EQ(date->text(), date->date().toString("dd.MM.yyyy"));
    }
    // Every other field starts at 0 or empty.
    const QList<QObject *> set = {ui.spinCharLineLength, ui.spinTermNumber, ui.spinReportLineLength,
                                  ui.spinReportChequeNumber, ui.leAdditionParam, ui.leCurrencyNumber};
    for (const QSpinBox *spin : window.findChildren<QSpinBox *>()) {
        // The list holds pointers to non-const QObject, so the cast is needed for the lookup;
        // nothing is modified through it.
        if (!set.contains(const_cast<QSpinBox *>(spin))) {
            EXPECT_EQ(spin->value(), 0) << spin->objectName().toStdString();
        }
    }
    // QDoubleSpinBox does not derive from QSpinBox, so the loop above does not reach these fields.
    for (const QDoubleSpinBox *spin : window.findChildren<QDoubleSpinBox *>())
        EXPECT_EQ(spin->value(), 0.0) << spin->objectName().toStdString();
    for (const QLineEdit *edit : ui.stackedWidgetMain->findChildren<QLineEdit *>()) {
        // Spin boxes and date fields contain a line edit of their own, which shows text such as
        // "0" or a date. QDateEdit is a QAbstractSpinBox too, so checking the parent skips the
        // inner editors of both kinds.
        if (!set.contains(const_cast<QLineEdit *>(edit)) && !qobject_cast<QAbstractSpinBox *>(edit->parentWidget())) {
            EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
        }
    }
}

// What a slip needs of its face is columns that line up: every character a
// slip carries as wide as a digit, whichever face the machine stands in for
// the form's family (some fixed-pitch faces are not flagged fixed pitch).
TEST(PaycardWindow, SlipBoxesFallBackToAFixedPitchFace)
{
    WindowUnderTest window;
    const QString slipCharacters = QStringLiteral(
        "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz "
        "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ абвгдеёжзийклмнопрстуфхцчшщъыьэюя .,:;*=-+/#№()");
    for (QTextEdit *slip : {window.ui()->teAuthSlip, window.ui()->teReportSlip}) {
        SCOPED_TRACE(slip->objectName().toStdString());
        // font() returns what was requested, not what was found, so these two checks hold even on
        // a machine without the family. The metrics below work on the face that is really used.
        EXPECT_EQ(slip->font().family(), "Courier New");
        EXPECT_EQ(slip->font().styleHint(), QFont::TypeWriter);
        const QFontMetricsF metrics(slip->font());
        const qreal digit = metrics.horizontalAdvance(QLatin1Char('0'));
        // With a digit width of zero, a face that gives no widths at all would pass the comparison
        // below.
        EXPECT_GT(digit, 0.0);
        QString otherWidths;
        for (const QChar c : slipCharacters) {
            // Collects the offending characters instead of failing on each one, so that a single
            // message names them all together with the face in use.
            if (metrics.horizontalAdvance(c) != digit)
                otherWidths += c;
        }
        EXPECT_TRUE(otherWidths.isEmpty()) << "not as wide as a digit in "
                                           << QFontInfo(slip->font()).family().toStdString() << ": "
                                           << otherWidths.toStdString();
    }
}

TEST(PaycardWindow, StyleSheetFromTheResource)
{
    WindowUnderTest window;
    // Selector → declarations, white space removed.
    QMap<QString, QString> rules;
    // Cutting at each closing brace leaves "selector { declarations" in every block, which the
    // next split takes apart. A declaration such as "border: 2px solid gray;" is stored as
    // "border:2pxsolidgray;", so reformatting the sheet does not break the test.
    for (const QString &block : window.styleSheet().split('}', Qt::SkipEmptyParts)) {
        const QStringList parts = block.split('{');
        // The line break after the last closing brace forms a block without an opening brace; it
        // has one part and is dropped here.
        if (parts.size() == 2)
            rules[parts[0].trimmed()] = QString(parts[1]).remove(QRegExp("\\s"));
    }
    const QMap<QString, QString> expected = {
        {"#scrollArea", "spacing:1px;border:none;"},
        {"#scrollAreaWidgetContents", "spacing:0px;"},
        {"#scrollAreaWidgetContents QPushButton:checked", "border:2pxsolidgray;"},
        {"#statusbar::item", "border:0pxsolid;"},
        {"#statusbar", "border-top-style:ridge;border-width:1px;border-color:grey;"},
        {"QTabBar QToolButton", "background:#f0f0f0;border:1pxsolidgrey;border-radius:2px;"},
    };
    // Comparing whole maps also catches a rule that was added, not just one that was changed or
    // lost.
    EXPECT_EQ(rules, expected);
    QFile resource(":/qss/paycard_t.qss");
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    // The map above fixes the content of the rules; this fixes their source, since the window must
    // carry the resource text unaltered, white space included.
    EXPECT_EQ(window.styleSheet(), QString::fromUtf8(resource.readAll()));
}

TEST(PaycardWindow, ErrorLabelInTheStatusBar)
{
    WindowUnderTest window;
    // The label gets its real position only once the status bar is laid out, and the check of x()
    // depends on it.
    window.show();
    auto *label = window.findChild<QLabel *>("errorLabel");
    // The label is dereferenced from here on, so the test has to stop if it was not found.
    ASSERT_TRUE(label);
    EXPECT_EQ(label->parentWidget(), window.ui()->statusbar);
    EXPECT_LT(label->x(), window.ui()->statusbar->width() / 2);  // the normal, left-hand area

    window.setError(QString("[-10060] Операция отклонена"));
    EXPECT_EQ(label->text(), "[-10060] Операция отклонена");
    // The message now arrives as a plain char pointer in UTF-8, and its Cyrillic must reach the
    // label undamaged.
    window.setError(QByteArray("Несуществующее устройство").constData());
    EXPECT_EQ(label->text(), "Несуществующее устройство");
    window.resetError();
    EXPECT_TRUE(label->text().isEmpty());
}

TEST(PaycardWindow, AGuardedHandlerShowsItsExceptionIntact)
{
    WindowUnderTest window;
    // Each row pairs a handler body that throws with the exact text the label must show
    // afterwards. The order matters: the check after the loop expects the text of the last row.
    struct Case {
        const char *name;
        std::function<void()> work;
        QString shown;
    } cases[] = {
        {"bench exception", [] { throw Exception(QString("Сохранить настройки не удалось")); },
         "Сохранить настройки не удалось"},
        {"UTF-8 bytes", [] { throw Exception("Ошибка: «кириллица» ёЁ"); }, "Ошибка: «кириллица» ёЁ"},
        {"standard exception", [] { throw std::runtime_error("Нет связи"); }, "Нет связи"},
        {"missing device", [] { throw DeviceNotFoundException(); }, "Несуществующее устройство"},
    };
    for (const Case &c : cases) {
        // Without the reset, a guard that showed nothing could pass on the text left by the row
        // before.
        window.resetError();
        EXPECT_NO_THROW(window.guarded(c.work)) << c.name;
        EXPECT_EQ(errorText(window), c.shown) << c.name;
    }
    // A handler that completes leaves the label as it was.
    window.guarded([] {});
    // This is still the text of the last row of the table.
    EXPECT_EQ(errorText(window), "Несуществующее устройство");
}

TEST(PaycardWindow, ClearButtonsEmptyTheirOwnBox)
{
    WindowUnderTest window;
    window.show();
    Ui_PayCardMainWindow &ui = *window.ui();
    // The page and the tabs are stored with each button because both must be switched before the
    // button can be clicked on screen.
    struct Case {
        QPushButton *button;
        QTextEdit *box;
        QWidget *page;
        QTabWidget *tabs;
    } cases[] = {
        {ui.pbtnClearAuthResult, ui.teAuthResult, ui.pageAuthorization, ui.twAuthorization},
        {ui.pbtnClearAuthSlip, ui.teAuthSlip, ui.pageAuthorization, ui.twAuthorization},
        {ui.pbtnClearReportSlip, ui.teReportSlip, ui.pageReports, ui.twReports},
    };
    for (const Case &c : cases) {
        // All the boxes are refilled in every round; otherwise a box emptied in an earlier round
        // would look as if the current button had cleared it.
        for (const Case &other : cases)
            other.box->setPlainText("строка");
        ui.stackedWidgetMain->setCurrentWidget(c.page);
        // The parent of the box is the tab page that holds it, so no separate column for the tab
        // is needed.
        c.tabs->setCurrentWidget(c.box->parentWidget());
        QTest::mouseClick(c.button, Qt::LeftButton);
        // Checks both directions at once: in the round of pbtnClearAuthSlip, teAuthSlip must be
        // empty while teAuthResult and teReportSlip keep their text.
        for (const Case &other : cases)
            EXPECT_EQ(other.box->toPlainText().isEmpty(), other.box == c.box)
                << c.button->objectName().toStdString() << " on " << other.box->objectName().toStdString();
    }
}

}  // namespace
