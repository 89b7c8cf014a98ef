#pragma once

#include <QChar>
#include <QString>

// What the driver bench shows in text fields for the driver's control
// characters 9, 10 and 11: the double-width mark and the brackets of a
// picture reference and of a barcode reference.
extern const QChar DoubleWidthChar;
extern const QChar PictureNumChar;
extern const QChar BarcodeNumChar;

// The device list file in the per-user settings folder.
extern const QString RegnConfigName;
