#pragma once

#include "handlers.h"

#include <QObject>
#include <QString>

// Turns each block of scanner bytes the driver hands over into one readable
// line. The driver may call from its own thread: the line travels only by the
// signal, queued to receivers on the GUI thread.
class ScannerEventHandler : public QObject, public Nox::AbstractScannerEventHandler
{
    Q_OBJECT
public:
    ScannerEventHandler();

    int on_data_event(const unsigned char *data, int length) override;

    // The bytes as UTF-8; printable ASCII kept, every other code unit as
    // " #xx" (00 for anything beyond Latin-1).
    static QString displayText(const unsigned char *data, int length);

signals:
    void scannerDataEvent(const QString &data);
};
