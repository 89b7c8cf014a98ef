#pragma once

#include <QByteArray>
#include <QString>

namespace QKkmDefines {

// Paper a text goes to.
enum DocumentType {
    docCheck = 0,
    docControl = 1,
    docList = 2,
};

// Kind of a receipt: 0..3 for correction receipts, 4..7 for OpenCheck.
enum DocTypeCheck {
    docIn = 0,
    docRetIn = 1,
    docOut = 2,
    docRetOut = 3,
    docSale = 4,
    docReturnSale = 5,
    docBuy = 6,
    docReturnBuy = 7,
};

// Device text is Windows-1251; characters it lacks become '?'.
QByteArray utf2win1251(const QString &text);

} // namespace QKkmDefines
