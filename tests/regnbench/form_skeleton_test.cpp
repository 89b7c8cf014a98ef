// The form's skeleton: every control the window logic uses, with its class,
// on its page or tab, in its cell of the page's grid, with the value
// properties the form gives it. The finished pages' captions are in their
// own form_*_test.cpp files.
#include "formtable.h"
#include "regnbenchresources.h"
#include "ui_regnmainwindow.h"

#include <QFrame>
#include <QGridLayout>
#include <QMainWindow>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Checks the form from two sides, each test building a window of its own. The first hands this
// table and the window to expectControls, so a change to a listed control's class, place, cell or
// starting values has to be repeated here. The second takes the pages that consist of one framed
// panel, follows each from the frame up to its page and down to the panel's grid, and ends with
// two containers of the barcode tab. The tests pass no data to each other, so either can run
// alone.
const std::vector<Control> &controls()
{
    // A row reads: object name, class, enclosing widget, properties as pairs of name and text,
    // then grid name, row, column, row span and column span. For example, spinPositionSum is a
    // QDoubleSpinBox inside tabRegistration that runs from 0 to 1000000000000 with two decimals,
    // starts at 12.90 and covers columns 1 and 2 of row 9 in gridLayout_tabRegistration. An empty
    // property list, as for pbtnAddPrinter, leaves class and place. An empty cell, as for the
    // three print-type radios, leaves out the position; form_print_test.cpp has the cell of the
    // group box around them.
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
    };
    // Rows with equal cells are not duplicates: a cell can hold a nested layout with several
    // controls. spinRemainder and spinChange both give row 2, column 1 of gridLayout_payment, and
    // the six PDF check boxes all give column 3 from row 0 over five rows, so rows 0 to 4 beside
    // the inputs. Where a nested grid is named itself, its cells count from its own corner:
    // pbtnSell is at 0, 0 of gridLayout_positionButtons, while cbCheckSumm starts at 0, 0 of
    // gridLayout_tabRegistration.
    return table;
}

TEST(FormSkeleton, EveryControlWithItsClassPlaceCellAndValues)
{
    // Data in Qt's resource system can be opened only after it is registered, so this call stays
    // ahead of setupUi, where a form loads what it refers to. Both tests make the call, so each
    // works when run alone through a filter, and the call has to bear being repeated in one
    // process.
    initRegnBenchResources();
    // A widget can be created only while a QApplication exists, so one has to be in place before
    // the test body starts.
    QMainWindow window;
    // Holds plain pointers to the widgets and owns none of them. The widgets become children of
    // the window and go with it, so ui is of use only as long as the window lives.
    Ui_RegnMainWindow ui;
    // Creates the widgets, names them and sets their layouts and starting values. The window is
    // not shown afterwards, so the tests read what the form declares and not positions in pixels,
    // which would depend on style, fonts and screen. Some rows ask for ExtendedLineEdit, which is
    // no Qt class: leSessionCaption, leCommodityName, leText, leFieldText, leCaption and
    // leFieldValue. Putting a QLineEdit there in the form means changing their rows as well.
    ui.setupUi(&window);
    // The values are those of a fresh form, before any input. A spin box keeps its value inside
    // its range, so range and value have to agree in a row: spinRegisterDepartment runs from 1 to
    // 16 and starts at 1, because 0 is out of reach, while spinReadPinPadSize starts at 1 although
    // its range begins at 0. Decimals limit the value too: spinQuantity keeps three places,
    // spinPrice two. spinChange also wraps, so one step down from 0 goes to its maximum of
    // 1000000000.
    expectControls(window, controls());
}

// Works through the layouts by hand, because frame style, margins and item counts are checked on
// the page and its panel and not on a single control in a cell. Each page is expected to be a bare
// holder: one layout, one item, no margin, with the controls in the grid of the frame inside it.
TEST(FormSkeleton, FramedPagesHoldOneRaisedPanelWithoutMargins)
{
    // Pairs of page and frame name, both as object names in the form. A page that gets such a
    // panel needs a line here, or nothing in this test looks at it; a page whose panel is removed
    // has to leave the list, since a missing frame ends the test.
    const std::vector<std::pair<const char *, const char *>> framed = {
        {"pageDeviceList", "frameDeviceList"}, {"pageFN", "frameFN"},
        {"pageRegisters", "frameRegisters"}, {"pageQueries", "frameQueries"},
        {"pageDataReports", "frameDataReports"}, {"pageLowLevel", "frameLowLevel"},
        {"pageService", "frameService"}, {"pagePeripherials", "framePeripherials"},
        {"pageSD", "frameSD"},
    };
    // The same order as in the first test: resources, window, then setupUi. One window serves the
    // whole loop, which only reads from it.
    initRegnBenchResources();
    QMainWindow window;
    Ui_RegnMainWindow ui;
    ui.setupUi(&window);
    // A failed ASSERT leaves the test function and not just the current round, so the pages after
    // it and the barcode checks at the end are then not reached. A failed EXPECT is recorded and
    // the loop goes on, so one run can report several pages with a wrong style or margin.
    for (const auto &[pageName, frameName] : framed) {
        // The checks below are the same for each page, so without this a failure would not say
        // which one it belongs to. The trace ends with the round of the loop.
        SCOPED_TRACE(frameName);
        // The search starts from the frame, the inner of the two, at any depth below the window.
        // The page is then reached as its parent, so a frame that exists but has been moved to
        // another page is found and fails on the page's name instead of being reported missing.
        const auto *frame = window.findChild<QFrame *>(frameName);
        // Has to be fatal: the lines below read the frame's parent, style and layout through this
        // pointer.
        ASSERT_NE(frame, nullptr);
        // Cannot be null here, because findChild returns only objects below the window, and the
        // parent of a child widget is a widget. A layout does not count as a parent: Qt makes the
        // widget that carries the layout the parent of the widgets in it.
        const QWidget *page = frame->parentWidget();
        EXPECT_EQ(page->objectName(), pageName);
        // Shape and shadow are kept together in one frame style but read apart here, so a failure
        // tells which of the two is off. A new QFrame has neither a panel nor a raised shadow, so
        // both have to be set by the form.
        EXPECT_EQ(frame->frameShape(), QFrame::StyledPanel);
        EXPECT_EQ(frame->frameShadow(), QFrame::Raised);
        // A page without a layout would not resize its frame with the window. Fatal, because the
        // next two lines go through the pointer.
        ASSERT_NE(page->layout(), nullptr);
        // One item is the frame alone. Spacers and nested layouts count as items too, so a stretch
        // left below the frame would make it two.
        EXPECT_EQ(page->layout()->count(), 1);
        // A default QMargins is zero on all four sides. A layout set on a widget otherwise takes
        // its margins from the style, so the zeros have to be given in the form, and they let the
        // panel reach the edges of the page.
        EXPECT_EQ(page->layout()->contentsMargins(), QMargins());
        // This is the panel's own layout, not the page's. The cast gives null both for a missing
        // layout and for one of another kind, so the line covers both. The cells in the table
        // above depend on it: a control on pageSD, for instance, is placed by row and column of
        // gridLayout_frameSD.
        EXPECT_NE(qobject_cast<QGridLayout *>(frame->layout()), nullptr);
    }

    // The print-type radios stack tightly; the barcode pages sit in a flat panel.
    const QLayout *printType = ui.gbBarcodePrintType->layout();
    // Without a value from the form, spacing and margins would come from the style, so both zeros
    // are settings of the form. The pointer is a plain QLayout, so the check does not tie the
    // radios to a vertical box. For a grid, spacing() would give -1 if its two spacings differed.
    EXPECT_EQ(printType->spacing(), 0);
    EXPECT_EQ(printType->contentsMargins(), QMargins());
    // QStackedWidget is a QFrame, which has no frame by default, so the panel shape has to be set
    // in the form.
    EXPECT_EQ(ui.stackedWidgetBarcodes->frameShape(), QFrame::StyledPanel);
    // Plain here, against Raised for the page panels in the loop above, so a change of style for
    // those pages should not be carried over to this widget. Plain is also what a new QFrame
    // starts with.
    EXPECT_EQ(ui.stackedWidgetBarcodes->frameShadow(), QFrame::Plain);
}

}  // namespace
