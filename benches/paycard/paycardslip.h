#pragma once

#include <QString>

// A slip as the payment driver gives it, one text of lines `width` characters
// long, with a line feed between every two lines and none at the end. A
// negative width counts as its absolute value; below 1 the text stays one line.
QString layOutSlip(const QString &text, int width);
