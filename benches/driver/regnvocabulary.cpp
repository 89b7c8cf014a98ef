#include "regnvocabulary.h"

const QChar DoubleWidthChar(0x00BB);
const QChar PictureNumChar(0x00B6);
const QChar BarcodeNumChar(0x00A5);

const QString RegnConfigName("regn.cfg");
