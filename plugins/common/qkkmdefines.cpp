#include "qkkmdefines.h"

#include <QTextCodec>

QByteArray QKkmDefines::utf2win1251(const QString &text)
{
    // Convert with the codec directly rather than swapping the locale codec:
    // same bytes, and no window in which another thread sees the wrong codec.
    static QTextCodec *const codec = QTextCodec::codecForName("Windows-1251");
    return codec->fromUnicode(text);
}
