/*
 * Checks the conversion of UTF-8 text to single Windows-1251 bytes and that it leaves the
 * process's locale codec alone.
 */
#include <gtest/gtest.h>

#include <QTextCodec>

#include "qkkmdefines.h"

TEST(KkmDefines, Utf2Win1251)
{
    EXPECT_EQ(QKkmDefines::utf2win1251("Итого: 12.50"),
              QByteArray("\xC8\xF2\xEE\xE3\xEE: 12.50"));
    // These three lie outside the unbroken run of Cyrillic letters from C0 to FF.
    EXPECT_EQ(QKkmDefines::utf2win1251("Ёё№"), QByteArray("\xA8\xB8\xB9"));
    EXPECT_EQ(QKkmDefines::utf2win1251(""), QByteArray());
    // The locale codec is left as it was.
    QTextCodec *before = QTextCodec::codecForLocale();
    QKkmDefines::utf2win1251("x");
    EXPECT_EQ(QTextCodec::codecForLocale(), before);
}
