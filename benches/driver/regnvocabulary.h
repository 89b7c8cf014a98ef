#pragma once

#include <QChar>
#include <QString>

// The driver bench's fixed vocabularies: each a mapping text of
// "key:label;" items in ascending key order, built once before any window,
// filling the selection lists of the same meaning.

extern const QString operationTypes;
extern const QString modes;
extern const QString chequeTypes;
extern const QString paymentTypes;
extern const QString discountTypes;
extern const QString destinations;
extern const QString textWraps;
extern const QString alignments;
extern const QString registrationReports;
extern const QString fiscalEklzReports;
extern const QString dataReports;
extern const QString unitTypes;
extern const QString barcodeTypes;
extern const QString barcodeQRCorrections;
extern const QString barcodeQREncodings;
extern const QString barcodeQREncodingModes;
extern const QString barcodePDFPackingMode;
extern const QString printPurpose;
extern const QString fontHeights;
extern const QString fieldFormat;
extern const QString connectorTypes;
extern const QString values;
extern const QString captions;
extern const QString registers;
extern const QString fileOpenModes;
extern const QString fileOpenTypes;
extern const QString counterTypes;
extern const QString stepCounterTypes;
extern const QString powerSupplyTypes;
extern const QString externalPortModes;
extern const QString modemConnectionTypes;
extern const QString fiscalPropertyTypes;
extern const QString counterDimensions;
extern const QString fnReportTypes;
extern const QString taxModes;
extern const QString taxNumbersFull;
extern const QString taxNumbers;

// What the driver bench shows in text fields for the driver's control
// characters 9, 10 and 11: the double-width mark and the brackets of a
// picture reference and of a barcode reference.
extern const QChar DoubleWidthChar;
extern const QChar PictureNumChar;
extern const QChar BarcodeNumChar;

// The device list file in the per-user settings folder.
extern const QString RegnConfigName;
