// The form's skeleton: every control the window logic uses, with its class,
// on its page or tab, in its cell of the page's grid, with the value
// properties the form gives it. Captions join this table as the pages are
// finished.
#include "regnbenchresources.h"
#include "ui_regnmainwindow.h"

#include <QFrame>
#include <QGridLayout>
#include <QMainWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// A grid cell; a control that shares its cell with a neighbour sits in a box
// layout there. No grid: the control is stacked in a box of its own.
struct Cell
{
    const char *grid = nullptr;
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
};

struct Control
{
    const char *name;
    const char *className;
    const char *container;  // the page, tab or inner page it sits on
    std::vector<std::pair<const char *, const char *>> properties;
    Cell cell;
};

const std::vector<Control> &controls()
{
    static const std::vector<Control> table = {
        {"pbtnAddPrinter", "QPushButton", "pageDeviceList", {}, {"gridLayout_frameDeviceList", 0, 0, 1, 1}},
        {"pbtnAddECR", "QPushButton", "pageDeviceList", {}, {"gridLayout_frameDeviceList", 0, 1, 1, 1}},
        {"pbtnRemoveDevice", "QPushButton", "pageDeviceList", {}, {"gridLayout_frameDeviceList", 1, 0, 1, 1}},
        {"pbtnRenameDevice", "QPushButton", "pageDeviceList", {}, {"gridLayout_frameDeviceList", 1, 1, 1, 1}},
        {"cmbDeviceList", "QComboBox", "pageDeviceList", {{"sizeAdjustPolicy", "3"}, {"minimumContentsLength", "10"}}, {"gridLayout_frameDeviceList", 4, 0, 1, 2}},
        {"cbCheckSumm", "QCheckBox", "tabRegistration", {}, {"gridLayout_tabRegistration", 0, 0, 1, 5}},
        {"cbPrintCheck", "QCheckBox", "tabRegistration", {}, {"gridLayout_tabRegistration", 0, 0, 1, 5}},
        {"cbRegistrationTestMode", "QCheckBox", "tabRegistration", {}, {"gridLayout_tabRegistration", 0, 0, 1, 5}},
        {"leSessionCaption", "ExtendedLineEdit", "tabRegistration", {}, {"gridLayout_tabRegistration", 1, 1, 1, 2}},
        {"cmbChequeType", "QComboBox", "tabRegistration", {{"sizeAdjustPolicy", "3"}}, {"gridLayout_tabRegistration", 2, 1, 1, 2}},
        {"leUserAddressFiscalProperty", "QLineEdit", "tabRegistration", {}, {"gridLayout_tabRegistration", 3, 1, 1, 2}},
        {"leCommodityName", "ExtendedLineEdit", "tabRegistration", {}, {"gridLayout_tabRegistration", 5, 1, 1, 2}},
        {"cmbCommodityNameWrap", "QComboBox", "tabRegistration", {{"sizeAdjustPolicy", "3"}}, {"gridLayout_tabRegistration", 6, 1, 1, 2}},
        {"spinPrice", "QDoubleSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "1000000000"}, {"decimals", "2"}, {"singleStep", "1"}}, {"gridLayout_tabRegistration", 7, 1, 1, 2}},
        {"spinQuantity", "QDoubleSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "1000000000"}, {"decimals", "3"}, {"singleStep", "1"}}, {"gridLayout_tabRegistration", 8, 1, 1, 2}},
        {"spinPositionSum", "QDoubleSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "1000000000000"}, {"decimals", "2"}, {"singleStep", "1"}, {"value", "12.90"}}, {"gridLayout_tabRegistration", 9, 1, 1, 2}},
        {"spinPositionDiscountInfo", "QDoubleSpinBox", "tabRegistration", {{"minimum", "-10000000000"}, {"maximum", "10000000000"}, {"decimals", "2"}, {"singleStep", "1"}, {"value", "0.00"}}, {"gridLayout_tabRegistration", 10, 1, 1, 2}},
        {"spinDepartment", "QSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}, {"value", "0"}}, {"gridLayout_tabRegistration", 11, 1, 1, 2}},
        {"cmbTaxNumber", "QComboBox", "tabRegistration", {}, {"gridLayout_tabRegistration", 12, 1, 1, 2}},
        {"spinTaxSum", "QDoubleSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "1e49"}, {"decimals", "2"}, {"singleStep", "1"}, {"value", "0.00"}}, {"gridLayout_tabRegistration", 13, 1, 1, 2}},
        {"cmbTaxMode", "QComboBox", "tabRegistration", {}, {"gridLayout_tabRegistration", 14, 1, 1, 2}},
        {"spinPositionType", "QSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}}, {"gridLayout_tabRegistration", 15, 1, 1, 2}},
        {"spinPositionPaymentType", "QSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}}, {"gridLayout_tabRegistration", 16, 1, 1, 2}},
        {"lePositionClassifier", "QLineEdit", "tabRegistration", {}, {"gridLayout_tabRegistration", 17, 1, 1, 2}},
        {"pbtnSell", "QPushButton", "tabRegistration", {}, {"gridLayout_positionButtons", 0, 0, 1, 1}},
        {"cbPiece", "QCheckBox", "tabRegistration", {}, {"gridLayout_positionButtons", 6, 0, 1, 2}},
        {"cbUseOnlyTaxNumber", "QCheckBox", "tabRegistration", {}, {"gridLayout_positionButtons", 7, 0, 1, 2}},
        {"spinPosFiscalPropertyNumber", "QSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "65535"}, {"singleStep", "1"}, {"value", "0"}}, {"gridLayout_tabRegistration", 19, 1, 1, 2}},
        {"cmbPosFiscalPropertyType", "QComboBox", "tabRegistration", {}, {"gridLayout_tabRegistration", 20, 1, 1, 2}},
        {"lePosFiscalPropertyValue", "QLineEdit", "tabRegistration", {}, {"gridLayout_tabRegistration", 21, 1, 1, 2}},
        {"cbPosFiscalPropertyPrint", "QCheckBox", "tabRegistration", {}, {"gridLayout_tabRegistration", 21, 3, 1, 2}},
        {"cmbPaymentType", "QComboBox", "tabRegistration", {{"sizeAdjustPolicy", "3"}}, {"gridLayout_payment", 0, 1, 1, 1}},
        {"spinPaymentSumm", "QDoubleSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "1000000000"}, {"decimals", "2"}, {"singleStep", "1"}, {"value", "0.00"}}, {"gridLayout_payment", 1, 1, 1, 1}},
        {"spinRemainder", "QDoubleSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "1000000000"}, {"decimals", "2"}, {"value", "0.00"}}, {"gridLayout_payment", 2, 1, 1, 1}},
        {"spinChange", "QDoubleSpinBox", "tabRegistration", {{"minimum", "0"}, {"maximum", "1000000000"}, {"decimals", "2"}, {"wrapping", "true"}, {"value", "0.00"}}, {"gridLayout_payment", 2, 1, 1, 1}},
        {"spinDiscountValue", "QDoubleSpinBox", "tabDiscounts", {{"minimum", "-1000000000"}, {"maximum", "1000000000"}, {"decimals", "2"}, {"singleStep", "1"}}, {"gridLayout_discountInputs", 0, 1, 1, 1}},
        {"cmbDiscountType", "QComboBox", "tabDiscounts", {{"sizeAdjustPolicy", "3"}}, {"gridLayout_discountInputs", 1, 1, 1, 1}},
        {"cmbReceiptTaxNumber", "QComboBox", "tabDiscounts", {}, {"gridLayout_discountInputs", 2, 1, 1, 1}},
        {"spinDiscountNumber", "QSpinBox", "tabDiscounts", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}, {"value", "0"}}, {"gridLayout_discountInputs", 3, 1, 1, 1}},
        {"cmbDestination", "QComboBox", "tabDiscounts", {{"sizeAdjustPolicy", "3"}}, {"gridLayout_discountInputs", 4, 1, 1, 1}},
        {"cbCashTestMode", "QCheckBox", "tabSumm", {}, {"gridLayout_tabSumm", 0, 2, 1, 1}},
        {"spinCashSumm", "QDoubleSpinBox", "tabSumm", {{"minimum", "0"}, {"maximum", "1000000000"}, {"decimals", "2"}, {"singleStep", "1"}}, {"gridLayout_tabSumm", 1, 1, 1, 1}},
        {"cmbRegistrationReportType", "QComboBox", "tabReports", {{"sizeAdjustPolicy", "3"}, {"minimumContentsLength", "10"}}, {"gridLayout_tabReports", 0, 1, 1, 2}},
        {"spinDocumentNumberFrom", "QSpinBox", "tabReports", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}, {"value", "0"}}, {"gridLayout_tabReports", 1, 1, 1, 2}},
        {"spinDocumentNumberTo", "QSpinBox", "tabReports", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}, {"value", "0"}}, {"gridLayout_tabReports", 2, 1, 1, 2}},
        {"spinReportSessionFrom", "QSpinBox", "tabReports", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}}, {"gridLayout_tabReports", 3, 1, 1, 2}},
        {"spinReportSessionTo", "QSpinBox", "tabReports", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}}, {"gridLayout_tabReports", 4, 1, 1, 2}},
        {"cbClearFlag", "QCheckBox", "tabReports", {}, {"gridLayout_tabReports", 6, 1, 1, 1}},
        {"leText", "ExtendedLineEdit", "tabText", {}, {"gridLayout_tabText", 0, 1, 1, 1}},
        {"cmbTextWrap", "QComboBox", "tabText", {}, {"gridLayout_tabText", 1, 1, 1, 1}},
        {"cmbTextAlignment", "QComboBox", "tabText", {}, {"gridLayout_tabText", 2, 1, 1, 1}},
        {"leFieldText", "ExtendedLineEdit", "tabField", {}, {"gridLayout_tabField", 0, 1, 1, 2}},
        {"cbTextFieldTestMode", "QCheckBox", "tabField", {}, {"gridLayout_tabField", 0, 3, 1, 1}},
        {"cmbFmtTextWrap", "QComboBox", "tabField", {}, {"gridLayout_tabField", 1, 1, 1, 2}},
        {"cmbFmtTextAlignment", "QComboBox", "tabField", {}, {"gridLayout_tabField", 2, 1, 1, 2}},
        {"cmbPrintPurpose", "QComboBox", "tabField", {}, {"gridLayout_tabField", 3, 1, 1, 2}},
        {"spinCQFontIndex", "QSpinBox", "tabField", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}, {"value", "0"}}, {"gridLayout_tabField", 4, 1, 1, 2}},
        {"cbFontDblWidth", "QCheckBox", "tabField", {}, {"gridLayout_tabField", 4, 3, 1, 1}},
        {"cmbCQFontHeight", "QComboBox", "tabField", {}, {"gridLayout_tabField", 5, 1, 1, 2}},
        {"cbFontBold", "QCheckBox", "tabField", {}, {"gridLayout_tabField", 5, 3, 1, 1}},
        {"spinCQFontBrightness", "QSpinBox", "tabField", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}, {"value", "0"}}, {"gridLayout_tabField", 6, 1, 1, 2}},
        {"cbFontNegative", "QCheckBox", "tabField", {}, {"gridLayout_tabField", 6, 3, 1, 1}},
        {"spinCQFontLinespacing", "QSpinBox", "tabField", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}, {"value", "0"}}, {"gridLayout_tabField", 7, 1, 1, 2}},
        {"cbFontUnderline", "QCheckBox", "tabField", {}, {"gridLayout_tabField", 7, 3, 1, 1}},
        {"spinCRFontIndex", "QSpinBox", "tabField", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}, {"value", "0"}}, {"gridLayout_tabField", 8, 1, 1, 2}},
        {"cmbCRFontHeight", "QComboBox", "tabField", {}, {"gridLayout_tabField", 9, 1, 1, 2}},
        {"spinCRFontBrightness", "QSpinBox", "tabField", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}, {"value", "0"}}, {"gridLayout_tabField", 10, 1, 1, 2}},
        {"spinCRFontLinespacing", "QSpinBox", "tabField", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}, {"value", "0"}}, {"gridLayout_tabField", 11, 1, 1, 2}},
        {"cmbBarcodeType", "QComboBox", "tabBarcodes", {}, {"gridLayout_tabBarcodes", 0, 1, 1, 1}},
        {"leBarcode", "QLineEdit", "tabBarcodes", {}, {"gridLayout_tabBarcodes", 1, 1, 1, 1}},
        {"spinBarcodeScale", "QDoubleSpinBox", "tabBarcodes", {{"minimum", "0.00"}, {"maximum", "1000000000.00"}}, {"gridLayout_tabBarcodes", 2, 1, 1, 1}},
        {"spinBarcodeLeftMargine", "QSpinBox", "tabBarcodes", {{"minimum", "0"}, {"maximum", "999999999"}, {"value", "0"}}, {"gridLayout_tabBarcodes", 3, 1, 1, 1}},
        {"rbBarcodeAuto", "QRadioButton", "tabBarcodes", {}, {}},
        {"rbBarcodeSoftware", "QRadioButton", "tabBarcodes", {}, {}},
        {"rbBarcodeHardware", "QRadioButton", "tabBarcodes", {}, {}},
        {"spinBarcodeBottomMargin", "QSpinBox", "tabBarcodes", {{"minimum", "0"}, {"maximum", "999999999"}, {"value", "0"}}, {"gridLayout_tabBarcodes", 4, 1, 1, 1}},
        {"cbBarcodeCheckCRC", "QCheckBox", "tabBarcodes", {}, {"gridLayout_tabBarcodes", 4, 2, 1, 1}},
        {"cmbBarcodeAlignment", "QComboBox", "tabBarcodes", {}, {"gridLayout_tabBarcodes", 5, 1, 1, 1}},
        {"cbBarcodePrintText", "QCheckBox", "tabBarcodes", {}, {"gridLayout_tabBarcodes", 5, 2, 1, 1}},
        {"spinBarcodeNumber", "QSpinBox", "tabBarcodes", {{"minimum", "0"}, {"maximum", "99"}}, {"gridLayout_tabBarcodes", 6, 1, 1, 1}},
        {"cbBarcodeDefferedPrint", "QCheckBox", "tabBarcodes", {}, {"gridLayout_tabBarcodes", 6, 2, 1, 1}},
        {"cmbBarcodePrintPurpose", "QComboBox", "tabBarcodes", {}, {"gridLayout_tabBarcodes", 7, 1, 1, 1}},
        {"spinBarcodeSimpleHeight", "QSpinBox", "pageSimpleBarcodes", {{"minimum", "0"}, {"maximum", "999999999"}}, {"gridLayout_pageSimpleBarcodes", 0, 1, 1, 1}},
        {"cmbBarcodeQRCorrection", "QComboBox", "pageQR", {}, {"gridLayout_pageQR", 0, 1, 1, 1}},
        {"cmbBarcodeQREncoding", "QComboBox", "pageQR", {}, {"gridLayout_pageQR", 1, 1, 1, 1}},
        {"cmbBarcodeQREncodingMode", "QComboBox", "pageQR", {}, {"gridLayout_pageQR", 2, 1, 1, 1}},
        {"spinBarcodeQRVersion", "QSpinBox", "pageQR", {{"minimum", "0"}, {"maximum", "99"}}, {"gridLayout_pageQR", 3, 1, 1, 1}},
        {"spinBarcodePDFCorrection", "QSpinBox", "pagePDF", {{"minimum", "0"}, {"maximum", "99"}, {"value", "0"}}, {"gridLayout_pagePDF", 0, 1, 1, 2}},
        {"cmbBarcodePDFPackingMode", "QComboBox", "pagePDF", {}, {"gridLayout_pagePDF", 1, 1, 1, 2}},
        {"spinBarcodePDFProportions", "QSpinBox", "pagePDF", {{"minimum", "0"}, {"maximum", "999999999"}}, {"gridLayout_pagePDF", 2, 1, 1, 2}},
        {"spinBarcodePDFPixelProportions", "QSpinBox", "pagePDF", {{"minimum", "0"}, {"maximum", "999999999"}}, {"gridLayout_pagePDF", 3, 1, 1, 2}},
        {"spinBarcodePDFRows", "QSpinBox", "pagePDF", {{"minimum", "0"}, {"maximum", "999"}}, {"gridLayout_pagePDF", 4, 1, 1, 1}},
        {"spinBarcodePDFColumns", "QSpinBox", "pagePDF", {{"minimum", "0"}, {"maximum", "999"}}, {"gridLayout_pagePDF", 4, 2, 1, 1}},
        {"cbBarcodePDFUseCorrection", "QCheckBox", "pagePDF", {}, {"gridLayout_pagePDF", 0, 3, 5, 1}},
        {"cbBarcodePDFUseProprotions", "QCheckBox", "pagePDF", {}, {"gridLayout_pagePDF", 0, 3, 5, 1}},
        {"cbBarcodePDFUseRows", "QCheckBox", "pagePDF", {}, {"gridLayout_pagePDF", 0, 3, 5, 1}},
        {"cbBarcodePDFUseColumns", "QCheckBox", "pagePDF", {}, {"gridLayout_pagePDF", 0, 3, 5, 1}},
        {"cbBarcodePDFUseCodewords", "QCheckBox", "pagePDF", {}, {"gridLayout_pagePDF", 0, 3, 5, 1}},
        {"cbBarcodePDFInvert", "QCheckBox", "pagePDF", {}, {"gridLayout_pagePDF", 0, 3, 5, 1}},
        {"lePictureFilename", "QLineEdit", "tabPictures", {}, {"gridLayout_tabPictures", 0, 1, 1, 1}},
        {"toolbtnPictureFileNameDialog", "QToolButton", "tabPictures", {}, {"gridLayout_tabPictures", 0, 2, 1, 1}},
        {"spinPictureScale", "QDoubleSpinBox", "tabPictures", {{"minimum", "0.00"}, {"maximum", "1000000000.00"}}, {"gridLayout_tabPictures", 1, 1, 1, 2}},
        {"cmbPictureAlignment", "QComboBox", "tabPictures", {}, {"gridLayout_tabPictures", 2, 1, 1, 2}},
        {"spinPictureLeftMargine", "QSpinBox", "tabPictures", {{"minimum", "0"}, {"maximum", "999999999"}, {"value", "0"}}, {"gridLayout_tabPictures", 3, 1, 1, 2}},
        {"spinPrintPictureNumber", "QSpinBox", "tabPictures", {{"minimum", "0"}, {"maximum", "999999999"}}, {"gridLayout_tabPictures", 4, 1, 1, 2}},
        {"leSerialNumber", "QLineEdit", "tabFiscal", {}, {"gridLayout_tabFiscal", 0, 1, 1, 1}},
        {"leMachineNumber", "QLineEdit", "tabFiscal", {}, {"gridLayout_tabFiscal", 1, 1, 1, 1}},
        {"leINN", "QLineEdit", "tabFiscal", {}, {"gridLayout_tabFiscal", 2, 1, 1, 1}},
        {"leTaxPassword", "QLineEdit", "tabFiscal", {{"echoMode", "0"}, {"text", ""}}, {"gridLayout_tabFiscal", 3, 1, 1, 1}},
        {"teEKLZStatus", "QTextEdit", "tabEKLZ", {{"readOnly", "true"}}, {"gridLayout_tabEKLZ", 1, 0, 8, 1}},
        {"spinEKLZKPKNumber", "QSpinBox", "tabEKLZ", {{"minimum", "0"}, {"maximum", "99999999"}, {"value", "0"}}, {"gridLayout_tabEKLZ", 6, 1, 1, 1}},
        {"dateFrom", "QDateEdit", "tabFiscalReports", {{"displayFormat", "dd.MM.yyyy"}}, {"gridLayout_tabFiscalReports", 0, 1, 1, 1}},
        {"dateTo", "QDateEdit", "tabFiscalReports", {}, {"gridLayout_tabFiscalReports", 1, 1, 1, 1}},
        {"spinSessionFrom", "QSpinBox", "tabFiscalReports", {{"minimum", "0"}, {"maximum", "999999999"}}, {"gridLayout_tabFiscalReports", 2, 1, 1, 1}},
        {"spinSessionTo", "QSpinBox", "tabFiscalReports", {{"minimum", "0"}, {"maximum", "999999999"}}, {"gridLayout_tabFiscalReports", 3, 1, 1, 1}},
        {"spinReportKPKNumber", "QSpinBox", "tabFiscalReports", {{"minimum", "0"}, {"maximum", "999999999"}, {"value", "0"}}, {"gridLayout_tabFiscalReports", 4, 1, 1, 1}},
        {"cmbFiscalReportType", "QComboBox", "tabFiscalReports", {}, {"gridLayout_tabFiscalReports", 5, 1, 1, 1}},
        {"spinFiscalPropertyNumber", "QSpinBox", "pageFN", {{"minimum", "0"}, {"maximum", "65535"}, {"singleStep", "1"}, {"value", "0"}}, {"gridLayout_fiscalProperty", 0, 1, 1, 1}},
        {"cmbFiscalPropertyType", "QComboBox", "pageFN", {}, {"gridLayout_fiscalProperty", 1, 1, 1, 1}},
        {"leFiscalPropertyValue", "QLineEdit", "pageFN", {}, {"gridLayout_fiscalProperty", 2, 1, 1, 1}},
        {"cbFiscalPropertyPrint", "QCheckBox", "pageFN", {}, {"gridLayout_fiscalProperty", 3, 0, 1, 1}},
        {"cbFiscalPropertyUser", "QCheckBox", "pageFN", {}, {"gridLayout_fiscalProperty", 4, 0, 1, 1}},
        {"leFNCommandBuffer", "QLineEdit", "pageFN", {}, {"gridLayout_fnCommand", 0, 1, 1, 1}},
        {"leFNAnswerBuffer", "QLineEdit", "pageFN", {{"readOnly", "true"}}, {"gridLayout_fnCommand", 1, 1, 1, 1}},
        {"spinFNDocNumber", "QSpinBox", "pageFN", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}, {"value", "0"}}, {"gridLayout_fnReports", 0, 1, 1, 1}},
        {"cmbFNReportType", "QComboBox", "pageFN", {}, {"gridLayout_fnReports", 1, 1, 1, 1}},
        {"cmbCaptionPurpose", "QComboBox", "tabTables", {{"sizeAdjustPolicy", "3"}, {"minimumContentsLength", "10"}}, {"gridLayout_tabTables", 0, 1, 1, 1}},
        {"leCaption", "ExtendedLineEdit", "tabTables", {}, {"gridLayout_tabTables", 1, 1, 1, 1}},
        {"cmbValuePurpose", "QComboBox", "tabTables", {{"sizeAdjustPolicy", "3"}, {"minimumContentsLength", "10"}}, {"gridLayout_tabTables", 3, 1, 1, 1}},
        {"spinValue", "QDoubleSpinBox", "tabTables", {{"minimum", "0.00"}, {"maximum", "1000000000.00"}, {"singleStep", "1"}, {"value", "0.00"}}, {"gridLayout_tabTables", 4, 1, 1, 1}},
        {"spinTableNumber", "QSpinBox", "tabTables", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}, {"value", "0"}}, {"gridLayout_tabTables", 6, 1, 1, 1}},
        {"spinRowNumber", "QSpinBox", "tabTables", {{"minimum", "0"}, {"maximum", "999999999"}, {"value", "0"}}, {"gridLayout_tabTables", 7, 1, 1, 1}},
        {"spinFieldNumber", "QSpinBox", "tabTables", {{"minimum", "0"}, {"maximum", "999999999"}, {"value", "0"}}, {"gridLayout_tabTables", 8, 1, 1, 1}},
        {"cmbFieldType", "QComboBox", "tabTables", {}, {"gridLayout_tabTables", 9, 1, 1, 1}},
        {"leFieldValue", "ExtendedLineEdit", "tabTables", {}, {"gridLayout_tabTables", 10, 1, 1, 1}},
        {"spinPictureMemNumber", "QSpinBox", "tabPicturesInMem", {{"minimum", "0"}, {"maximum", "999999999"}}, {"gridLayout_tabPicturesInMem", 0, 1, 1, 2}},
        {"lePictureMemState", "QLineEdit", "tabPicturesInMem", {{"readOnly", "true"}}, {"gridLayout_tabPicturesInMem", 1, 1, 1, 2}},
        {"leFreeMemory", "QLineEdit", "tabPicturesInMem", {{"readOnly", "true"}}, {"gridLayout_tabPicturesInMem", 2, 1, 1, 2}},
        {"spinPictureMemWidth", "QSpinBox", "tabPicturesInMem", {{"minimum", "0"}, {"maximum", "999999999"}, {"value", "0"}}, {"gridLayout_tabPicturesInMem", 3, 1, 1, 2}},
        {"spinPictureMemHeight", "QSpinBox", "tabPicturesInMem", {{"minimum", "0"}, {"maximum", "999999999"}, {"value", "0"}}, {"gridLayout_tabPicturesInMem", 3, 1, 1, 2}},
        {"lePictureMemFilename", "QLineEdit", "tabPicturesInMem", {}, {"gridLayout_tabPicturesInMem", 4, 1, 1, 2}},
        {"toolbtnPictureMemFileDialog", "QToolButton", "tabPicturesInMem", {}, {"gridLayout_tabPicturesInMem", 4, 1, 1, 2}},
        {"lePicture", "QLabel", "tabPicturesInMem", {{"maximumWidth", "300"}, {"maximumHeight", "300"}, {"scaledContents", "false"}}, {"gridLayout_tabPicturesInMem", 5, 0, 7, 1}},
        {"spinBarcodeMemNumber", "QSpinBox", "tab_3", {{"minimum", "0"}, {"maximum", "999"}, {"singleStep", "1"}, {"value", "0"}}, {"gridLayout_tab_3", 0, 2, 1, 2}},
        {"leBarcodeFreeMemory", "QLineEdit", "tab_3", {{"readOnly", "true"}}, {"gridLayout_tab_3", 1, 2, 1, 2}},
        {"pushGetBarcodeArrayStatus", "QPushButton", "tab_3", {}, {"gridLayout_tab_3", 3, 2, 1, 2}},
        {"teBarcodeInfo", "QTextEdit", "tab_3", {{"readOnly", "false"}}, {"gridLayout_tab_3", 5, 0, 1, 4}},
        {"cmbRegisterNumber", "QComboBox", "pageRegisters", {{"sizeAdjustPolicy", "3"}}, {"gridLayout_frameRegisters", 0, 1, 1, 2}},
        {"cmbRegisterChequeType", "QComboBox", "pageRegisters", {{"sizeAdjustPolicy", "3"}}, {"gridLayout_frameRegisters", 1, 1, 1, 2}},
        {"cmbRegisterPaymentType", "QComboBox", "pageRegisters", {{"sizeAdjustPolicy", "3"}}, {"gridLayout_frameRegisters", 2, 1, 1, 2}},
        {"cmbOperationType", "QComboBox", "pageRegisters", {}, {"gridLayout_frameRegisters", 3, 1, 1, 2}},
        {"spinDiscountTypeNumber", "QSpinBox", "pageRegisters", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}}, {"gridLayout_frameRegisters", 4, 1, 1, 2}},
        {"spinTaxTypeNumber", "QSpinBox", "pageRegisters", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}}, {"gridLayout_frameRegisters", 5, 1, 1, 2}},
        {"cmbCounterType", "QComboBox", "pageRegisters", {}, {"gridLayout_frameRegisters", 6, 1, 1, 2}},
        {"cmbStepCounterType", "QComboBox", "pageRegisters", {}, {"gridLayout_frameRegisters", 7, 1, 1, 2}},
        {"cmbPowerSupplyType", "QComboBox", "pageRegisters", {}, {"gridLayout_frameRegisters", 8, 1, 1, 2}},
        {"cmbCounterDimension", "QComboBox", "pageRegisters", {}, {"gridLayout_frameRegisters", 9, 1, 1, 2}},
        {"spinRegisterDepartment", "QSpinBox", "pageRegisters", {{"minimum", "1"}, {"maximum", "16"}, {"singleStep", "1"}, {"value", "1"}}, {"gridLayout_frameRegisters", 10, 1, 1, 2}},
        {"spinRegisterCounter", "QSpinBox", "pageRegisters", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}, {"value", "0"}}, {"gridLayout_frameRegisters", 11, 1, 1, 2}},
        {"pbtnGetRegister", "QPushButton", "pageRegisters", {}, {"gridLayout_frameRegisters", 12, 0, 1, 3}},
        {"teRegisterData", "QTextEdit", "pageRegisters", {{"readOnly", "true"}}, {"gridLayout_frameRegisters", 13, 0, 1, 3}},
        {"teQueryResult", "QTextEdit", "pageQueries", {{"readOnly", "true"}}, {"gridLayout_frameQueries", 0, 0, 6, 1}},
        {"pbtnQueryGetStatus", "QPushButton", "pageQueries", {}, {"gridLayout_frameQueries", 0, 1, 1, 1}},
        {"spinUnitType", "QSpinBox", "pageQueries", {{"minimum", "0"}, {"maximum", "255"}, {"singleStep", "1"}, {"value", "0"}}, {"gridLayout_frameQueries", 3, 1, 1, 1}},
        {"cmbDataReportType", "QComboBox", "pageDataReports", {{"sizeAdjustPolicy", "3"}}, {"gridLayout_frameDataReports", 0, 1, 1, 2}},
        {"cmbECRUnitType", "QComboBox", "pageDataReports", {{"sizeAdjustPolicy", "3"}}, {"gridLayout_frameDataReports", 1, 1, 1, 2}},
        {"teDataReportResult", "QTextEdit", "pageDataReports", {{"readOnly", "true"}}, {"gridLayout_frameDataReports", 3, 0, 6, 2}},
        {"leCommandBuffer", "QLineEdit", "pageLowLevel", {}, {"gridLayout_frameLowLevel", 0, 1, 1, 1}},
        {"cbLowLevelNeedResultFlag", "QCheckBox", "pageLowLevel", {{"checked", "true"}}, {"gridLayout_frameLowLevel", 0, 2, 1, 1}},
        {"leAnswerBuffer", "QLineEdit", "pageLowLevel", {{"readOnly", "true"}}, {"gridLayout_frameLowLevel", 1, 1, 1, 2}},
        {"spinPortNumber", "QSpinBox", "pageLowLevel", {{"minimum", "0"}, {"maximum", "99"}, {"singleStep", "1"}}, {"gridLayout_frameLowLevel", 2, 1, 1, 2}},
        {"spinTimeoutACK", "QSpinBox", "pageLowLevel", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}}, {"gridLayout_frameLowLevel", 3, 1, 1, 2}},
        {"spinTimeoutENQ", "QSpinBox", "pageLowLevel", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}}, {"gridLayout_frameLowLevel", 4, 1, 1, 2}},
        {"dateEdit", "QDateEdit", "pageService", {{"displayFormat", "dd.MM.yyyy"}}, {"gridLayout_frameService", 0, 1, 1, 1}},
        {"pbtnGetStatus", "QPushButton", "pageService", {}, {"gridLayout_frameService", 0, 2, 1, 2}},
        {"timeEdit", "QTimeEdit", "pageService", {{"displayFormat", "HH:mm:ss"}}, {"gridLayout_frameService", 1, 1, 1, 1}},
        {"spinPointPosition", "QSpinBox", "pageService", {{"minimum", "0"}, {"maximum", "3"}, {"singleStep", "1"}}, {"gridLayout_frameService", 4, 1, 1, 1}},
        {"cmbConnectorType", "QComboBox", "pageService", {}, {"gridLayout_frameService", 6, 1, 1, 3}},
        {"cmbDemoPrintPurpose", "QComboBox", "pageService", {}, {"gridLayout_frameService", 7, 1, 1, 3}},
        {"spinFrequency", "QSpinBox", "pagePeripherials", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}}, {"gridLayout_framePeripherials", 0, 1, 1, 1}},
        {"spinDuration", "QSpinBox", "pagePeripherials", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}}, {"gridLayout_framePeripherials", 1, 1, 1, 1}},
        {"spinDrawerOnTimeout", "QSpinBox", "pagePeripherials", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}}, {"gridLayout_framePeripherials", 2, 1, 1, 1}},
        {"spinDrawerOffTimeout", "QSpinBox", "pagePeripherials", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}}, {"gridLayout_framePeripherials", 3, 1, 1, 1}},
        {"spinDrawerOnQuantity", "QSpinBox", "pagePeripherials", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}}, {"gridLayout_framePeripherials", 4, 1, 1, 1}},
        {"leSDDirectory", "QLineEdit", "pageSD", {}, {"gridLayout_frameSD", 0, 1, 1, 2}},
        {"leSDFileName", "QLineEdit", "pageSD", {}, {"gridLayout_frameSD", 1, 1, 1, 2}},
        {"spinSDFileSize", "QSpinBox", "pageSD", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}, {"value", "0"}}, {"gridLayout_frameSD", 2, 1, 1, 2}},
        {"spinSDFileOffset", "QSpinBox", "pageSD", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}, {"value", "0"}}, {"gridLayout_frameSD", 3, 1, 1, 2}},
        {"spinSDFileReadSize", "QSpinBox", "pageSD", {{"minimum", "0"}, {"maximum", "999999999"}, {"singleStep", "1"}, {"value", "0"}}, {"gridLayout_frameSD", 4, 1, 1, 2}},
        {"cmbSDFileOpenMode", "QComboBox", "pageSD", {}, {"gridLayout_frameSD", 5, 1, 1, 2}},
        {"cmbSDFileOpenType", "QComboBox", "pageSD", {}, {"gridLayout_frameSD", 6, 1, 1, 2}},
        {"leSDFileData", "QLineEdit", "pageSD", {}, {"gridLayout_frameSD", 7, 1, 1, 2}},
        {"lwScannerData", "QListWidget", "tabScanner", {}, {"gridLayout_tabScanner", 0, 0, 2, 1}},
        {"cbScannerEnabled", "QCheckBox", "tabScanner", {}, {"gridLayout_tabScanner", 0, 1, 1, 1}},
        {"cmbPinPadMode", "QComboBox", "tabPinPad", {}, {"gridLayout_tabPinPad", 7, 1, 1, 1}},
        {"lePinPadData", "QLineEdit", "tabPinPad", {}, {"gridLayout_tabPinPad", 8, 1, 1, 1}},
        {"lePinPadAnswer", "QLineEdit", "tabPinPad", {{"readOnly", "true"}}, {"gridLayout_tabPinPad", 9, 1, 1, 1}},
        {"spinReadPinPadSize", "QSpinBox", "tabPinPad", {{"minimum", "0"}, {"maximum", "99999"}, {"singleStep", "1"}, {"suffix", " б"}, {"value", "1"}}, {"gridLayout_tabPinPad", 9, 3, 1, 1}},
        {"teModemStatus", "QTextEdit", "tabModem", {{"readOnly", "true"}}, {"gridLayout_tabModem", 0, 0, 7, 4}},
        {"cmbModemMode", "QComboBox", "tabModem", {}, {"gridLayout_tabModem", 9, 1, 1, 3}},
        {"cmbModemConnectionType", "QComboBox", "tabModem", {}, {"gridLayout_tabModem", 10, 1, 1, 3}},
        {"leModemIpAddress", "QLineEdit", "tabModem", {}, {"gridLayout_tabModem", 11, 1, 1, 1}},
        {"spinModemIpPort", "QSpinBox", "tabModem", {{"minimum", "0"}, {"maximum", "99999"}, {"singleStep", "1"}}, {"gridLayout_tabModem", 11, 3, 1, 1}},
        {"leModemData", "QLineEdit", "tabModem", {}, {"gridLayout_tabModem", 13, 1, 1, 3}},
        {"leModemAnswer", "QLineEdit", "tabModem", {{"readOnly", "true"}}, {"gridLayout_tabModem", 14, 1, 1, 3}},
        {"spinReadModemSize", "QSpinBox", "tabModem", {{"minimum", "0"}, {"maximum", "99999"}, {"singleStep", "1"}, {"suffix", " б"}, {"value", "1"}}, {"gridLayout_tabModem", 14, 7, 1, 1}},
        {"teWiFiStatus", "QTextEdit", "tabWiFi", {{"readOnly", "true"}}, {"gridLayout_tabWiFi", 0, 0, 6, 4}},
        {"cmbWiFiMode", "QComboBox", "tabWiFi", {}, {"gridLayout_tabWiFi", 6, 1, 1, 3}},
        {"cmbWiFiConnectionType", "QComboBox", "tabWiFi", {}, {"gridLayout_tabWiFi", 7, 1, 1, 3}},
        {"leWiFiIpAddress", "QLineEdit", "tabWiFi", {}, {"gridLayout_tabWiFi", 8, 1, 1, 1}},
        {"spinWiFiIpPort", "QSpinBox", "tabWiFi", {{"minimum", "0"}, {"maximum", "99999"}, {"singleStep", "1"}}, {"gridLayout_tabWiFi", 8, 3, 1, 1}},
        {"leWiFiData", "QLineEdit", "tabWiFi", {}, {"gridLayout_tabWiFi", 9, 1, 1, 3}},
        {"leWiFiAnswer", "QLineEdit", "tabWiFi", {{"readOnly", "true"}}, {"gridLayout_tabWiFi", 10, 1, 1, 3}},
        {"spinReadWiFiSize", "QSpinBox", "tabWiFi", {{"minimum", "0"}, {"maximum", "99999"}, {"singleStep", "1"}, {"suffix", " б"}, {"value", "1"}}, {"gridLayout_tabWiFi", 10, 5, 1, 1}},
        // The device list page and the operations tabs: captions and their cells.
        {"pbtnAddPrinter", "QPushButton", "pageDeviceList", {{"text", "Добавить ПЧ"}}, {"gridLayout_frameDeviceList", 0, 0, 1, 1}},
        {"pbtnAddECR", "QPushButton", "pageDeviceList", {{"text", "Добавить ККТ"}}, {"gridLayout_frameDeviceList", 0, 1, 1, 1}},
        {"pbtnRemoveDevice", "QPushButton", "pageDeviceList", {{"text", "Удалить устройство"}}, {"gridLayout_frameDeviceList", 1, 0, 1, 1}},
        {"pbtnRenameDevice", "QPushButton", "pageDeviceList", {{"text", "Переименовать устройство"}}, {"gridLayout_frameDeviceList", 1, 1, 1, 1}},
        {"label_127", "QLabel", "pageDeviceList", {{"text", "Устройство печати:"}}, {"gridLayout_frameDeviceList", 3, 0, 1, 1}},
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
        {"cbCashTestMode", "QCheckBox", "tabSumm", {{"text", "Тестовый режим"}}, {}},
        {"label_10", "QLabel", "tabSumm", {{"text", "Сумма:"}}, {"gridLayout_tabSumm", 1, 0, 1, 1}},
        {"pbtnCashIncome", "QPushButton", "tabSumm", {{"text", "Внесение"}}, {"gridLayout_tabSumm", 1, 2, 1, 1}},
        {"pbtnCashOutcome", "QPushButton", "tabSumm", {{"text", "Выплата"}}, {"gridLayout_tabSumm", 2, 2, 1, 1}},
        {"pbtnCashGetSumm", "QPushButton", "tabSumm", {{"text", "Сумма в ДЯ"}}, {"gridLayout_tabSumm", 3, 2, 1, 1}},
        {"label_3", "QLabel", "tabReports", {{"text", "Тип отчета:"}}, {"gridLayout_tabReports", 0, 0, 1, 1}},
        {"label_16", "QLabel", "tabReports", {{"text", "Номер документа с:"}}, {"gridLayout_tabReports", 1, 0, 1, 1}},
        {"label_164", "QLabel", "tabReports", {{"text", "Номер документа по:"}}, {"gridLayout_tabReports", 2, 0, 1, 1}},
        {"label_114", "QLabel", "tabReports", {{"text", "Номер смены с:"}}, {"gridLayout_tabReports", 3, 0, 1, 1}},
        {"label_163", "QLabel", "tabReports", {{"text", "Номер смены по:"}}, {"gridLayout_tabReports", 4, 0, 1, 1}},
        {"cbClearFlag", "QCheckBox", "tabReports", {{"text", "Обнулять ЭЖ"}, {"tristate", "false"}}, {}},
        {"pbtnRegistrationReport", "QPushButton", "tabReports", {{"text", "Снять отчет"}}, {"gridLayout_tabReports", 6, 2, 1, 1}},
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

// True when the item is the widget or a box layout that holds it; a nested
// grid is a cell table of its own and is not looked into.
bool holds(QLayoutItem *item, const QWidget *widget)
{
    if (item->widget() == widget)
        return true;
    QLayout *inner = item->layout();
    if (!inner || qobject_cast<QGridLayout *>(inner))
        return false;
    for (int i = 0; i < inner->count(); ++i)
        if (holds(inner->itemAt(i), widget))
            return true;
    return false;
}

void expectCell(const QMainWindow &window, const QWidget *widget, const Cell &cell)
{
    const auto *grid = window.findChild<QGridLayout *>(cell.grid);
    ASSERT_NE(grid, nullptr) << cell.grid;
    for (int i = 0; i < grid->count(); ++i) {
        if (!holds(grid->itemAt(i), widget))
            continue;
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(row, cell.row);
        EXPECT_EQ(column, cell.column);
        EXPECT_EQ(rowSpan, cell.rowSpan);
        EXPECT_EQ(columnSpan, cell.columnSpan);
        return;
    }
    ADD_FAILURE() << "not in " << cell.grid;
}

TEST(FormSkeleton, EveryControlWithItsClassPlaceCellAndValues)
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
        if (control.cell.grid)
            expectCell(window, widget, control.cell);
        for (const auto &property : control.properties) {
            const QVariant actual = widget->property(property.first);
            EXPECT_TRUE(sameValue(actual, QString::fromUtf8(property.second)))
                << property.first << ": " << actual.toString().toStdString() << ", wanted " << property.second;
        }
    }
}

TEST(FormSkeleton, FramedPagesHoldOneRaisedPanelWithoutMargins)
{
    const std::vector<std::pair<const char *, const char *>> framed = {
        {"pageDeviceList", "frameDeviceList"}, {"pageFN", "frameFN"},
        {"pageRegisters", "frameRegisters"}, {"pageQueries", "frameQueries"},
        {"pageDataReports", "frameDataReports"}, {"pageLowLevel", "frameLowLevel"},
        {"pageService", "frameService"}, {"pagePeripherials", "framePeripherials"},
        {"pageSD", "frameSD"},
    };
    initRegnBenchResources();
    QMainWindow window;
    Ui_RegnMainWindow ui;
    ui.setupUi(&window);
    for (const auto &[pageName, frameName] : framed) {
        SCOPED_TRACE(frameName);
        const auto *frame = window.findChild<QFrame *>(frameName);
        ASSERT_NE(frame, nullptr);
        const QWidget *page = frame->parentWidget();
        EXPECT_EQ(page->objectName(), pageName);
        EXPECT_EQ(frame->frameShape(), QFrame::StyledPanel);
        EXPECT_EQ(frame->frameShadow(), QFrame::Raised);
        ASSERT_NE(page->layout(), nullptr);
        EXPECT_EQ(page->layout()->count(), 1);
        EXPECT_EQ(page->layout()->contentsMargins(), QMargins());
        EXPECT_NE(qobject_cast<QGridLayout *>(frame->layout()), nullptr);
    }

    // The print-type radios stack tightly; the barcode pages sit in a flat panel.
    const QLayout *printType = ui.gbBarcodePrintType->layout();
    EXPECT_EQ(printType->spacing(), 0);
    EXPECT_EQ(printType->contentsMargins(), QMargins());
    EXPECT_EQ(ui.stackedWidgetBarcodes->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(ui.stackedWidgetBarcodes->frameShadow(), QFrame::Plain);
}

}  // namespace
