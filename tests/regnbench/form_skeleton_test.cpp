// The form's skeleton: every control the window logic uses, with its class,
// on its page or tab, with the value properties the form gives it. Captions
// join this table as the pages are finished.
#include "regnbenchresources.h"
#include "ui_regnmainwindow.h"

#include <QMainWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

struct Control
{
    const char *name;
    const char *className;
    const char *container;  // the page, tab or inner page it sits on
    std::vector<std::pair<const char *, const char *>> properties;
};

const std::vector<Control> &controls()
{
    static const std::vector<Control> table = {
        {"pbtnAddPrinter", "QPushButton", "pageDeviceList", {}},
        {"pbtnAddECR", "QPushButton", "pageDeviceList", {}},
        {"pbtnRemoveDevice", "QPushButton", "pageDeviceList", {}},
        {"pbtnRenameDevice", "QPushButton", "pageDeviceList", {}},
        {"cmbDeviceList", "QComboBox", "pageDeviceList", {}},
        {"cbCheckSumm", "QCheckBox", "tabRegistration", {}},
        {"cbPrintCheck", "QCheckBox", "tabRegistration", {}},
        {"cbRegistrationTestMode", "QCheckBox", "tabRegistration", {}},
        {"leSessionCaption", "ExtendedLineEdit", "tabRegistration", {}},
        {"cmbChequeType", "QComboBox", "tabRegistration", {}},
        {"leUserAddressFiscalProperty", "QLineEdit", "tabRegistration", {}},
        {"leCommodityName", "ExtendedLineEdit", "tabRegistration", {}},
        {"cmbCommodityNameWrap", "QComboBox", "tabRegistration", {}},
        {"spinPrice", "QDoubleSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "1000000000"}, {"decimals", "2"}, {"singleStep", "1"}}},
        {"spinQuantity", "QDoubleSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "1000000000"}, {"decimals", "3"}, {"singleStep", "1"}}},
        {"spinPositionSum", "QDoubleSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "1000000000000"}, {"decimals", "2"}, {"singleStep", "1"}, {"value", "12.90"}}},
        {"spinPositionDiscountInfo", "QDoubleSpinBox", "tabRegistration", {{"minimum", "-10000000000"}, {"maximum", "10000000000"}, {"decimals", "2"}, {"singleStep", "1"}, {"value", "0.00"}}},
        {"spinDepartment", "QSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}, {"value", "0"}}},
        {"cmbTaxNumber", "QComboBox", "tabRegistration", {}},
        {"spinTaxSum", "QDoubleSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "1e49"}, {"decimals", "2"}, {"singleStep", "1"}, {"value", "0.00"}}},
        {"cmbTaxMode", "QComboBox", "tabRegistration", {}},
        {"spinPositionType", "QSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}}},
        {"spinPositionPaymentType", "QSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}}},
        {"lePositionClassifier", "QLineEdit", "tabRegistration", {}},
        {"pbtnSell", "QPushButton", "tabRegistration", {}},
        {"cbPiece", "QCheckBox", "tabRegistration", {}},
        {"cbUseOnlyTaxNumber", "QCheckBox", "tabRegistration", {}},
        {"spinPosFiscalPropertyNumber", "QSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "65535"}, {"singleStep", "1"}, {"value", "0"}}},
        {"cmbPosFiscalPropertyType", "QComboBox", "tabRegistration", {}},
        {"lePosFiscalPropertyValue", "QLineEdit", "tabRegistration", {}},
        {"cbPosFiscalPropertyPrint", "QCheckBox", "tabRegistration", {}},
        {"cmbPaymentType", "QComboBox", "tabRegistration", {}},
        {"spinPaymentSumm", "QDoubleSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "1000000000"}, {"decimals", "2"}, {"singleStep", "1"}, {"value", "0.00"}}},
        {"spinRemainder", "QDoubleSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "1000000000"}, {"decimals", "2"}, {"value", "0.00"}}},
        {"spinChange", "QDoubleSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "1000000000"}, {"decimals", "2"}, {"value", "0.00"}}},
        {"spinDiscountValue", "QDoubleSpinBox", "tabDiscounts", {{"minimum", "-1000000000"}, {"maximum", "1000000000"}, {"decimals", "2"}, {"singleStep", "1"}}},
        {"cmbDiscountType", "QComboBox", "tabDiscounts", {}},
        {"cmbReceiptTaxNumber", "QComboBox", "tabDiscounts", {}},
        {"spinDiscountNumber", "QSpinBox", "tabDiscounts", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}, {"value", "0"}}},
        {"cmbDestination", "QComboBox", "tabDiscounts", {}},
        {"cbCashTestMode", "QCheckBox", "tabSumm", {}},
        {"spinCashSumm", "QDoubleSpinBox", "tabSumm", {{"minimum", "0"}, {"maximum", "1000000000"}, {"decimals", "2"}, {"singleStep", "1"}}},
        {"cmbRegistrationReportType", "QComboBox", "tabReports", {}},
        {"spinDocumentNumberFrom", "QSpinBox", "tabReports", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}, {"value", "0"}}},
        {"spinDocumentNumberTo", "QSpinBox", "tabReports", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}, {"value", "0"}}},
        {"spinReportSessionFrom", "QSpinBox", "tabReports", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}}},
        {"spinReportSessionTo", "QSpinBox", "tabReports", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}}},
        {"cbClearFlag", "QCheckBox", "tabReports", {}},
        {"leText", "ExtendedLineEdit", "tabText", {}},
        {"cmbTextWrap", "QComboBox", "tabText", {}},
        {"cmbTextAlignment", "QComboBox", "tabText", {}},
        {"leFieldText", "ExtendedLineEdit", "tabField", {}},
        {"cbTextFieldTestMode", "QCheckBox", "tabField", {}},
        {"cmbFmtTextWrap", "QComboBox", "tabField", {}},
        {"cmbFmtTextAlignment", "QComboBox", "tabField", {}},
        {"cmbPrintPurpose", "QComboBox", "tabField", {}},
        {"spinCQFontIndex", "QSpinBox", "tabField", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}, {"value", "0"}}},
        {"cbFontDblWidth", "QCheckBox", "tabField", {}},
        {"cmbCQFontHeight", "QComboBox", "tabField", {}},
        {"cbFontBold", "QCheckBox", "tabField", {}},
        {"spinCQFontBrightness", "QSpinBox", "tabField", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}, {"value", "0"}}},
        {"cbFontNegative", "QCheckBox", "tabField", {}},
        {"spinCQFontLinespacing", "QSpinBox", "tabField", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}, {"value", "0"}}},
        {"cbFontUnderline", "QCheckBox", "tabField", {}},
        {"spinCRFontIndex", "QSpinBox", "tabField", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}, {"value", "0"}}},
        {"cmbCRFontHeight", "QComboBox", "tabField", {}},
        {"spinCRFontBrightness", "QSpinBox", "tabField", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}, {"value", "0"}}},
        {"spinCRFontLinespacing", "QSpinBox", "tabField", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}, {"value", "0"}}},
        {"cmbBarcodeType", "QComboBox", "tabBarcodes", {}},
        {"leBarcode", "QLineEdit", "tabBarcodes", {}},
        {"spinBarcodeScale", "QDoubleSpinBox", "tabBarcodes", {{"minimum", "0.00"}, {"maximum", "1000000000.00"}}},
        {"spinBarcodeLeftMargine", "QSpinBox", "tabBarcodes", {{"minimum", "0"}, {"maximum", "999999999"}, {"value", "0"}}},
        {"rbBarcodeAuto", "QRadioButton", "tabBarcodes", {}},
        {"rbBarcodeSoftware", "QRadioButton", "tabBarcodes", {}},
        {"rbBarcodeHardware", "QRadioButton", "tabBarcodes", {}},
        {"spinBarcodeBottomMargin", "QSpinBox", "tabBarcodes", {{"minimum", "0"}, {"maximum", "999999999"}, {"value", "0"}}},
        {"cbBarcodeCheckCRC", "QCheckBox", "tabBarcodes", {}},
        {"cmbBarcodeAlignment", "QComboBox", "tabBarcodes", {}},
        {"cbBarcodePrintText", "QCheckBox", "tabBarcodes", {}},
        {"spinBarcodeNumber", "QSpinBox", "tabBarcodes", {{"minimum", "0"}, {"maximum", "99"}}},
        {"cbBarcodeDefferedPrint", "QCheckBox", "tabBarcodes", {}},
        {"cmbBarcodePrintPurpose", "QComboBox", "tabBarcodes", {}},
        {"spinBarcodeSimpleHeight", "QSpinBox", "pageSimpleBarcodes", {{"minimum", "0"}, {"maximum", "999999999"}}},
        {"cmbBarcodeQRCorrection", "QComboBox", "pageQR", {}},
        {"cmbBarcodeQREncoding", "QComboBox", "pageQR", {}},
        {"cmbBarcodeQREncodingMode", "QComboBox", "pageQR", {}},
        {"spinBarcodeQRVersion", "QSpinBox", "pageQR", {{"minimum", "0"}, {"maximum", "99"}}},
        {"spinBarcodePDFCorrection", "QSpinBox", "pagePDF", {{"minimum", "0"}, {"maximum", "99"}, {"value", "0"}}},
        {"cmbBarcodePDFPackingMode", "QComboBox", "pagePDF", {}},
        {"spinBarcodePDFProportions", "QSpinBox", "pagePDF", {{"minimum", "0"}, {"maximum", "999999999"}}},
        {"spinBarcodePDFPixelProportions", "QSpinBox", "pagePDF", {{"minimum", "0"}, {"maximum", "999999999"}}},
        {"spinBarcodePDFRows", "QSpinBox", "pagePDF", {{"minimum", "0"}, {"maximum", "999"}}},
        {"spinBarcodePDFColumns", "QSpinBox", "pagePDF", {{"minimum", "0"}, {"maximum", "999"}}},
        {"cbBarcodePDFUseCorrection", "QCheckBox", "pagePDF", {}},
        {"cbBarcodePDFUseProprotions", "QCheckBox", "pagePDF", {}},
        {"cbBarcodePDFUseRows", "QCheckBox", "pagePDF", {}},
        {"cbBarcodePDFUseColumns", "QCheckBox", "pagePDF", {}},
        {"cbBarcodePDFUseCodewords", "QCheckBox", "pagePDF", {}},
        {"cbBarcodePDFInvert", "QCheckBox", "pagePDF", {}},
        {"lePictureFilename", "QLineEdit", "tabPictures", {}},
        {"toolbtnPictureFileNameDialog", "QToolButton", "tabPictures", {}},
        {"spinPictureScale", "QDoubleSpinBox", "tabPictures", {{"minimum", "0.00"}, {"maximum", "1000000000.00"}}},
        {"cmbPictureAlignment", "QComboBox", "tabPictures", {}},
        {"spinPictureLeftMargine", "QSpinBox", "tabPictures", {{"minimum", "0"}, {"maximum", "999999999"}, {"value", "0"}}},
        {"spinPrintPictureNumber", "QSpinBox", "tabPictures", {{"minimum", "0"}, {"maximum", "999999999"}}},
        {"leSerialNumber", "QLineEdit", "tabFiscal", {}},
        {"leMachineNumber", "QLineEdit", "tabFiscal", {}},
        {"leINN", "QLineEdit", "tabFiscal", {}},
        {"leTaxPassword", "QLineEdit", "tabFiscal", {}},
        {"teEKLZStatus", "QTextEdit", "tabEKLZ", {{"readOnly", "true"}}},
        {"spinEKLZKPKNumber", "QSpinBox", "tabEKLZ", {{"minimum", "0"}, {"maximum", "99999999"}, {"value", "0"}}},
        {"dateFrom", "QDateEdit", "tabFiscalReports", {{"displayFormat", "dd.MM.yyyy"}}},
        {"dateTo", "QDateEdit", "tabFiscalReports", {}},
        {"spinSessionFrom", "QSpinBox", "tabFiscalReports", {{"minimum", "0"}, {"maximum", "999999999"}}},
        {"spinSessionTo", "QSpinBox", "tabFiscalReports", {{"minimum", "0"}, {"maximum", "999999999"}}},
        {"spinReportKPKNumber", "QSpinBox", "tabFiscalReports", {{"minimum", "0"}, {"maximum", "999999999"}, {"value", "0"}}},
        {"cmbFiscalReportType", "QComboBox", "tabFiscalReports", {}},
        {"spinFiscalPropertyNumber", "QSpinBox", "pageFN", {{"minimum", "0"}, {"maximum", "65535"}, {"singleStep", "1"}, {"value", "0"}}},
        {"cmbFiscalPropertyType", "QComboBox", "pageFN", {}},
        {"leFiscalPropertyValue", "QLineEdit", "pageFN", {}},
        {"cbFiscalPropertyPrint", "QCheckBox", "pageFN", {}},
        {"cbFiscalPropertyUser", "QCheckBox", "pageFN", {}},
        {"leFNCommandBuffer", "QLineEdit", "pageFN", {}},
        {"leFNAnswerBuffer", "QLineEdit", "pageFN", {{"readOnly", "true"}}},
        {"spinFNDocNumber", "QSpinBox", "pageFN", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}, {"value", "0"}}},
        {"cmbFNReportType", "QComboBox", "pageFN", {}},
        {"cmbCaptionPurpose", "QComboBox", "tabTables", {}},
        {"leCaption", "ExtendedLineEdit", "tabTables", {}},
        {"cmbValuePurpose", "QComboBox", "tabTables", {}},
        {"spinValue", "QDoubleSpinBox", "tabTables", {{"minimum", "0.00"}, {"maximum", "1000000000.00"}, {"singleStep", "1"}, {"value", "0.00"}}},
        {"spinTableNumber", "QSpinBox", "tabTables", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}, {"value", "0"}}},
        {"spinRowNumber", "QSpinBox", "tabTables", {{"minimum", "0"}, {"maximum", "999999999"}, {"value", "0"}}},
        {"spinFieldNumber", "QSpinBox", "tabTables", {{"minimum", "0"}, {"maximum", "999999999"}, {"value", "0"}}},
        {"cmbFieldType", "QComboBox", "tabTables", {}},
        {"leFieldValue", "ExtendedLineEdit", "tabTables", {}},
        {"spinPictureMemNumber", "QSpinBox", "tabPicturesInMem", {{"minimum", "0"}, {"maximum", "999999999"}}},
        {"lePictureMemState", "QLineEdit", "tabPicturesInMem", {{"readOnly", "true"}}},
        {"leFreeMemory", "QLineEdit", "tabPicturesInMem", {{"readOnly", "true"}}},
        {"spinPictureMemWidth", "QSpinBox", "tabPicturesInMem", {{"minimum", "0"}, {"maximum", "999999999"}, {"value", "0"}}},
        {"spinPictureMemHeight", "QSpinBox", "tabPicturesInMem", {}},
        {"lePictureMemFilename", "QLineEdit", "tabPicturesInMem", {}},
        {"toolbtnPictureMemFileDialog", "QToolButton", "tabPicturesInMem", {}},
        {"lePicture", "QLabel", "tabPicturesInMem", {}},
        {"spinBarcodeMemNumber", "QSpinBox", "tab_3", {{"minimum", "0"}, {"maximum", "999"}, {"singleStep", "1"}, {"value", "0"}}},
        {"leBarcodeFreeMemory", "QLineEdit", "tab_3", {{"readOnly", "true"}}},
        {"pushGetBarcodeArrayStatus", "QPushButton", "tab_3", {}},
        {"teBarcodeInfo", "QTextEdit", "tab_3", {}},
        {"cmbRegisterNumber", "QComboBox", "pageRegisters", {}},
        {"cmbRegisterChequeType", "QComboBox", "pageRegisters", {}},
        {"cmbRegisterPaymentType", "QComboBox", "pageRegisters", {}},
        {"cmbOperationType", "QComboBox", "pageRegisters", {}},
        {"spinDiscountTypeNumber", "QSpinBox", "pageRegisters", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}}},
        {"spinTaxTypeNumber", "QSpinBox", "pageRegisters", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}}},
        {"cmbCounterType", "QComboBox", "pageRegisters", {}},
        {"cmbStepCounterType", "QComboBox", "pageRegisters", {}},
        {"cmbPowerSupplyType", "QComboBox", "pageRegisters", {}},
        {"cmbCounterDimension", "QComboBox", "pageRegisters", {}},
        {"spinRegisterDepartment", "QSpinBox", "pageRegisters", {{"minimum", "1"}, {"maximum", "16"}, {"singleStep", "1"}, {"value", "1"}}},
        {"spinRegisterCounter", "QSpinBox", "pageRegisters", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}, {"value", "0"}}},
        {"pbtnGetRegister", "QPushButton", "pageRegisters", {}},
        {"teRegisterData", "QTextEdit", "pageRegisters", {{"readOnly", "true"}}},
        {"teQueryResult", "QTextEdit", "pageQueries", {{"readOnly", "true"}}},
        {"pbtnQueryGetStatus", "QPushButton", "pageQueries", {}},
        {"spinUnitType", "QSpinBox", "pageQueries", {{"minimum", "0"}, {"maximum", "255"}, {"singleStep", "1"}, {"value", "0"}}},
        {"cmbDataReportType", "QComboBox", "pageDataReports", {}},
        {"cmbECRUnitType", "QComboBox", "pageDataReports", {}},
        {"teDataReportResult", "QTextEdit", "pageDataReports", {{"readOnly", "true"}}},
        {"leCommandBuffer", "QLineEdit", "pageLowLevel", {}},
        {"cbLowLevelNeedResultFlag", "QCheckBox", "pageLowLevel", {{"checked", "true"}}},
        {"leAnswerBuffer", "QLineEdit", "pageLowLevel", {{"readOnly", "true"}}},
        {"spinPortNumber", "QSpinBox", "pageLowLevel", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}}},
        {"spinTimeoutACK", "QSpinBox", "pageLowLevel", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}}},
        {"spinTimeoutENQ", "QSpinBox", "pageLowLevel", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}}},
        {"dateEdit", "QDateEdit", "pageService", {{"displayFormat", "dd.MM.yyyy"}}},
        {"pbtnGetStatus", "QPushButton", "pageService", {}},
        {"timeEdit", "QTimeEdit", "pageService", {{"displayFormat", "HH:mm:ss"}}},
        {"spinPointPosition", "QSpinBox", "pageService", {{"minimum", "0"}, {"maximum", "3"}, {"singleStep", "1"}}},
        {"cmbConnectorType", "QComboBox", "pageService", {}},
        {"cmbDemoPrintPurpose", "QComboBox", "pageService", {}},
        {"spinFrequency", "QSpinBox", "pagePeripherials", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}}},
        {"spinDuration", "QSpinBox", "pagePeripherials", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}}},
        {"spinDrawerOnTimeout", "QSpinBox", "pagePeripherials", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}}},
        {"spinDrawerOffTimeout", "QSpinBox", "pagePeripherials", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}}},
        {"spinDrawerOnQuantity", "QSpinBox", "pagePeripherials", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}}},
        {"leSDDirectory", "QLineEdit", "pageSD", {}},
        {"leSDFileName", "QLineEdit", "pageSD", {}},
        {"spinSDFileSize", "QSpinBox", "pageSD", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}, {"value", "0"}}},
        {"spinSDFileOffset", "QSpinBox", "pageSD", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}, {"value", "0"}}},
        {"spinSDFileReadSize", "QSpinBox", "pageSD", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}, {"value", "0"}}},
        {"cmbSDFileOpenMode", "QComboBox", "pageSD", {}},
        {"cmbSDFileOpenType", "QComboBox", "pageSD", {}},
        {"leSDFileData", "QLineEdit", "pageSD", {}},
        {"lwScannerData", "QListWidget", "tabScanner", {}},
        {"cbScannerEnabled", "QCheckBox", "tabScanner", {}},
        {"cmbPinPadMode", "QComboBox", "tabPinPad", {}},
        {"lePinPadData", "QLineEdit", "tabPinPad", {}},
        {"lePinPadAnswer", "QLineEdit", "tabPinPad", {{"readOnly", "true"}}},
        {"spinReadPinPadSize", "QSpinBox", "tabPinPad", {{"minimum", "0"}, {"maximum", "99999"}, {"singleStep", "1"}, {"suffix", " б"}, {"value", "1"}}},
        {"teModemStatus", "QTextEdit", "tabModem", {{"readOnly", "true"}}},
        {"cmbModemMode", "QComboBox", "tabModem", {}},
        {"cmbModemConnectionType", "QComboBox", "tabModem", {}},
        {"leModemIpAddress", "QLineEdit", "tabModem", {}},
        {"spinModemIpPort", "QSpinBox", "tabModem", {{"minimum", "0"}, {"maximum", "99999"}, {"singleStep", "1"}}},
        {"leModemData", "QLineEdit", "tabModem", {}},
        {"leModemAnswer", "QLineEdit", "tabModem", {{"readOnly", "true"}}},
        {"spinReadModemSize", "QSpinBox", "tabModem", {{"minimum", "0"}, {"maximum", "99999"}, {"singleStep", "1"}, {"suffix", " б"}, {"value", "1"}}},
        {"teWiFiStatus", "QTextEdit", "tabWiFi", {{"readOnly", "true"}}},
        {"cmbWiFiMode", "QComboBox", "tabWiFi", {}},
        {"cmbWiFiConnectionType", "QComboBox", "tabWiFi", {}},
        {"leWiFiIpAddress", "QLineEdit", "tabWiFi", {}},
        {"spinWiFiIpPort", "QSpinBox", "tabWiFi", {{"minimum", "0"}, {"maximum", "99999"}, {"singleStep", "1"}}},
        {"leWiFiData", "QLineEdit", "tabWiFi", {}},
        {"leWiFiAnswer", "QLineEdit", "tabWiFi", {{"readOnly", "true"}}},
        {"spinReadWiFiSize", "QSpinBox", "tabWiFi", {{"minimum", "0"}, {"maximum", "99999"}, {"singleStep", "1"}, {"suffix", " б"}, {"value", "1"}}},
    };
    return table;
}

bool sameValue(const QVariant &actual, const QString &expected)
{
    bool number = false;
    const double wanted = expected.toDouble(&number);
    if (number && actual.canConvert<double>()) {
        const double got = actual.toDouble();
        return std::fabs(got - wanted) <= 1e-9 * std::max(1.0, std::fabs(wanted));
    }
    return actual.toString() == expected;
}

bool sitsOn(const QWidget *widget, const char *container)
{
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget())
        if (up->objectName() == container)
            return true;
    return false;
}

TEST(FormSkeleton, EveryControlWithItsClassPlaceAndValues)
{
    initRegnBenchResources();
    QMainWindow window;
    Ui_RegnMainWindow ui;
    ui.setupUi(&window);
    for (const Control &control : controls()) {
        SCOPED_TRACE(control.name);
        const QList<QWidget *> found = window.findChildren<QWidget *>(control.name);
        ASSERT_EQ(found.size(), 1);
        const QWidget *widget = found.front();
        EXPECT_STREQ(widget->metaObject()->className(), control.className);
        EXPECT_TRUE(sitsOn(widget, control.container)) << "not on " << control.container;
        for (const auto &property : control.properties) {
            const QVariant actual = widget->property(property.first);
            EXPECT_TRUE(sameValue(actual, QString::fromUtf8(property.second)))
                << property.first << ": " << actual.toString().toStdString() << ", wanted " << property.second;
        }
    }
}

}  // namespace
