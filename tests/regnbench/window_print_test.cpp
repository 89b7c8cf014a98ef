// The printing page as the window shows it: its start values, the barcode
// pages that follow the type list, and its buttons without a device.
#include "modalanswer.h"
#include "qt_utils.h"
#include "windowtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>

#include "extendedlineedit.h"

#include <gtest/gtest.h>

namespace {

using PrintPage = RegnWindowTest;

// Checks the printing page by its widgets and the driver log: start values, the stack of barcode
// pages behind the type list, the picture path and its dialog, and the buttons with no device
// left. The type list drives two things, the page shown by list index and the properties a print
// puts by key; one test follows the pages through jumps, another prints with each type and
// compares both. The test without a device takes the page's state as a list of texts before the
// presses and compares it with the state after them.
TEST_F(PrintPage, StartValuesOfTheFourTabs)
{
    EXPECT_EQ(child<ExtendedLineEdit>("leText")->text(), "Строка для печати");
    EXPECT_EQ(child<ExtendedLineEdit>("leFieldText")->text(), "Строка для печати");
    EXPECT_EQ(child<QLineEdit>("leBarcode")->text(), "1234567");
    EXPECT_EQ(child<QLineEdit>("lePictureFilename")->text(), "");
    const std::pair<const char *, int> keys[] = {
        {"cmbPrintPurpose", 2}, {"cmbBarcodeQREncoding", 1}, {"cmbBarcodeQREncodingMode", 1},
        {"cmbBarcodePrintPurpose", 0}, {"cmbBarcodeQRCorrection", 0}, {"cmbBarcodePDFPackingMode", 0},
    };
    // Compared by key, as the chosen item need not have key 0: cmbPrintPurpose starts on key 2.
    // The lists below are compared by position.
    for (const auto &[name, key] : keys)
        EXPECT_EQ(cmbData(child<QComboBox>(name)), key) << name;
    for (const char *list : {"cmbTextWrap", "cmbTextAlignment", "cmbFmtTextWrap", "cmbFmtTextAlignment",
                             "cmbCQFontHeight", "cmbCRFontHeight", "cmbBarcodeType", "cmbBarcodeAlignment",
                             "cmbPictureAlignment"})
        EXPECT_EQ(child<QComboBox>(list)->currentIndex(), 0) << list;
    EXPECT_EQ(child<QComboBox>("cmbBarcodeType")->currentText(), "0 - EAN8");
    const std::pair<const char *, QString> numbers[] = {
        {"spinBarcodeScale", "100.00"}, {"spinBarcodeSimpleHeight", "32"}, {"spinBarcodePDFProportions", "50"},
        {"spinBarcodePDFPixelProportions", "300"}, {"spinBarcodePDFRows", "1"}, {"spinBarcodePDFColumns", "3"},
        {"spinBarcodeNumber", "1"}, {"spinBarcodeQRVersion", "0"}, {"spinBarcodePDFCorrection", "0"},
        {"spinBarcodeLeftMargine", "0"}, {"spinBarcodeBottomMargin", "0"}, {"spinPictureScale", "100.00"},
        {"spinPrintPictureNumber", "1"}, {"spinPictureLeftMargine", "0"}, {"spinCQFontIndex", "0"},
        {"spinCRFontLinespacing", "0"},
    };
    for (const auto &[name, text] : numbers)
        EXPECT_EQ(child<QAbstractSpinBox>(name)->text(), text) << name;
    const std::pair<const char *, bool> boxes[] = {
        {"rbBarcodeAuto", true}, {"rbBarcodeSoftware", false}, {"rbBarcodeHardware", false},
        {"cbBarcodePrintText", true}, {"cbBarcodePDFUseProprotions", true}, {"cbBarcodeCheckCRC", false},
        {"cbBarcodeDefferedPrint", false}, {"cbBarcodePDFUseCorrection", false}, {"cbBarcodePDFInvert", false},
        {"cbTextFieldTestMode", false}, {"cbFontDblWidth", false}, {"cbFontBold", false},
    };
    for (const auto &[name, checked] : boxes)
        EXPECT_EQ(child<QAbstractButton>(name)->isChecked(), checked) << name;
    EXPECT_EQ(child<QTabWidget>("twPrint")->currentWidget()->objectName(), "tabText");
    EXPECT_EQ(child<QStackedWidget>("stackedWidgetBarcodes")->currentWidget()->objectName(), "pageSimpleBarcodes");
}

TEST_F(PrintPage, TheChosenTabStaysWhileAnotherSectionIsShown)
{
    click("pbtnSectionPrint");
    // Index 3 is not the start tab, so a page that was reset on return would show.
    child<QTabWidget>("twPrint")->setCurrentIndex(3);
    click("pbtnSectionOperations");
    click("pbtnSectionPrint");
    EXPECT_EQ(child<QTabWidget>("twPrint")->currentWidget()->objectName(), "tabPictures");
}

// By list index: 4 the QR page, 5 the PDF417 page, any other the height page,
// an emptied list's -1 included.
TEST_F(PrintPage, TheTypeListShowsItsPageAndGoingBackShowsTheHeight)
{
    auto *types = child<QComboBox>("cmbBarcodeType");
    auto *pages = child<QStackedWidget>("stackedWidgetBarcodes");
    // The steps lead from both special pages to lower indexes, higher ones and no item at all, and
    // back again, so a page that sticks shows up.
    const std::pair<int, const char *> steps[] = {
        {4, "pageQR"}, {0, "pageSimpleBarcodes"}, {5, "pagePDF"}, {6, "pageSimpleBarcodes"},
        {4, "pageQR"}, {-1, "pageSimpleBarcodes"}, {5, "pagePDF"}, {11, "pageSimpleBarcodes"},
    };
    for (const auto &[index, page] : steps) {
        types->setCurrentIndex(index);
        // Qt turns an index past the end of the list into -1, which shows the height page too;
        // without this check 6 or 11 could pass in a list too short.
        ASSERT_EQ(types->currentIndex(), index);
        EXPECT_EQ(pages->currentWidget()->objectName(), page) << "index " << index;
    }
    // The list is emptied from the PDF417 page, because the height page that index 11 left would
    // show no change.
    types->setCurrentIndex(5);
    types->clear();
    EXPECT_EQ(pages->currentWidget()->objectName(), "pageSimpleBarcodes");
}

// The page goes by list index, the print by key: for every type the page
// shown is the one whose properties the print puts.
TEST_F(PrintPage, ThePageShownAndThePropertiesPrintedAgreeForEveryType)
{
    auto *types = child<QComboBox>("cmbBarcodeType");
    auto *pages = child<QStackedWidget>("stackedWidgetBarcodes");
    ASSERT_EQ(types->count(), 12);
    const std::pair<const char *, const char *> ownPut[] = {
        {"pageSimpleBarcodes", "put_Height"}, {"pageQR", "put_BarcodeVersion"}, {"pagePDF", "put_BarcodePackingMode"}};
    for (int index = 0; index < types->count(); ++index) {
        types->setCurrentIndex(index);
        // Index and key have to be equal, or the page chosen by one and the print done by the
        // other could part.
        EXPECT_EQ(cmbData(types), index) << types->currentText().toStdString();
        markLog();
        click("pbtnPrintBarcode");
        const QStringList calls = log();
        EXPECT_TRUE(calls.contains(QString("put_BarcodeType(%1)").arg(index))) << calls.join(' ').toStdString();
        for (const auto &[page, put] : ownPut) {
            const bool shown = pages->currentWidget()->objectName() == page;
            // The bracket ends the name, so a longer operation name that begins the same way isn't
            // counted. A property put twice counts as not done.
            const bool putDone = calls.filter(QString(put) + "(").size() == 1;
            // Works both ways: with the QR page shown, put_BarcodeVersion has to be in the log
            // once, and the puts of the other two pages must not count as done.
            EXPECT_EQ(putDone, shown) << types->currentText().toStdString() << ": " << put;
        }
    }
}

// The path goes to the driver exactly as typed: opening it is the driver's job.
TEST_F(PrintPage, ThePicturePathReachesTheDriverAsTyped)
{
    // An empty path, one with spaces at both ends and Cyrillic letters, and one to a place
    // unlikely to exist: the log has to show them neither trimmed nor held back.
    for (const QString &path : {QString(), QString("  ./картинки/лого 1.PNG "), QString("/nowhere/none.bmp")}) {
        child<QLineEdit>("lePictureFilename")->setText(path);
        markLog();
        click("pbtnPrintPictureFromFile");
        // first() needs a list that isn't empty, so the test stops here if nothing was put.
        ASSERT_FALSE(log().isEmpty());
        EXPECT_EQ(log().first(), QString("put_FileName(\"%1\")").arg(path));
    }
}

// Qt's own dialog, the same on every desktop, and one a test can answer.
TEST_F(PrintPage, ThePictureFileIsChosenInQtsOwnDialog)
{
    child<QLineEdit>("lePictureFilename")->setText("typed.png");
    bool ownDialog = false;
    ModalAnswer cancel("Cancel");
    cancel.inspect([&](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        // The cast gives null for a dialog of another kind; the flag is then false and the check
        // below fails instead of the test crashing.
        ownDialog = files && files->testOption(QFileDialog::DontUseNativeDialog);
    });
    click("toolbtnPictureFileNameDialog");
    ASSERT_TRUE(cancel.answered()) << cancel.error().toStdString();
    EXPECT_TRUE(ownDialog);
    EXPECT_EQ(child<QLineEdit>("lePictureFilename")->text(), "typed.png");
}

// What a person can change on the page, as text.
QStringList pageState(const QWidget *page)
{
    QStringList state;
    // findChildren() goes down the whole tree, so the line edits inside the spin boxes are listed
    // too, besides the boxes themselves.
    for (const QLineEdit *edit : page->findChildren<QLineEdit *>())
        state << edit->objectName() + "=" + edit->text();
    for (const ExtendedLineEdit *edit : page->findChildren<ExtendedLineEdit *>())
        state << edit->objectName() + "=" + edit->text();
    for (const QAbstractSpinBox *box : page->findChildren<QAbstractSpinBox *>())
        state << box->objectName() + "=" + box->text();
    for (const QComboBox *list : page->findChildren<QComboBox *>())
        state << list->objectName() + "=" + QString::number(list->currentIndex());
    for (const QAbstractButton *button : page->findChildren<QAbstractButton *>())
        state << button->objectName() + "=" + QString::number(button->isChecked());
    return state;
}

TEST_F(PrintPage, WithoutADeviceEveryButtonReportsItAndChangesNothing)
{
    click("pbtnRemoveDevice");
    ASSERT_EQ(child<QComboBox>("cmbDeviceList")->count(), 0);
    click("pbtnSectionPrint");
    const QWidget *page = child<QWidget>("pagePrint");
    QStringList buttons;
    for (const QPushButton *button : page->findChildren<QPushButton *>())
        buttons << button->objectName();
    // Both lists are sorted, so the order of the widgets in the form doesn't matter, but a push
    // button added to the page has to be named below.
    buttons.sort();
    QStringList expected{"pbtnPrintText", "pbtnPrintHeader", "pbtnPrintFooter", "pbtnContinuePrint",
                         "pbtnPrintFormattedText", "pbtnAddField", "pbtnPrintBarcode", "pbtnPrintBarcodeByNumber",
                         "pbtnPrintPictureFromFile", "pbtnPrintPictureFromDevice"};
    expected.sort();
    ASSERT_EQ(buttons, expected);
    const QStringList before = pageState(page);
    for (const QString &button : buttons) {
        // Cleared before a press, so the message found after it belongs to this button and not to
        // the one before.
        window->resetError();
        markLog();
        click(button.toLatin1().constData());
        EXPECT_EQ(errorText(), "Несуществующее устройство") << button.toStdString();
        EXPECT_EQ(log(AllCalls), QStringList()) << button.toStdString();
        EXPECT_TRUE(window->isEnabled()) << button.toStdString();
    }
    // Compared once after the last press: a change shows, but not which button made it.
    EXPECT_EQ(pageState(page), before);
}

}  // namespace
