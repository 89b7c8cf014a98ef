/*
 * Decodes a block of scanner bytes to text and emits it as a signal, answering 0 to the driver.
 */
#include "scannereventhandler.h"

namespace {

const ushort FirstKept = 0x21;
const ushort LastKept = 0x7F;
const ushort LastLatin1 = 0xFF;

}  // namespace

ScannerEventHandler::ScannerEventHandler()
    : QObject(nullptr)
{
}

int ScannerEventHandler::on_data_event(const unsigned char *data, int length)
{
    emit scannerDataEvent(displayText(data, length));
    return 0;
}

QString ScannerEventHandler::displayText(const unsigned char *data, int length)
{
    const QString decoded = data && length > 0
                                ? QString::fromUtf8(reinterpret_cast<const char *>(data), length)
                                : QString();
    QString text;
    for (const QChar c : decoded) {
        const ushort code = c.unicode();
        // The kept range starts at 0x21, so a space is spelled out too: the bytes 41 20 0D come
        // out as "A #20 #0d".
        if (code >= FirstKept && code <= LastKept)
            text += c;
        else
            text += tr(" #%1").arg(code <= LastLatin1 ? code : 0, 2, 16, QChar('0'));
    }
    return text;
}
