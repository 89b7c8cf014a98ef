// The payment-card window's generated form applied to a plain main window:
// frame, panels, pages, fields, read-only boxes and the focus chain.
#include "paycardbenchresources.h"
#include "qt_squeezedlabel.h"
#include "ui_paycardmainwindow.h"

#include <QGridLayout>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Applies the form to a plain QMainWindow, with none of the bench window's own code, so the tests
// see exactly what the form sets up.
class FormTest : public ::testing::Test
{
protected:
    void SetUp() override { ui.setupUi(&window); }

    // Searches the whole tree under the window by object name. A missing child is reported here
    // but still returned as null, so callers check the pointer before using it.
    template <class T>
    T *child(const char *name)
    {
        T *found = window.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QMainWindow window;
    Ui_PayCardMainWindow ui;
};

// The caption label left of a field in its grid.
QString captionOf(QWidget *field)
{
    // The parent's own layout may be no grid, or the field may sit in a grid nested inside it. The
    // loop therefore looks for the grid that holds the field directly, as indexOf does not search
    // nested layouts.
    auto *grid = qobject_cast<QGridLayout *>(field->parentWidget()->layout());
    for (QGridLayout *g : field->parentWidget()->findChildren<QGridLayout *>()) {
        if (g->indexOf(field) >= 0) {
            grid = g;
            break;
        }
    }
    if (!grid || grid->indexOf(field) < 0)
        return "<not in a grid>";
    int row, column, rows, columns;
    grid->getItemPosition(grid->indexOf(field), &row, &column, &rows, &columns);
    // A field in column 0 has no cell to its left. itemAtPosition also finds a label that spans
    // several cells, as long as it covers the one next to the field.
    QLayoutItem *item = column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr;
    auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
    return label ? label->text() : "<no caption>";
}

TEST_F(FormTest, WindowNameSizeIconAndTitle)
{
    // The plain window had no name, so the form gave it its own; the second window below shows the
    // other case.
    EXPECT_EQ(window.objectName(), "PayCardMainWindow");
    EXPECT_EQ(window.size(), QSize(964, 594));
    EXPECT_EQ(window.windowTitle(), "Тест драйвера платежных систем");
    const QList<QSize> sizes = window.windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)));

    // A window that has a name keeps it.
    QMainWindow named;
    named.setObjectName("bench");
    Ui_PayCardMainWindow other;
    other.setupUi(&named);
    EXPECT_EQ(named.objectName(), "bench");
}

TEST_F(FormTest, SectionButtonsInOrderAndNotExclusive)
{
    const char *names[] = {"pbtnSectionDevices", "pbtnSectionAuthorization", "pbtnSectionReports"};
    const QString captions[] = {"Устройства", "Авторизация", "Отчеты"};
    QLayout *column = ui.scrollAreaWidgetContents->layout();
    for (int i = 0; i < 3; ++i) {
        auto *button = child<QPushButton>(names[i]);
        ASSERT_TRUE(button);
        // The position in the layout is the order on screen, so the three buttons must be its
        // first three items.
        EXPECT_EQ(column->indexOf(button), i);
        EXPECT_EQ(button->text(), captions[i]);
        EXPECT_TRUE(button->isCheckable());
        EXPECT_FALSE(button->isChecked());
        EXPECT_FALSE(button->autoExclusive());
    }
    // The form alone: a click toggles only the button clicked.
    window.show();
    // Two different buttons are clicked and both stay checked, which an exclusive group would not
    // allow. Clicking the second one again releases it.
    QTest::mouseClick(ui.pbtnSectionDevices, Qt::LeftButton);
    QTest::mouseClick(ui.pbtnSectionReports, Qt::LeftButton);
    EXPECT_TRUE(ui.pbtnSectionDevices->isChecked());
    EXPECT_FALSE(ui.pbtnSectionAuthorization->isChecked());
    EXPECT_TRUE(ui.pbtnSectionReports->isChecked());
    QTest::mouseClick(ui.pbtnSectionReports, Qt::LeftButton);
    EXPECT_FALSE(ui.pbtnSectionReports->isChecked());
    // The form itself never switches pages.
    EXPECT_EQ(ui.stackedWidgetMain->currentWidget(), ui.pageReports);
}

TEST_F(FormTest, PagesAndTabsAsSetUp)
{
    const char *pages[] = {"pageDevices", "pageAuthorization", "pageReports"};
    // Pages are found by index, so their order matters as much as their names.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ui.stackedWidgetMain->widget(i)->objectName(), pages[i]);
    EXPECT_EQ(ui.stackedWidgetMain->currentWidget(), ui.pageReports);

    // The tabs in their order, each with the object name of its page and its title.
    struct Tabs {
        QTabWidget *tabs;
        std::vector<std::pair<const char *, QString>> pages;
    } tabWidgets[] = {
        {ui.twAuthorization, {{"tabAuthParams", "Параметры"}, {"tabAuthResult", "Результат"}, {"tabAuthSlip", "Слип"}}},
        {ui.twReports, {{"tabReportParams", "Параметры"}, {"tabReportSlip", "Слип"}}},
    };
    for (const Tabs &t : tabWidgets) {
        // Stops the test on a wrong count, since the loop below would otherwise read past the end
        // of the expected pages.
        ASSERT_EQ(t.tabs->count(), int(t.pages.size())) << t.tabs->objectName().toStdString();
        EXPECT_EQ(t.tabs->currentIndex(), 0);
        for (int i = 0; i < t.tabs->count(); ++i) {
            EXPECT_EQ(t.tabs->widget(i)->objectName(), t.pages[i].first);
            EXPECT_EQ(t.tabs->tabText(i), t.pages[i].second);
        }
    }
}

TEST_F(FormTest, InformationPanels)
{
    for (const char *name : {"lbCurrentPayCardName", "lbCurrentEcrName"}) {
        auto *label = child<SqueezedLabel>(name);
        ASSERT_TRUE(label);
        // Equal minimum and maximum pin the width at 150, so a long device name cannot stretch the
        // panel; SqueezedLabel is used for such texts.
        EXPECT_EQ(label->minimumWidth(), 150) << name;
        EXPECT_EQ(label->maximumWidth(), 150) << name;
        EXPECT_TRUE(label->text().isEmpty()) << name;
    }
    // The two policies differ, but with equal width limits both labels still keep the same width.
    EXPECT_EQ(ui.lbCurrentPayCardName->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(ui.lbCurrentEcrName->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    EXPECT_TRUE(ui.framePayCardInfo->isAncestorOf(ui.pbtnShowPaycardProperties));
    EXPECT_TRUE(ui.framePayCardInfo->isAncestorOf(ui.cbPaycardEnable));
    EXPECT_EQ(ui.pbtnShowPaycardProperties->text(), "Свойства ПС");
    EXPECT_EQ(ui.cbPaycardEnable->text(), "Включено");
    EXPECT_FALSE(ui.cbPaycardEnable->isChecked());
    // The element type is written out because the list mixes pointers to different widget classes,
    // from which none could be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{ui.pbtnShowEcrProperties, ui.lbEcrPinpadMode, ui.lbEcrModemMode})
        EXPECT_TRUE(ui.frameEcrInfo->isAncestorOf(w)) << w->objectName().toStdString();
    EXPECT_EQ(ui.pbtnShowEcrProperties->text(), "Свойства ККТ");
    EXPECT_EQ(ui.lbEcrPinpadMode->text(), "Пинпад: ");
    EXPECT_EQ(ui.lbEcrModemMode->text(), "Модем: ");
    EXPECT_TRUE(qobject_cast<SqueezedLabel *>(ui.lbEcrModemMode));
}

TEST_F(FormTest, DevicesPage)
{
    // The order of the rows is used below: the first three are the device buttons, and rows 3 to 7
    // are the port buttons from top to bottom.
    struct Caption {
        const char *button;
        QString text;
    } captions[] = {
        {"pbtnAdd", "Добавить ПС"},
        {"pbtnRemove", "Удалить устройство"},
        {"pbtnRename", "Переименовать ПС"},
        {"pbtnEcrPortModeSync", "Инициализировать (синхр.)"},
        {"pbtnEcrPortModeAsync", "Инициализировать (асинхр.)"},
        {"pbtnEcrPortOn", "Включить питание"},
        {"pbtnEcrPortOff", "Выключить питание"},
        {"pbtnEcrPortGetStatus", "Обновить состояние"},
    };
    for (const Caption &c : captions) {
        auto *button = child<QPushButton>(c.button);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), c.text) << c.button;
        EXPECT_TRUE(ui.pageDevices->isAncestorOf(button)) << c.button;
    }
    // The five port buttons in one column of the group, in order.
    const QList<QPushButton *> group = ui.gbEcrPortMode->findChildren<QPushButton *>();
    EXPECT_EQ(group.size(), 5);
    // Compares neighbours: i = 1 takes rows 3 and 4, i = 4 takes rows 6 and 7, so the whole column
    // is covered.
    for (int i = 1; i < 5; ++i)
        EXPECT_LT(ui.gbEcrPortMode->layout()->indexOf(child<QPushButton>(captions[i + 2].button)),
                  ui.gbEcrPortMode->layout()->indexOf(child<QPushButton>(captions[i + 3].button)));
    EXPECT_EQ(ui.gbEcrPortMode->title(), "Настройка порта ККТ");

    // These captions are looked for by their text and not by an object name.
    QStringList labels;
    for (const QLabel *label : ui.frameDevices->findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("Платежная система:"));
    EXPECT_TRUE(labels.contains("Тип порта ККТ :"));
    EXPECT_EQ(ui.cmbEcrPortType->minimumContentsLength(), 5);
    // The form leaves both lists empty; filling them is the window's work.
    EXPECT_EQ(ui.cmbDevices->count(), 0);
    EXPECT_EQ(ui.cmbEcrPortType->count(), 0);
}

// Every field of both operation pages: its caption, range and format.
TEST_F(FormTest, FieldsOfAuthorizationAndReports)
{
    enum Kind { Line, Int, Money, Date, Time, List };
    // The limits are read only for the Int kind, so the other rows leave them at 0.
    struct Field {
        const char *name;
        Kind kind;
        QString caption;
        int minimum = 0, maximum = 0;
    };
    // The common upper limit of the number fields. The response code uses it with a minus sign as
    // well, since a terminal may answer a negative code.
    const int Max = 999999999;
    const Field fields[] = {
        {"cmbAuthType", List, "Тип авторизации:"},
        {"cmbOperationType", List, "Тип операции:"},
        {"cmbServiceOperationType", List, "Тип служебной\nоперации:"},
        {"leAccountNumber", Line, "Номер счета:"},
        {"spinSession", Int, "Номер кассовой\nсмены:", 0, Max},
        {"leAdditionParam", Line, "Доп. параметр:"},
        {"spinChequeNumber", Int, "Номер кассового\nчека:", 0, Max},
        {"spinTermNumber", Int, "№ терминала:", 0, Max},
        {"leCashierName", Line, "Имя кассира:"},
        {"spinSum", Money, "Сумма:"},
        {"leReferenceNumber", Line, "Ссылочный\nномер:"},
        {"leCardNumber", Line, "Номер карты:"},
        {"lePhoneNumber", Line, "№ телефона:"},
        {"leTrack1", Line, "Дорожка 1\nкарты:"},
        {"leTrack2", Line, "Дорожка 2\nкарты:"},
        {"dateCardExpDate", Date, "Срок действия\nкарты:"},
        {"leCardHolder", Line, "Держатель\nкарты:"},
        {"leCurrencyNumber", Line, "Код валюты:"},
        {"leBarcode", Line, "Штрихкод:"},
        {"spinCharLineLength", Int, "Ширина ленты:", 0, Max},
        {"spinSlipNumber", Int, "Номер слипа:", 0, Max},
        {"spinECRReceiptNumber", Int, "Номер чека ККТ:", 0, 9999},
        {"cmbReportType", List, "Тип отчета:"},
        {"cmbReportOperationType", List, "Тип операции:"},
        {"spinReportTerminalNumber", Int, "Номер\nтерминала:", 0, Max},
        {"leReportTerminalId", Line, "Идентификатор\nтерминала:"},
        {"leReportReferenceNumber", Line, "Ссылочный\nномер:"},
        {"spinReportSlipNumber", Int, "Номер слипа:", 0, Max},
        {"spinReportTransType", Int, "Тип\nтранзакции:", 0, Max},
        {"spinReportLineLength", Int, "Ширина ленты:", 0, 999},
        {"dateReportTransactionDate", Date, "Дата\nтранзакции:"},
        {"leReportDeviceId", Line, "ID устройства:"},
        {"timeReportTransactionTime", Time, "Время\nтранзакции:"},
        {"spinReportChequeNumber", Int, "Номер чека:", 0, Max},
        {"leReportAuthCode", Line, "Код\nавторизации:"},
        {"spinReportSumm", Money, "Сумма:"},
        {"dateReportCardExpDate", Date, "Срок действия\nкарты:"},
        {"leReportCardNumber", Line, "Номер карты:"},
        {"spinReportMessageNumber", Int, "Номер\nсообщения:", 0, Max},
        {"spinReportResponseCode", Int, "Код ответа:", -Max, Max},
    };
    for (const Field &f : fields) {
        // Names the field in every message from the checks below, including those that do not
        // print it themselves.
        SCOPED_TRACE(f.name);
        QWidget *widget = child<QWidget>(f.name);
        ASSERT_TRUE(widget);
        // Captions are compared with their line breaks, so a label wrapped at another place fails
        // too.
        EXPECT_EQ(captionOf(widget), f.caption);
        EXPECT_TRUE(widget->isEnabled());
        switch (f.kind) {
        case Line: {
            auto *edit = qobject_cast<QLineEdit *>(widget);
            ASSERT_TRUE(edit);
            EXPECT_FALSE(edit->isReadOnly());
            EXPECT_TRUE(edit->inputMask().isEmpty());
            // 32767 is the default of QLineEdit: the form sets no limit of its own, so a value too
            // long for the driver can still be typed and sent to see the refusal.
            EXPECT_EQ(edit->maxLength(), 32767);
            EXPECT_TRUE(edit->text().isEmpty());
            break;
        }
        case Int: {
            auto *spin = qobject_cast<QSpinBox *>(widget);
            ASSERT_TRUE(spin);
            EXPECT_EQ(spin->minimum(), f.minimum);
            EXPECT_EQ(spin->maximum(), f.maximum);
            EXPECT_EQ(spin->singleStep(), 1);
            break;
        }
        case Money: {
            auto *spin = qobject_cast<QDoubleSpinBox *>(widget);
            ASSERT_TRUE(spin);
            // Two decimals and the upper end of one billion match the amounts the driver accepts,
            // so the field can hold its largest sum.
            EXPECT_EQ(spin->decimals(), 2);
            EXPECT_EQ(spin->minimum(), 0.0);
            EXPECT_EQ(spin->maximum(), 1000000000.0);
            EXPECT_EQ(spin->singleStep(), 1.0);
            // A third decimal cannot be entered.
            spin->setValue(1.239);
            // The box rounds to its two decimals instead of cutting them, so 1.239 becomes 1.24
            // and not 1.23.
            EXPECT_EQ(spin->value(), 1.24);
            break;
        }
        case Date:
            ASSERT_TRUE(qobject_cast<QDateEdit *>(widget));
            EXPECT_EQ(qobject_cast<QDateEdit *>(widget)->displayFormat(), "dd.MM.yyyy");
            break;
        case Time:
            ASSERT_TRUE(qobject_cast<QTimeEdit *>(widget));
            EXPECT_EQ(qobject_cast<QTimeEdit *>(widget)->displayFormat(), "HH:mm");
            // A fixed start value, midnight, and not the current time.
            EXPECT_EQ(qobject_cast<QTimeEdit *>(widget)->time(), QTime(0, 0));
            break;
        case List:
            ASSERT_TRUE(qobject_cast<QComboBox *>(widget));
            // No entries come from the form, so a list that the window forgets to fill would stay
            // empty.
            EXPECT_EQ(qobject_cast<QComboBox *>(widget)->count(), 0);
            break;
        }
    }
    // No other number field takes a negative value.
    for (const QSpinBox *spin : window.findChildren<QSpinBox *>()) {
        if (spin != ui.spinReportResponseCode) {
            EXPECT_GE(spin->minimum(), 0) << spin->objectName().toStdString();
        }
    }
    for (QComboBox *box : {ui.cmbAuthType, ui.cmbOperationType, ui.cmbServiceOperationType})
        EXPECT_EQ(box->minimumContentsLength(), 10) << box->objectName().toStdString();
    // The form's own start value; the window puts it again.
    EXPECT_EQ(ui.spinReportLineLength->value(), 35);
}

TEST_F(FormTest, OutputBoxesAreReadOnlyAndSlipsAskForTheirFont)
{
    // The boxes are given the focus and typed into below, which needs a visible window.
    window.show();
    for (QTextEdit *box : {ui.teStatus, ui.teAuthResult, ui.teAuthSlip, ui.teReportSlip}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_TRUE(box->isReadOnly());
        // Read-only stops the user and not the program, so the text can still be set from code.
        box->setPlainText("как пришло");
        box->setFocus();
        // A letter and a Backspace try both ways of changing the text; neither may leave a trace.
        QTest::keyClicks(box, "abc");
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->toPlainText(), "как пришло");
    }
    // The family is the one asked for and is returned even where that font is not installed, so
    // the check does not depend on the machine. A slip needs letters of equal width for its
    // columns to line up.
    for (QTextEdit *slip : {ui.teAuthSlip, ui.teReportSlip})
        EXPECT_EQ(slip->font().family(), "Courier New");
    // The result box is no slip and keeps the window's own font.
    EXPECT_EQ(ui.teAuthResult->font().family(), window.font().family());
}

TEST_F(FormTest, FocusChainRunsThroughTheNamedControls)
{
    // The pieces are joined into one string before it is split, so each piece except the last must
    // end in a space. Without it two names would run together and the search for that child would
    // fail.
    const QStringList chain = QString(
        "pbtnSectionDevices pbtnSectionAuthorization pbtnSectionReports pbtnShowPaycardProperties cbPaycardEnable "
        "pbtnShowEcrProperties pbtnAdd pbtnRemove pbtnRename cmbDevices twAuthorization cmbAuthType cmbOperationType "
        "cmbServiceOperationType leAccountNumber spinSession leAdditionParam spinChequeNumber leReferenceNumber "
        "lePhoneNumber leTrack1 dateCardExpDate leCurrencyNumber leBarcode spinCharLineLength pbtnAuthorization "
        "pbtnFillAuthorizationFields pbtnExecute teAuthResult pbtnClearAuthResult teAuthSlip pbtnClearAuthSlip "
        "twReports cmbReportType cmbReportOperationType spinReportTerminalNumber leReportTerminalId "
        "leReportReferenceNumber spinReportSlipNumber spinReportTransType spinReportLineLength "
        "dateReportTransactionDate leReportDeviceId timeReportTransactionTime spinReportChequeNumber leReportAuthCode "
        "spinReportSumm dateReportCardExpDate leReportCardNumber spinReportMessageNumber spinReportResponseCode "
        "pbtnReportBegin pbtnReportAdd pbtnReportEnd pbtnReportReset pbtnReportFillFields teReportSlip "
        "pbtnClearReportSlip").split(' ');
    // Each named control is the next one after the control before it that
    // takes focus by Tab, past the inner widgets of a compound control.
    for (int i = 0; i + 1 < chain.size(); ++i) {
        QWidget *from = child<QWidget>(chain[i].toLatin1().constData());
        QWidget *to = child<QWidget>(chain[i + 1].toLatin1().constData());
        // Both pointers are used in the walk below, so a name that is not found ends the test
        // here.
        ASSERT_TRUE(from && to);
        QWidget *next = from->nextInFocusChain();
        // The target is tested first because it may itself lie inside the starting control, as a
        // field on a page of a tab widget does, and would otherwise be skipped as an inner widget.
        // Widgets that take focus only by a click, or not at all, are passed over. The walk stops
        // at the first other control that Tab would reach, and that one is named in the message.
        while (next != to && (from->isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus)))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, to) << chain[i].toStdString() << " -> " << chain[i + 1].toStdString() << ", found "
                            << next->objectName().toStdString();
    }
}

}  // namespace
