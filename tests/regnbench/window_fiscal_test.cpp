// The fiscal memory, fiscal storage and programming pages as the window
// starts them: the values it puts in, its first items, and the outputs it
// keeps out of the Tab order.
#include "windowtest.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// Checks what the pages hold before a button is pressed, which outputs take no focus, what a field
// makes of a number outside its range or precision, and what stays when no device is left. Driver
// values are scripted by getter name; a button press then has the window fetch them, and the test
// reads the field afterwards. Widgets are looked up by object name, so a widget renamed in the
// form fails these tests and not the build.
TEST_F(RegnWindowTest, TheFiscalAndProgrammingPagesStartValues)
{
    // Read after the window opened: at midnight the window's date is the day before.
    const QDate today = QDate::currentDate();
    const QDate dateTo = child<QDateEdit>("dateTo")->date();
    EXPECT_TRUE(dateTo == today || dateTo == today.addDays(-1)) << dateTo.toString().toStdString();
    EXPECT_EQ(child<QDateEdit>("dateFrom")->text(), "01.01.2000");
    // One digit of whatever value passes; an empty field or two digits fail.
    EXPECT_TRUE(QRegularExpression("^\\d$").match(child<QLineEdit>("leTaxPassword")->text()).hasMatch());
    const std::pair<const char *, const char *> spins[] = {
        {"spinSessionFrom", "1"},  {"spinSessionTo", "1"},          {"spinReportKPKNumber", "0"},
        {"spinEKLZKPKNumber", "0"}, {"spinFiscalPropertyNumber", "0"}, {"spinFNDocNumber", "0"},
        {"spinValue", "0.00"},     {"spinPictureMemNumber", "1"},    {"spinPictureMemWidth", "0"},
        {"spinPictureMemHeight", "0"}, {"spinBarcodeMemNumber", "0"},
    };
    // The common base class lets whole-number and two-decimal boxes share the table; the text also
    // checks the decimals, as in 0.00.
    for (const auto &[name, text] : spins)
        EXPECT_EQ(child<QAbstractSpinBox>(name)->text(), text) << name;
    for (const char *list : {"cmbFiscalReportType", "cmbFiscalPropertyType", "cmbFNReportType", "cmbCaptionPurpose",
                             "cmbValuePurpose", "cmbFieldType"}) {
        EXPECT_EQ(child<QComboBox>(list)->currentIndex(), 0) << list;
        // A number, a dash between spaces and at least one visible character: an item with a
        // number but no name fails.
        EXPECT_TRUE(QRegularExpression("^\\d+ - \\S").match(child<QComboBox>(list)->currentText()).hasMatch())
            << list;
    }
    // Position and key differ in this list: its first item has key 3.
    EXPECT_EQ(child<QComboBox>("cmbFiscalReportType")->currentData().toInt(), 3);
    for (const char *tabs : {"twFiscalEKLZ", "twProgramming"})
        EXPECT_EQ(child<QTabWidget>(tabs)->currentIndex(), 0) << tabs;
    EXPECT_TRUE(child<QLabel>("lePicture")->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(RegnWindowTest, TheFiscalAndProgrammingOutputsAreSkippedByTab)
{
    for (const char *output : {"teEKLZStatus", "lePictureMemState", "leFreeMemory", "spinPictureMemWidth",
                               "spinPictureMemHeight"})
        EXPECT_EQ(child<QWidget>(output)->focusPolicy(), Qt::NoFocus) << output;
    // Selectable, though, and the barcode's description stays editable.
    for (const char *output : {"leFNAnswerBuffer", "leBarcodeFreeMemory"})
        EXPECT_NE(child<QWidget>(output)->focusPolicy(), Qt::NoFocus) << output;
    EXPECT_FALSE(child<QTextEdit>("teBarcodeInfo")->isReadOnly());
}

// What the driver delivers beyond a field is shown as the field can hold it.
TEST_F(RegnWindowTest, ValuesBeyondAFieldAreClampedByTheField)
{
    struct Row
    {
        const char *button;
        const char *getter;
        std::vector<double> numbers;
        const char *field;
        QString shown;
    };
    // 2e9 stops at the box's upper end, 1000000000.00, and -5 at its lower end, 0.00; 12.346 is
    // within the range and is rounded to two decimals. -1 becomes 0 in the picture number, whose
    // start value is 1.
    const Row rows[] = {
        {"pbtnGetValue", "get_Value", {2e9}, "spinValue", "1000000000.00"},
        {"pbtnGetValue", "get_Value", {-5}, "spinValue", "0.00"},
        {"pbtnGetValue", "get_Value", {12.346}, "spinValue", "12.35"},
        {"pushGetBarcodeArrayStatus", "get_BarcodeNumber", {1500}, "spinBarcodeMemNumber", "999"},
        {"pbtnGetRange", "get_SessionEnd", {2e9}, "spinSessionTo", "999999999"},
        {"pbtnGetPictureArrayStatus", "get_PictureNumber", {-1}, "spinPictureMemNumber", "0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.shown.toStdString());
        regn->reset();
        // The number is scripted before the press, because the press is what reads the getter.
        regn->setNumbers(row.getter, row.numbers);
        click(row.button);
        EXPECT_EQ(errorText(), "");
        EXPECT_EQ(child<QAbstractSpinBox>(row.field)->text(), row.shown);
    }
}

// Without a device the outputs keep what they showed, the barcode's description included.
TEST_F(RegnWindowTest, WithoutADeviceTheOutputsStay)
{
    // Marker texts, so that an output cleared by a failed press would show.
    child<QTextEdit>("teBarcodeInfo")->setPlainText("Штрихкод: 1");
    child<QTextEdit>("teEKLZStatus")->setPlainText("Значение КПК #1:\n2");
    child<QLineEdit>("leFiscalPropertyValue")->setText("typed");
    click("pbtnRemoveDevice");
    ASSERT_EQ(child<QComboBox>("cmbDeviceList")->count(), 0);
    for (const char *button : {"pbtnGetBarcode", "pbtnEKLZStatus", "pbtnEKLZGetKPK", "pbtnReadFiscalProperty"}) {
        markLog();
        window->findChild<QAbstractButton *>(button)->click();
        EXPECT_EQ(errorText(), "Несуществующее устройство") << button;
        // The press must end before the driver is called at all, not merely before an output is
        // written.
        EXPECT_EQ(log(AllCalls), QStringList()) << button;
    }
    EXPECT_EQ(child<QTextEdit>("teBarcodeInfo")->toPlainText(), "Штрихкод: 1");
    EXPECT_EQ(child<QTextEdit>("teEKLZStatus")->toPlainText(), "Значение КПК #1:\n2");
    EXPECT_EQ(child<QLineEdit>("leFiscalPropertyValue")->text(), "typed");
}

}  // namespace
