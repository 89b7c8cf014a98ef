// The device list page and the operations tabs as the window shows them:
// start values, the tab widget, and what long names and wide ranges do to
// the layout.
#include "windowslots.h"
#include "windowtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include "extendedlineedit.h"

#include <gtest/gtest.h>

namespace {

using OperationsPage = RegnWindowTest;

// Checks the operations tabs in the state the window opens them in, then the tab widget and the
// layout under strain, then some buttons with no device. Start values are tables of object name
// and expected content, read in a loop for a kind of widget. The layout tests compare size hints
// before and after a change, or the widths of two boxes once the window is shown, so they hold no
// pixel counts of their own. The last test empties the device list first and expects an error text
// and an empty log.
TEST_F(OperationsPage, StartValuesOfTheFourTabs)
{
    struct Row
    {
        const char *name;
        QString text;
    };
    // The texts carry the decimals of a box: two for sums, three for the quantity, none for
    // numbers and types.
    const Row rows[] = {
        {"spinPrice", "5.50"}, {"spinQuantity", "2.345"}, {"spinPositionSum", "12.90"},
        {"spinPositionDiscountInfo", "0.00"}, {"spinDepartment", "0"}, {"spinTaxSum", "0.00"},
        {"spinPositionType", "1"}, {"spinPositionPaymentType", "1"}, {"spinPosFiscalPropertyNumber", "0"},
        {"spinPaymentSumm", "0.00"}, {"spinRemainder", "0.00"}, {"spinChange", "0.00"},
        {"spinDiscountValue", "3.00"}, {"spinDiscountNumber", "0"}, {"spinCashSumm", "100.00"},
        {"spinDocumentNumberFrom", "0"}, {"spinDocumentNumberTo", "0"},
        {"spinReportSessionFrom", "1"}, {"spinReportSessionTo", "2"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(child<QAbstractSpinBox>(row.name)->text(), row.text) << row.name;
    EXPECT_EQ(child<ExtendedLineEdit>("leCommodityName")->text(), "Чипсы с беконом ХРУСТОВ");
    // The key of the chosen item is checked here, the position for the lists below.
    EXPECT_EQ(child<QComboBox>("cmbTaxNumber")->currentData().toInt(), 1);
    for (const char *list : {"cmbChequeType", "cmbCommodityNameWrap", "cmbTaxMode", "cmbPosFiscalPropertyType",
                             "cmbPaymentType", "cmbDiscountType", "cmbReceiptTaxNumber", "cmbDestination",
                             "cmbRegistrationReportType"})
        EXPECT_EQ(child<QComboBox>(list)->currentIndex(), 0) << list;
    const std::pair<const char *, bool> boxes[] = {
        {"cbCheckSumm", false}, {"cbPrintCheck", true}, {"cbRegistrationTestMode", false}, {"cbPiece", false},
        {"cbUseOnlyTaxNumber", false}, {"cbPosFiscalPropertyPrint", false}, {"cbDiscountTestMode", false},
        {"cbCashTestMode", false}, {"cbClearFlag", false}};
    for (const auto &[name, checked] : boxes)
        EXPECT_EQ(child<QCheckBox>(name)->isChecked(), checked) << name;
    // The outputs take no focus; the change box wraps when stepped.
    EXPECT_EQ(child<QWidget>("spinRemainder")->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(child<QWidget>("spinChange")->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(child<QDoubleSpinBox>("spinChange")->wrapping());
}

TEST_F(OperationsPage, TabsInOrderOnTopWithScrollButtonsAndRegistrationFirst)
{
    auto *tabs = child<QTabWidget>("twOperations");
    const QStringList texts = {"Регистрация", "Скидки / надбавки / налоги", "Наличность", "Отчеты"};
    // Has to stop the test on a mismatch: with more tabs than texts the loop would read past the
    // end of the list.
    ASSERT_EQ(tabs->count(), texts.size());
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_EQ(tabs->tabText(i), texts[i]);
    EXPECT_EQ(tabs->tabPosition(), QTabWidget::North);
    EXPECT_EQ(tabs->tabShape(), QTabWidget::Rounded);
    EXPECT_TRUE(tabs->usesScrollButtons());
    EXPECT_FALSE(tabs->documentMode());
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(child<QStackedWidget>("stackedWidgetMain")->currentWidget()->objectName(), "pageOperations");
    // The chosen tab stays while another section is shown.
    tabs->setCurrentIndex(2);
    click("pbtnSectionDevices");
    click("pbtnSectionOperations");
    // Tab 2 is not the start tab, so a page that was reset on return would show 0.
    EXPECT_EQ(tabs->currentIndex(), 2);
}

TEST_F(OperationsPage, ALongDeviceNameWidensNeitherTheListNorThePage)
{
    window->show();
    auto *devices = child<QComboBox>("cmbDeviceList");
    EXPECT_FALSE(devices->isEditable());
    auto *page = child<QWidget>("pageDeviceList");
    // Both hints are taken before the text changes; they are the measure for the comparisons after
    // it.
    const int listWidth = devices->sizeHint().width();
    const int pageWidth = page->sizeHint().width();
    // Two hundred letters would stretch a list that sizes itself by its contents.
    devices->setItemText(devices->currentIndex(), QString(200, QChar(0x0416)));
    EXPECT_EQ(devices->sizeHint().width(), listWidth);
    EXPECT_EQ(page->sizeHint().width(), pageWidth);
    // The minimum hint could grow on its own and push the page wider, so it is held to the old
    // width too.
    EXPECT_LE(devices->minimumSizeHint().width(), listWidth);
}

// The tax sum's fifty-digit range would widen the tab; it takes the width
// of the spin boxes of its column instead.
TEST_F(OperationsPage, TheTaxSumIsAsWideAsThePositionSum)
{
    // The tab has to be current and the window shown before width() is read: a page that isn't
    // visible may not have been laid out yet.
    child<QTabWidget>("twOperations")->setCurrentIndex(0);
    window->show();
    auto *tax = child<QDoubleSpinBox>("spinTaxSum");
    // 1e49 is a one and 49 zeros, fifty digits; a box sized by its range would need room for them.
    EXPECT_DOUBLE_EQ(tax->maximum(), 1e49);
    EXPECT_EQ(tax->width(), child<QWidget>("spinPositionSum")->width());
}

TEST_F(OperationsPage, WithoutADeviceTheOperationsReportTheMissingDevice)
{
    click("pbtnRemoveDevice");
    ASSERT_EQ(child<QComboBox>("cmbDeviceList")->count(), 0);
    for (const char *button : {"pbtnOpenSession", "pbtnPayment", "pbtnDiscount", "pbtnCashGetSumm"}) {
        // The mark sets off the calls of one press from those of the press before.
        markLog();
        child<QAbstractButton>(button)->click();
        EXPECT_EQ(errorText(), "Несуществующее устройство") << button;
        EXPECT_TRUE(log().isEmpty()) << button;
    }
    // pbtnCashGetSumm was pressed last, yet the field still has its start value.
    EXPECT_EQ(child<QDoubleSpinBox>("spinCashSumm")->text(), "100.00");
}

}  // namespace
