// The device list page and the operations tabs of the generated form: each
// tab's controls with their captions (line breaks as shown) and cells, the
// tab widget and grids, and the pages' run of the focus chain.
#include "formfixture.h"
#include "formtable.h"
#include "regnbenchresources.h"
#include "ui_regnmainwindow.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// An empty subclass that only names the suite; window and ui are not declared in it. Each TEST_F
// gets a fixture object of its own, so the tests can run in any order.
class FormOperations : public FormFixture
{
};

// One page of the form with the controls expected on it. Keeping the page beside its rows lets the
// test put the page's name into the failure message.
struct Group
{
    // Used for the trace only. Each row repeats the page in its own third column, so a row moved
    // to another group needs that column changed as well.
    const char *page;
    // Kept in the form expectControls takes, so that a group can be passed on without conversion.
    std::vector<Control> controls;
};

// Hands out the expectations for the device list page and four operations tabs. A new control with
// a caption needs a row here and, if it belongs to a listed tab sequence, a place in the focus
// runs at the end.
const std::vector<Group> &groups()
{
    // Line breaks and spaces in a caption count: pbtnBuyReturn, pbtnPrintLastCheckCopy and
    // pbtnResetChargeDiscount have a space before the break, the other broken captions do not. An
    // empty cell, as for cbCheckSumm, names no grid position. In a full cell the last two numbers
    // are spans: line_3 at 4, 0, 1, 5 crosses columns 0 to 4 of row 4, and pbtnAddFiscalProperty
    // at 19, 3, 2, 1 takes rows 19 and 20 of column 3. The focusPolicy 0 of spinRemainder and
    // spinChange is Qt::NoFocus.
    static const std::vector<Group> table = {
        {"pageDeviceList",
         {
            {"pbtnAddPrinter", "QPushButton", "pageDeviceList", {{"text", "Добавить ПЧ"}}, {"gridLayout_frameDeviceList", 0, 0, 1, 1}},
            {"pbtnAddECR", "QPushButton", "pageDeviceList", {{"text", "Добавить ККТ"}}, {"gridLayout_frameDeviceList", 0, 1, 1, 1}},
            {"pbtnRemoveDevice", "QPushButton", "pageDeviceList", {{"text", "Удалить устройство"}}, {"gridLayout_frameDeviceList", 1, 0, 1, 1}},
            {"pbtnRenameDevice", "QPushButton", "pageDeviceList", {{"text", "Переименовать устройство"}}, {"gridLayout_frameDeviceList", 1, 1, 1, 1}},
            {"label_127", "QLabel", "pageDeviceList", {{"text", "Устройство печати:"}}, {"gridLayout_frameDeviceList", 3, 0, 1, 1}},
         }},
        {"tabRegistration",
         {
            {"cbCheckSumm", "QCheckBox", "tabRegistration", {{"text", "Проверять сумму"}}, {}},
            {"cbPrintCheck", "QCheckBox", "tabRegistration", {{"text", "Печатать чек"}}, {}},
            {"cbRegistrationTestMode", "QCheckBox", "tabRegistration", {{"text", "Тестовый режим"}}, {}},
            {"label_30", "QLabel", "tabRegistration", {{"text", "Текст смены:"}}, {"gridLayout_tabRegistration", 1, 0, 1, 1}},
            {"label_9", "QLabel", "tabRegistration", {{"text", "Тип чека:"}}, {"gridLayout_tabRegistration", 2, 0, 1, 1}},
            {"label_151", "QLabel", "tabRegistration", {{"text", "E-mail / телефон\nпользователя:"}}, {"gridLayout_tabRegistration", 3, 0, 1, 1}},
            {"label_4", "QLabel", "tabRegistration", {{"text", "Название:"}}, {"gridLayout_tabRegistration", 5, 0, 1, 1}},
            {"label_8", "QLabel", "tabRegistration", {{"text", "Перенос текста:"}}, {"gridLayout_tabRegistration", 6, 0, 1, 1}},
            {"label_5", "QLabel", "tabRegistration", {{"text", "Цена:"}}, {"gridLayout_tabRegistration", 7, 0, 1, 1}},
            {"label_6", "QLabel", "tabRegistration", {{"text", "Количество:"}}, {"gridLayout_tabRegistration", 8, 0, 1, 1}},
            {"label_20", "QLabel", "tabRegistration", {{"text", "Сумма позиции:"}}, {"gridLayout_tabRegistration", 9, 0, 1, 1}},
            {"label_136", "QLabel", "tabRegistration", {{"text", "Информация о скидке:"}}, {"gridLayout_tabRegistration", 10, 0, 1, 1}},
            {"label_7", "QLabel", "tabRegistration", {{"text", "Секция:"}}, {"gridLayout_tabRegistration", 11, 0, 1, 1}},
            {"label_132", "QLabel", "tabRegistration", {{"text", "Ставка налога:"}}, {"gridLayout_tabRegistration", 12, 0, 1, 1}},
            {"label_130", "QLabel", "tabRegistration", {{"text", "Сумма налога:"}}, {"gridLayout_tabRegistration", 13, 0, 1, 1}},
            {"label_117", "QLabel", "tabRegistration", {{"text", "Режим работы\nс налогом:"}}, {"gridLayout_tabRegistration", 14, 0, 1, 1}},
            {"label_133", "QLabel", "tabRegistration", {{"text", "Предмет расчета:"}}, {"gridLayout_tabRegistration", 15, 0, 1, 1}},
            {"label_135", "QLabel", "tabRegistration", {{"text", "Способ расчета:"}}, {"gridLayout_tabRegistration", 16, 0, 1, 1}},
            {"label_137", "QLabel", "tabRegistration", {{"text", "Классификатор:"}}, {"gridLayout_tabRegistration", 17, 0, 1, 1}},
            {"label_157", "QLabel", "tabRegistration", {{"text", "Номер реквизита:"}}, {"gridLayout_tabRegistration", 19, 0, 1, 1}},
            {"label_159", "QLabel", "tabRegistration", {{"text", "Тип значения реквизита:"}}, {"gridLayout_tabRegistration", 20, 0, 1, 1}},
            {"label_158", "QLabel", "tabRegistration", {{"text", "Значение реквизита:"}}, {"gridLayout_tabRegistration", 21, 0, 1, 1}},
            {"line_3", "QFrame", "tabRegistration", {{"frameShape", "4"}, {"frameShadow", "48"}}, {"gridLayout_tabRegistration", 4, 0, 1, 5}},
            {"line_7", "QFrame", "tabRegistration", {{"frameShape", "4"}, {"frameShadow", "48"}}, {"gridLayout_tabRegistration", 18, 0, 1, 5}},
            {"line_4", "QFrame", "tabRegistration", {{"frameShape", "4"}, {"frameShadow", "48"}}, {"gridLayout_tabRegistration", 22, 0, 1, 5}},
            {"pbtnOpenCheque", "QPushButton", "tabRegistration", {{"text", "Открыть чек"}}, {"gridLayout_sessionButtons", 0, 0, 1, 1}},
            {"pbtnOpenSession", "QPushButton", "tabRegistration", {{"text", "Открыть смену"}}, {"gridLayout_sessionButtons", 0, 1, 1, 1}},
            {"pbtnRecWriteFiscalProperty", "QPushButton", "tabRegistration", {{"text", "Записать реквизит"}}, {"gridLayout_sessionButtons", 1, 0, 1, 1}},
            {"pbtnSell", "QPushButton", "tabRegistration", {{"text", "Продажа / приход"}}, {"gridLayout_positionButtons", 0, 0, 1, 1}},
            {"pbtnBuy", "QPushButton", "tabRegistration", {{"text", "Покупка / расход"}}, {"gridLayout_positionButtons", 0, 1, 1, 1}},
            {"pbtnSellReturn", "QPushButton", "tabRegistration", {{"text", "Возврат\nпродажи / прихода"}}, {"gridLayout_positionButtons", 1, 0, 1, 1}},
            {"pbtnBuyReturn", "QPushButton", "tabRegistration", {{"text", "Возврат \nпокупки / расхода"}}, {"gridLayout_positionButtons", 1, 1, 1, 1}},
            {"pbtnSellAnnulate", "QPushButton", "tabRegistration", {{"text", "Аннулир. продажи"}}, {"gridLayout_positionButtons", 2, 0, 1, 1}},
            {"pbtnBuyAnnulate", "QPushButton", "tabRegistration", {{"text", "Аннулир. покупки"}}, {"gridLayout_positionButtons", 2, 1, 1, 1}},
            {"pbtnCorrection", "QPushButton", "tabRegistration", {{"text", "Коррекция прихода"}}, {"gridLayout_positionButtons", 3, 0, 1, 1}},
            {"pbtnBuyCorrection", "QPushButton", "tabRegistration", {{"text", "Коррекция расхода"}}, {"gridLayout_positionButtons", 3, 1, 1, 1}},
            {"pbtnReturnCorrection", "QPushButton", "tabRegistration", {{"text", "Коррекция\nвозврата прихода"}}, {"gridLayout_positionButtons", 4, 0, 1, 1}},
            {"pbtnBuyReturnCorrection", "QPushButton", "tabRegistration", {{"text", "Коррекция\nвозврата расхода"}}, {"gridLayout_positionButtons", 4, 1, 1, 1}},
            {"pbtnStorno", "QPushButton", "tabRegistration", {{"text", "Сторно"}}, {"gridLayout_positionButtons", 5, 1, 1, 1}},
            {"cbPiece", "QCheckBox", "tabRegistration", {{"text", "Штучный товар"}}, {}},
            {"cbUseOnlyTaxNumber", "QCheckBox", "tabRegistration", {{"text", "Использовать только ставку налога"}}, {}},
            {"pbtnAddFiscalProperty", "QPushButton", "tabRegistration", {{"text", "Добавить\nреквизит"}}, {"gridLayout_tabRegistration", 19, 3, 2, 1}},
            {"pbtnResetFiscalProperties", "QPushButton", "tabRegistration", {{"text", "Очистить\nреквизиты"}}, {"gridLayout_tabRegistration", 19, 4, 2, 1}},
            {"cbPosFiscalPropertyPrint", "QCheckBox", "tabRegistration", {{"text", "Печатать реквизит"}}, {}},
            {"label_13", "QLabel", "tabRegistration", {{"text", "Тип оплаты / закрытия:"}}, {"gridLayout_payment", 0, 0, 1, 1}},
            {"label_52", "QLabel", "tabRegistration", {{"text", "Сумма оплаты:"}}, {"gridLayout_payment", 1, 0, 1, 1}},
            {"label_12", "QLabel", "tabRegistration", {{"text", "Остаток / сдача:"}}, {"gridLayout_payment", 2, 0, 1, 1}},
            {"spinRemainder", "QDoubleSpinBox", "tabRegistration", {{"focusPolicy", "0"}}, {}},
            {"spinChange", "QDoubleSpinBox", "tabRegistration", {{"focusPolicy", "0"}}, {}},
            {"pbtnPayment", "QPushButton", "tabRegistration", {{"text", "Оплата"}}, {"gridLayout_closeButtons", 0, 0, 1, 1}},
            {"pbtnStornoPayment", "QPushButton", "tabRegistration", {{"text", "Отмена оплаты"}}, {"gridLayout_closeButtons", 0, 1, 1, 1}},
            {"pbtnCloseCheque", "QPushButton", "tabRegistration", {{"text", "Закрыть чек"}}, {"gridLayout_closeButtons", 1, 0, 1, 1}},
            {"pbtnCancelCheque", "QPushButton", "tabRegistration", {{"text", "Отменить чек"}}, {"gridLayout_closeButtons", 1, 1, 1, 1}},
            {"pbtnPrintLastCheckCopy", "QPushButton", "tabRegistration", {{"text", "Печать \nпоследнего чека"}}, {"gridLayout_closeButtons", 2, 0, 1, 1}},
            {"pbtnNewDocument", "QPushButton", "tabRegistration", {{"text", "Новый\nдокумент"}}, {"gridLayout_closeButtons", 2, 1, 1, 1}},
         }},
        {"tabDiscounts",
         {
            {"cbDiscountTestMode", "QCheckBox", "tabDiscounts", {{"text", "Тестовый режим"}}, {"gridLayout_tabDiscounts", 0, 1, 1, 1}},
            {"label_11", "QLabel", "tabDiscounts", {{"text", "Сумма / процент:"}}, {"gridLayout_discountInputs", 0, 0, 1, 1}},
            {"label_29", "QLabel", "tabDiscounts", {{"text", "Тип скидки / надбавки:"}}, {"gridLayout_discountInputs", 1, 0, 1, 1}},
            {"label_15", "QLabel", "tabDiscounts", {{"text", "Номер налоговой ставки:"}}, {"gridLayout_discountInputs", 2, 0, 1, 1}},
            {"label_129", "QLabel", "tabDiscounts", {{"text", "Номер скидки / надбавки:"}}, {"gridLayout_discountInputs", 3, 0, 1, 1}},
            {"label_14", "QLabel", "tabDiscounts", {{"text", "Область действия:"}}, {"gridLayout_discountInputs", 4, 0, 1, 1}},
            {"pbtnDiscount", "QPushButton", "tabDiscounts", {{"text", "Скидка"}}, {"gridLayout_tabDiscounts", 1, 1, 1, 1}},
            {"pbtnCharge", "QPushButton", "tabDiscounts", {{"text", "Надбавка"}}, {"gridLayout_tabDiscounts", 1, 1, 1, 1}},
            {"pbtnResetChargeDiscount", "QPushButton", "tabDiscounts", {{"text", "Отменить \nскидку / надбавку"}}, {"gridLayout_tabDiscounts", 1, 1, 1, 1}},
            {"pbtnTax", "QPushButton", "tabDiscounts", {{"text", "Налог"}}, {"gridLayout_tabDiscounts", 1, 1, 1, 1}},
            {"pbtnStornoTax", "QPushButton", "tabDiscounts", {{"text", "Отменить налог"}}, {"gridLayout_tabDiscounts", 1, 1, 1, 1}},
         }},
        {"tabSumm",
         {
            {"cbCashTestMode", "QCheckBox", "tabSumm", {{"text", "Тестовый режим"}}, {}},
            {"label_10", "QLabel", "tabSumm", {{"text", "Сумма:"}}, {"gridLayout_tabSumm", 1, 0, 1, 1}},
            {"pbtnCashIncome", "QPushButton", "tabSumm", {{"text", "Внесение"}}, {"gridLayout_tabSumm", 1, 2, 1, 1}},
            {"pbtnCashOutcome", "QPushButton", "tabSumm", {{"text", "Выплата"}}, {"gridLayout_tabSumm", 2, 2, 1, 1}},
            {"pbtnCashGetSumm", "QPushButton", "tabSumm", {{"text", "Сумма в ДЯ"}}, {"gridLayout_tabSumm", 3, 2, 1, 1}},
         }},
        {"tabReports",
         {
            {"label_3", "QLabel", "tabReports", {{"text", "Тип отчета:"}}, {"gridLayout_tabReports", 0, 0, 1, 1}},
            {"label_16", "QLabel", "tabReports", {{"text", "Номер документа с:"}}, {"gridLayout_tabReports", 1, 0, 1, 1}},
            {"label_164", "QLabel", "tabReports", {{"text", "Номер документа по:"}}, {"gridLayout_tabReports", 2, 0, 1, 1}},
            {"label_114", "QLabel", "tabReports", {{"text", "Номер смены с:"}}, {"gridLayout_tabReports", 3, 0, 1, 1}},
            {"label_163", "QLabel", "tabReports", {{"text", "Номер смены по:"}}, {"gridLayout_tabReports", 4, 0, 1, 1}},
            {"cbClearFlag", "QCheckBox", "tabReports", {{"text", "Обнулять ЭЖ"}, {"tristate", "false"}}, {}},
            {"pbtnRegistrationReport", "QPushButton", "tabReports", {{"text", "Снять отчет"}}, {"gridLayout_tabReports", 6, 2, 1, 1}},
         }},
    };
    // The reference is to a static built once, so it outlives each caller. The five buttons of
    // tabDiscounts all name the cell 1, 1, which places them in the tab's grid but says nothing of
    // their order among themselves; their sequence appears only in the focus run of that tab.
    return table;
}

// Walks the pages one by one instead of passing a single list, so that a failure can be traced to
// its page.
TEST_F(FormOperations, EachTabsControlsWithTheirCaptionsAndCells)
{
    for (const Group &group : groups()) {
        // Lasts until the end of the loop pass, so it also covers failures reported from inside
        // expectControls.
        SCOPED_TRACE(group.page);
        // A fatal GoogleTest assertion leaves only the function it stands in, so a failure inside
        // the helper does not keep the loop from going on to the next page.
        expectControls(window, group.controls);
    }
}

// Covers what the control table has no column for: page layouts, tab widget settings, grid
// spacings and size policies. The ASSERT lines guard pointers used right after them and end the
// whole test when they fail; the EXPECT lines let it go on.
TEST_F(FormOperations, TheTabWidgetGridsAndSizePolicies)
{
    // styleSheet() returns only the sheet set on this very widget, so one inherited from a parent
    // or the application does not disturb the check.
    EXPECT_EQ(ui.pageDeviceList->styleSheet(), "");
    // Without an edit field the user can pick an entry of the list but not type one.
    EXPECT_FALSE(ui.cmbDeviceList->isEditable());
    // The braced list needs both pointers to have the same type, so adding a page of another
    // widget class here would not build without a cast.
    for (QWidget *page : {ui.pageDeviceList, ui.pageOperations}) {
        SCOPED_TRACE(page->objectName().toStdString());
        // qobject_cast gives null for a missing layout as well as for one of another class. The
        // check has to come before the next two lines, which go through page->layout().
        ASSERT_NE(qobject_cast<QVBoxLayout *>(page->layout()), nullptr);
        EXPECT_EQ(page->layout()->count(), 1);
        // A default QMargins is zero on all four sides, so the page adds no border of its own
        // around its single item.
        EXPECT_EQ(page->layout()->contentsMargins(), QMargins());
    }
    // widget() is null when the item is a nested layout or a spacer, so the match also shows that
    // the tab widget sits directly in the page.
    EXPECT_EQ(ui.pageOperations->layout()->itemAt(0)->widget(), ui.twOperations);
    EXPECT_EQ(ui.twOperations->tabPosition(), QTabWidget::North);
    EXPECT_EQ(ui.twOperations->tabShape(), QTabWidget::Rounded);
    // With scroll buttons the tabs that do not fit into a narrow window stay reachable instead of
    // forcing it wider.
    EXPECT_TRUE(ui.twOperations->usesScrollButtons());
    EXPECT_FALSE(ui.twOperations->documentMode());
    // The cells in groups() are positions in grids, and this pins that each tab page has a grid as
    // its top layout. A page without a layout fails too, since the cast of null is null. The index
    // is printed because nothing else in the message would name the tab.
    for (int i = 0; i < ui.twOperations->count(); ++i)
        EXPECT_NE(qobject_cast<QGridLayout *>(ui.twOperations->widget(i)->layout()), nullptr) << i;

    // Expected gaps of one grid, in pixels. Only the horizontal one can be left open; the vertical
    // one is compared for each entry.
    struct Spacing
    {
        // Object name of the layout, not of the page that holds it.
        const char *grid;
        int horizontal;  // -1: the style's
        int vertical;
    };
    // For gridLayout_payment both gaps are compared, 6 across and 2 down. For
    // gridLayout_tabRegistration the -1 skips the horizontal check and only the 1 is compared.
    const Spacing spacings[] = {
        {"gridLayout_tabRegistration", -1, 1}, {"gridLayout_sessionButtons", -1, 2},
        {"gridLayout_positionButtons", -1, 2}, {"gridLayout_closeButtons", -1, 2},
        {"gridLayout_payment", 6, 2},
    };
    for (const Spacing &spacing : spacings) {
        // Layouts are QObjects with names, so findChild reaches them like widgets, including grids
        // nested in other layouts.
        const auto *grid = window.findChild<QGridLayout *>(spacing.grid);
        ASSERT_NE(grid, nullptr) << spacing.grid;
        // A grid without a horizontal spacing of its own reports the one of the current style,
        // which differs between platforms. Comparing it with a fixed number would tie the test to
        // one style.
        if (spacing.horizontal >= 0) {
            EXPECT_EQ(grid->horizontalSpacing(), spacing.horizontal) << spacing.grid;
        }
        EXPECT_EQ(grid->verticalSpacing(), spacing.vertical) << spacing.grid;
    }
    // The tax sum's fifty-digit range gives no width of its own: the column's.
    EXPECT_DOUBLE_EQ(ui.spinTaxSum->maximum(), 1e49);

    // Expected size policy of one widget, with the two directions kept apart so that a failure
    // tells which one is off.
    struct Policy
    {
        const char *name;
        QSizePolicy::Policy horizontal;
        QSizePolicy::Policy vertical;
    };
    // The maximum of 1e49 has fifty digits, and a spin box derives its width hint from its range;
    // Ignored drops that hint for spinTaxSum. Expanding fields take the spare width of their tab,
    // while the labels of rows 0 to 2 on the reports tab are Fixed and keep the width of their
    // text. Fixed in the vertical direction holds a control at the height of its hint.
    const Policy policies[] = {
        {"spinTaxSum", QSizePolicy::Ignored, QSizePolicy::Fixed},
        {"spinDiscountValue", QSizePolicy::Expanding, QSizePolicy::Fixed},
        {"cmbDiscountType", QSizePolicy::Expanding, QSizePolicy::Fixed},
        {"cmbDestination", QSizePolicy::Expanding, QSizePolicy::Fixed},
        {"spinCashSumm", QSizePolicy::Expanding, QSizePolicy::Fixed},
        {"cmbRegistrationReportType", QSizePolicy::Expanding, QSizePolicy::Fixed},
        {"spinDocumentNumberFrom", QSizePolicy::Expanding, QSizePolicy::Fixed},
        {"spinDocumentNumberTo", QSizePolicy::Expanding, QSizePolicy::Fixed},
        {"cbClearFlag", QSizePolicy::Expanding, QSizePolicy::Fixed},
        {"pbtnRegistrationReport", QSizePolicy::Minimum, QSizePolicy::Fixed},
        {"label_3", QSizePolicy::Fixed, QSizePolicy::Preferred},
        {"label_16", QSizePolicy::Fixed, QSizePolicy::Preferred},
        {"label_164", QSizePolicy::Fixed, QSizePolicy::Preferred},
    };
    for (const Policy &policy : policies) {
        // The list mixes spin boxes, combo boxes, buttons and labels, so the lookup goes by the
        // common base class and the name alone decides.
        const QWidget *widget = window.findChild<QWidget *>(policy.name);
        ASSERT_NE(widget, nullptr) << policy.name;
        // Comparing whole QSizePolicy objects would also bring in stretch factors and the control
        // type, which the table does not state.
        EXPECT_EQ(widget->sizePolicy().horizontalPolicy(), policy.horizontal) << policy.name;
        EXPECT_EQ(widget->sizePolicy().verticalPolicy(), policy.vertical) << policy.name;
    }
}

// The pages' tab stops in their declared order, run by run: Qt links
// nothing to or from a control that takes no focus (the remainder and the
// change), and a tab widget declared later takes its own controls along.
TEST_F(FormOperations, TheTabsControlsFollowOneAnotherInTheFocusChain)
{
    // The first two runs belong to tabRegistration and part at the two spin boxes with focusPolicy
    // 0. The third leads from the device list over the section buttons to pbtnRenameDevice, and
    // the last three take one tab each. A run is not a full list of a tab's controls: the reports
    // run goes from spinDocumentNumberFrom to spinReportSessionFrom, while spinDocumentNumberTo
    // appears only among the size policies.
    const QList<QStringList> runs{
        {"cbCheckSumm", "cbPrintCheck", "cbRegistrationTestMode", "cmbChequeType", "pbtnOpenCheque",
         "pbtnOpenSession", "leUserAddressFiscalProperty", "pbtnRecWriteFiscalProperty", "cmbCommodityNameWrap",
         "spinPrice", "spinQuantity", "spinPositionSum", "spinPositionDiscountInfo", "spinDepartment",
         "cmbTaxNumber", "spinTaxSum", "cmbTaxMode", "spinPositionType", "spinPositionPaymentType",
         "lePositionClassifier", "pbtnSell", "pbtnBuy", "pbtnSellReturn", "pbtnBuyReturn", "pbtnSellAnnulate",
         "pbtnBuyAnnulate", "pbtnCorrection", "pbtnBuyCorrection", "pbtnReturnCorrection",
         "pbtnBuyReturnCorrection", "pbtnStorno", "spinPosFiscalPropertyNumber", "cmbPosFiscalPropertyType",
         "lePosFiscalPropertyValue", "pbtnAddFiscalProperty", "pbtnResetFiscalProperties",
         "cbPosFiscalPropertyPrint", "cmbPaymentType", "spinPaymentSumm"},
        {"pbtnPayment", "pbtnStornoPayment", "pbtnCloseCheque", "pbtnCancelCheque", "pbtnPrintLastCheckCopy",
         "pbtnNewDocument"},
        // The devices button is declared again further on and goes there.
        {"cmbDeviceList", "pbtnSectionOperations", "pbtnSectionService", "pbtnSectionPrint",
         "pbtnSectionRegisters", "pbtnSectionFP", "pbtnSectionProgramming", "pbtnRenameDevice"},
        {"cbDiscountTestMode", "spinDiscountValue", "cmbDiscountType", "spinDiscountNumber", "cmbDestination",
         "pbtnDiscount", "pbtnCharge", "pbtnResetChargeDiscount", "pbtnTax", "pbtnStornoTax"},
        {"cbCashTestMode", "spinCashSumm", "pbtnCashIncome", "pbtnCashOutcome", "pbtnCashGetSumm"},
        {"cmbRegistrationReportType", "spinDocumentNumberFrom", "spinReportSessionFrom", "cbClearFlag"},
    };
    // The widget passed here is also the first name of the first run, so renaming or moving
    // cbCheckSumm touches both places.
    expectRunsInFocusChain(ui.cbCheckSumm, runs);
}

}  // namespace
