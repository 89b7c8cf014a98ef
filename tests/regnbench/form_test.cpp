// The driver window's generated form: the frame, its panels, start pages,
// style sheet and focus chain, applied to a plain main window.
#include "formfixture.h"
#include "formtable.h"
#include "qt_squeezedlabel.h"
#include "regnbenchresources.h"
#include "ui_regnmainwindow.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Pins the window as it stands before any user action, by comparing live widget properties with
// literal expected values. The tests share no state of their own: the window, the ui pointers, the
// child lookup and the focus chain check come from the fixture, and GoogleTest builds a fresh
// fixture object for each test, so they can run in any order. The larger tests hold a local table
// and walk it, so a deliberate change to the form means editing the matching row here. ASSERT is
// used where a later line would dereference or index the checked value, EXPECT where the test can
// usefully go on.
class FormTest : public FormFixture
{
};

TEST_F(FormTest, WindowTitleSizeAndIcon)
{
    EXPECT_EQ(window.objectName(), "RegnMainWindow");
    EXPECT_EQ(window.size(), QSize(1080, 722));
    EXPECT_EQ(window.windowTitle(), "Тест драйверов устройств печати");
    // availableSizes() lists the sizes the icon holds, so the two checks demand 32x32 and 16x16
    // but leave room for further sizes in any order.
    const QList<QSize> sizes = window.windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
}

// One table index drives three things at once: the grid row of the button, the row of the table
// and the index in the stacked widget. For i = 4 the button in grid row 4 must be pbtnSectionFN
// and page 4 must be pageFN. Moving a section therefore means moving its button, its page and its
// table row together.
TEST_F(FormTest, SectionButtonsAndPagesInOrder)
{
    struct Section
    {
        // Object names are ASCII and stay plain char pointers, which also lets SCOPED_TRACE print
        // them directly.
        const char *button;
        QString caption;
        const char *page;
    };
    const Section sections[] = {
        {"pbtnSectionDevices", "Устройства", "pageDeviceList"},
        {"pbtnSectionOperations", "Операции", "pageOperations"},
        {"pbtnSectionPrint", "Печать", "pagePrint"},
        {"pbtnSectionFP", "ФП / ЭКЛЗ / ЭЖ", "pageFiscalEKLZ"},
        {"pbtnSectionFN", "ФН", "pageFN"},
        {"pbtnSectionProgramming", "Программирование", "pageProgramming"},
        {"pbtnSectionRegisters", "Регистры", "pageRegisters"},
        {"pbtnSectionQueries", "Запросы", "pageQueries"},
        {"pbtnSectionDataReports", "Данные", "pageDataReports"},
        {"pbtnSectionLowLevel", "Нижний уровень", "pageLowLevel"},
        {"pbtnSectionService", "Сервис", "pageService"},
        {"pbtnSectionControl", "Управление", "pagePeripherials"},
        {"pbtnSectionSD", "Внешний носитель", "pageSD"},
        {"pbtnSectionExternalDevices", "Внешние\nустройства", "pageExternalDevices"},
    };
    // The cast yields null if the column is laid out by anything but a grid, and the assertion
    // below stops the test before the grid is used.
    auto *column = qobject_cast<QGridLayout *>(ui.scrollAreaWidgetContents->layout());
    ASSERT_NE(column, nullptr);
    // Equal counts are required before the loop, because widget(i) returns null past the last
    // page. The check also catches a page added to the form without a row here: the table has 14
    // rows, so a fifteenth page fails at once.
    ASSERT_EQ(ui.stackedWidgetMain->count(), int(std::size(sections)));
    for (int i = 0; i < int(std::size(sections)); ++i) {
        SCOPED_TRACE(sections[i].button);
        auto *button = qobject_cast<QPushButton *>(column->itemAtPosition(i, 0)->widget());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->objectName(), sections[i].button);
        EXPECT_EQ(button->text(), sections[i].caption);
        EXPECT_TRUE(button->isCheckable());
        // No button is checked at the start, even the one whose page is showing: the form opens on
        // pageFN, yet pbtnSectionFN must be unchecked too.
        EXPECT_FALSE(button->isChecked());
        EXPECT_EQ(ui.stackedWidgetMain->widget(i)->objectName(), sections[i].page);
    }
    int left, top, right, bottom;
    column->getContentsMargins(&left, &top, &right, &bottom);
    // The four margins are compared as one list, so a failure shows them together. Only the right
    // side has a gap, 5 pixels.
    EXPECT_EQ(QList<int>({left, top, right, bottom}), QList<int>({0, 0, 5, 0}));
    // A grid layout reports one spacing only when its horizontal and vertical values agree, and -1
    // otherwise, so 3 here pins both.
    EXPECT_EQ(column->spacing(), 3);
    EXPECT_EQ(ui.scrollArea->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(ui.scrollArea->widgetResizable());
}

// Checks which page each container opens on, along with the names and order of the tabs. The outer
// stack starts on pageFN, which is index 4 rather than the first page.
TEST_F(FormTest, StartPagesAndTabs)
{
    EXPECT_EQ(ui.stackedWidgetMain->currentWidget()->objectName(), "pageFN");
    struct Row
    {
        QTabWidget *tabs;
        // Index of the tab open at the start. Only twOperations differs from 0: its 1 selects
        // tabDiscounts, the second entry in its page list.
        int current;
        QStringList pages;
        QStringList captions;
    };
    const Row rows[] = {
        {ui.twOperations, 1, {"tabRegistration", "tabDiscounts", "tabSumm", "tabReports"},
         {"Регистрация", "Скидки / надбавки / налоги", "Наличность", "Отчеты"}},
        {ui.twPrint, 0, {"tabText", "tabField", "tabBarcodes", "tabPictures"},
         {"Текст", "Текстовые поля", "Штрихкоды", "Изображения"}},
        {ui.twFiscalEKLZ, 0, {"tabFiscal", "tabEKLZ", "tabFiscalReports"}, {"ФП", "ЭКЛЗ", "Отчеты"}},
        {ui.twProgramming, 0, {"tabTables", "tabPicturesInMem", "tab_3"},
         {"Таблицы", "Изображения в памяти", "Штрихкоды в памяти"}},
        {ui.twExternalDevices, 0, {"tabScanner", "tabPinPad", "tabModem", "tabWiFi"},
         {"Сканер", "Пинпад", "Модем", "Wi-Fi"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.tabs->objectName().toStdString());
        EXPECT_EQ(row.tabs->currentIndex(), row.current);
        // Names and captions are gathered in full and compared as lists, so a missing, extra or
        // swapped tab fails and the message shows both sequences. It also avoids indexing the
        // expected lists with a count taken from the widget.
        QStringList pages, captions;
        for (int i = 0; i < row.tabs->count(); ++i) {
            pages << row.tabs->widget(i)->objectName();
            captions << row.tabs->tabText(i);
        }
        EXPECT_EQ(pages, row.pages);
        EXPECT_EQ(captions, row.captions);
    }
    EXPECT_EQ(ui.stackedWidgetBarcodes->currentWidget()->objectName(), "pageSimpleBarcodes");
    EXPECT_EQ(ui.stackedWidgetBarcodes->count(), 3);
}

// Looks the controls up by object name as plain QWidget, then checks the concrete class and the
// caption through the meta-object. That lets one table cover buttons, a check box and labels,
// which share no common base with a text() method.
TEST_F(FormTest, RightHandPanels)
{
    struct Row
    {
        const char *name;
        // Compared with the exact class name from the meta-object, so a subclass with its own
        // Q_OBJECT does not pass for its base. This is what tells the SqueezedLabel row from the
        // plain QLabel rows.
        const char *className;
        QString caption;
    };
    const Row rows[] = {
        {"pbtnProperties", "QPushButton", "Свойства"}, {"cbEnable", "QCheckBox", "Включено"},
        {"label", "QLabel", "Режим:"},                {"label_2", "QLabel", "Пароль:"},
        {"pbtnSetMode", "QPushButton", "Войти"},      {"pbtnResetMode", "QPushButton", "Выйти"},
        {"lbCharLineLength", "QLabel", ""},           {"lbSessionState", "QLabel", ""},
        {"lbChequeState", "QLabel", ""},              {"lbCurrentDeviceName", "SqueezedLabel", ""},
    };
    for (const Row &row : rows) {
        QWidget *widget = child<QWidget>(row.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), row.className) << row.name;
        // Reading the property by name needs no cast to the concrete type.
        const QVariant text = widget->property("text");
        EXPECT_EQ(text.toString(), row.caption) << row.name;
    }
    for (const char *frame : {"frameDevices", "frameModes", "frameInfo"}) {
        auto *panel = child<QFrame>(frame);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->frameShape(), QFrame::StyledPanel);
        EXPECT_EQ(panel->frameShadow(), QFrame::Raised);
    }
    // Equal minimum and maximum fix the width at 150 pixels, so a long device name cannot widen
    // the panel.
    EXPECT_EQ(ui.lbCurrentDeviceName->minimumWidth(), 150);
    EXPECT_EQ(ui.lbCurrentDeviceName->maximumWidth(), 150);
    EXPECT_TRUE(ui.lbCurrentDeviceName->wordWrap());
    EXPECT_EQ(ui.lePassword->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(ui.lePassword->text().isEmpty());
    EXPECT_EQ(ui.cmbMode->minimumContentsLength(), 5);
}

// Splits the style sheet into rules with a regular expression and compares the selectors as an
// ordered list, then checks that no child widget carries a tooltip.
TEST_F(FormTest, StyleSheetHasItsSixRulesAndNoControlATooltip)
{
    // The ":/" prefix reads from the Qt resources built into the program, so the file opens only
    // if they are linked in and registered.
    QFile sheet(":/qss/regn_t.qss");
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(sheet.readAll());
    QStringList selectors;
    // Group 1 takes everything between the previous closing brace and the next opening one, line
    // breaks included, and trimming leaves the selector. For "#scrollArea { ... }" that gives
    // "#scrollArea". A comment placed between two rules would become part of the next selector and
    // fail the comparison.
    QRegularExpressionMatchIterator rules = QRegularExpression("([^{}]+)\\{([^}]*)\\}").globalMatch(text);
    while (rules.hasNext())
        selectors << rules.next().captured(1).trimmed();
    EXPECT_EQ(selectors, (QStringList{"#scrollArea", "#scrollAreaWidgetContents",
                                      "#scrollAreaWidgetContents QPushButton:checked", "#statusbar::item",
                                      "#statusbar", "QTabBar QToolButton"}));
    // A literal text match, so even a change of spacing inside this declaration fails.
    EXPECT_TRUE(text.contains("border: 2px solid gray;"));

    // findChildren searches the whole tree below the window, nested pages included, but does not
    // return the window itself.
    for (const QWidget *widget : window.findChildren<QWidget *>())
        EXPECT_TRUE(widget->toolTip().isEmpty()) << widget->objectName().toStdString();
}

// Cuts the declared order into runs at the names that break the chain, then hands the runs to the
// fixture's check together with the first declared control.
TEST_F(FormTest, FocusChainHoldsTheDeclaredOrder)
{
    // The form's declared tab stops, a name given twice at its later place.
    // The form's declared tab stops, a name given twice at its later place.
    const QStringList declared{
        "cbCheckSumm",
        "cbPrintCheck",
        "cbRegistrationTestMode",
        "cmbChequeType",
        "leUserAddressFiscalProperty",
        "cmbCommodityNameWrap",
        "spinPrice",
        "spinQuantity",
        "spinPositionSum",
        "spinPositionDiscountInfo",
        "spinDepartment",
        "cmbTaxNumber",
        "spinTaxSum",
        "cmbTaxMode",
        "spinPositionType",
        "spinPositionPaymentType",
        "lePositionClassifier",
        "pbtnSell",
        "spinPosFiscalPropertyNumber",
        "cmbPosFiscalPropertyType",
        "lePosFiscalPropertyValue",
        "cbPosFiscalPropertyPrint",
        "cmbPaymentType",
        "spinPaymentSumm",
        "spinRemainder",
        "spinChange",
        "cmbDeviceList",
        "pbtnSectionOperations",
        "pbtnSectionService",
        "pbtnSectionPrint",
        "pbtnSectionRegisters",
        "pbtnSectionFP",
        "pbtnSectionProgramming",
        "pbtnRenameDevice",
        "spinDiscountValue",
        "cmbDiscountType",
        "spinDiscountNumber",
        "cmbDestination",
        "cbCashTestMode",
        "spinCashSumm",
        "cmbRegistrationReportType",
        "spinDocumentNumberFrom",
        "spinReportSessionFrom",
        "cbClearFlag",
        "cmbTextWrap",
        "cmbTextAlignment",
        "pbtnPrintText",
        "pbtnPrintHeader",
        "pbtnPrintFooter",
        "cbTextFieldTestMode",
        "cmbFmtTextWrap",
        "cmbFmtTextAlignment",
        "cmbPrintPurpose",
        "cmbCQFontHeight",
        "spinCQFontBrightness",
        "spinCQFontLinespacing",
        "cmbCRFontHeight",
        "spinCRFontBrightness",
        "spinCRFontLinespacing",
        "cbFontDblWidth",
        "cbFontBold",
        "cbFontNegative",
        "cbFontUnderline",
        "pbtnPrintFormattedText",
        "pbtnAddField",
        "cmbBarcodeType",
        "leBarcode",
        "spinBarcodeScale",
        "spinBarcodeLeftMargine",
        "spinBarcodeBottomMargin",
        "cmbBarcodeAlignment",
        "spinBarcodeNumber",
        "cmbBarcodePrintPurpose",
        "rbBarcodeAuto",
        "rbBarcodeSoftware",
        "rbBarcodeHardware",
        "cbBarcodeCheckCRC",
        "cbBarcodePrintText",
        "cbBarcodeDefferedPrint",
        "cmbBarcodeQRCorrection",
        "cmbBarcodeQREncoding",
        "cmbBarcodeQREncodingMode",
        "spinBarcodeQRVersion",
        "spinBarcodePDFCorrection",
        "cmbBarcodePDFPackingMode",
        "spinBarcodePDFProportions",
        "spinBarcodePDFPixelProportions",
        "spinBarcodePDFRows",
        "spinBarcodePDFColumns",
        "cbBarcodePDFUseCorrection",
        "cbBarcodePDFUseProprotions",
        "cbBarcodePDFUseRows",
        "cbBarcodePDFUseColumns",
        "cbBarcodePDFUseCodewords",
        "cbBarcodePDFInvert",
        "spinBarcodeSimpleHeight",
        "pbtnPrintBarcode",
        "pbtnPrintBarcodeByNumber",
        "lePictureFilename",
        "toolbtnPictureFileNameDialog",
        "spinPictureScale",
        "cmbPictureAlignment",
        "spinPictureLeftMargine",
        "spinPrintPictureNumber",
        "pbtnPrintPictureFromFile",
        "pbtnPrintPictureFromDevice",
        "leSerialNumber",
        "leMachineNumber",
        "leINN",
        "leTaxPassword",
        "teEKLZStatus",
        "spinEKLZKPKNumber",
        "dateFrom",
        "dateTo",
        "spinSessionFrom",
        "spinSessionTo",
        "spinReportKPKNumber",
        "cmbFiscalReportType",
        "cmbCaptionPurpose",
        "cmbValuePurpose",
        "spinValue",
        "spinTableNumber",
        "spinRowNumber",
        "spinFieldNumber",
        "cmbFieldType",
        "spinPictureMemNumber",
        "lePictureMemState",
        "leFreeMemory",
        "spinPictureMemWidth",
        "spinPictureMemHeight",
        "lePictureMemFilename",
        "toolbtnPictureMemFileDialog",
        "spinBarcodeMemNumber",
        "leBarcodeFreeMemory",
        "pushGetBarcodeArrayStatus",
        "teBarcodeInfo",
        "cmbRegisterNumber",
        "cmbRegisterChequeType",
        "cmbRegisterPaymentType",
        "cmbOperationType",
        "spinDiscountTypeNumber",
        "spinTaxTypeNumber",
        "cmbCounterType",
        "cmbStepCounterType",
        "cmbPowerSupplyType",
        "cmbCounterDimension",
        "spinRegisterDepartment",
        "spinRegisterCounter",
        "pbtnGetRegister",
        "teRegisterData",
        "teQueryResult",
        "pbtnQueryGetStatus",
        "spinUnitType",
        "cmbDataReportType",
        "cmbECRUnitType",
        "teDataReportResult",
        "leCommandBuffer",
        "cbLowLevelNeedResultFlag",
        "leAnswerBuffer",
        "spinPortNumber",
        "spinTimeoutACK",
        "spinTimeoutENQ",
        "dateEdit",
        "timeEdit",
        "pbtnGetStatus",
        "spinPointPosition",
        "cmbConnectorType",
        "cmbDemoPrintPurpose",
        "spinFrequency",
        "spinDuration",
        "spinDrawerOnTimeout",
        "spinDrawerOffTimeout",
        "spinDrawerOnQuantity",
        "leSDDirectory",
        "leSDFileName",
        "spinSDFileSize",
        "spinSDFileOffset",
        "spinSDFileReadSize",
        "cmbSDFileOpenMode",
        "cmbSDFileOpenType",
        "leSDFileData",
        "lwScannerData",
        "cbScannerEnabled",
        "twPrint",
        "cmbPinPadMode",
        "lePinPadData",
        "lePinPadAnswer",
        "spinReadPinPadSize",
        "teModemStatus",
        "cmbModemMode",
        "cmbModemConnectionType",
        "leModemIpAddress",
        "spinModemIpPort",
        "leModemData",
        "leModemAnswer",
        "spinReadModemSize",
        "pbtnSectionDevices",
        "scrollArea",
        "twProgramming",
        "twFiscalEKLZ",
        "twExternalDevices",
        "pbtnSectionFN",
        "twOperations",
        "lePassword",
        "cbEnable",
        "pbtnResetMode",
        "pbtnSectionQueries",
        "cmbMode",
        "pbtnRemoveDevice",
        "pbtnSetMode",
        "pbtnAddECR",
        "pbtnSectionDataReports",
        "pbtnAddPrinter",
        "pbtnSectionLowLevel",
        "pbtnSectionExternalDevices",
        "pbtnSectionControl",
        "pbtnSectionSD",
        "pbtnProperties",
        "cbFiscalPropertyUser",
        "cmbFiscalPropertyType",
        "spinFiscalPropertyNumber",
        "leFiscalPropertyValue",
        "cbFiscalPropertyPrint",
        "leFNCommandBuffer",
        "leFNAnswerBuffer",
        "cmbFNReportType",
        "spinFNDocNumber"};
    // The first declared name serves as the starting point in the chain, so it must exist before
    // the check at the end uses it.
    QWidget *start = child<QWidget>(declared.first().toLatin1().constData());
    ASSERT_NE(start, nullptr);
    // A tab widget or the scroll area holds controls of its own: the stop
    // declared after it goes behind the last of them. Qt ignores the links to
    // and from a control that takes no Tab focus. So the declared stops fall
    // into runs between such controls, each run kept in order.
    auto splitsRuns = [&](const QString &name) {
        // A name with no widget gives null and does not split, so it stays in its run and reaches
        // the final check instead of being dropped here.
        const QWidget *widget = window.findChild<QWidget *>(name);
        // The policy is a set of bits: StrongFocus contains the TabFocus bit and does not split,
        // while ClickFocus and NoFocus lack it and do.
        return name.startsWith("tw") || name == "scrollArea" || (widget && !(widget->focusPolicy() & Qt::TabFocus));
    };
    // Starts with one empty run, since last() below needs an element to append to.
    QList<QStringList> runs{{}};
    for (const QString &name : declared) {
        // A splitting name goes into no run itself. Neighbours that both split leave an empty run
        // between them: scrollArea followed by twProgramming opens two runs, and the first stays
        // empty.
        if (splitsRuns(name))
            runs.append(QStringList());
        else
            runs.last() << name;
    }
    expectRunsInFocusChain(start, runs);
}

}  // namespace
