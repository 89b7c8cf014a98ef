#pragma once

#include "handlers.h"

#include <QObject>

// Driver error callbacks as a Qt signal. The driver may call from one of its
// own threads: receivers in the GUI thread get the signal queued.
class QNoxErrorHandler : public QObject, public Nox::AbstractErrorHandler
{
    Q_OBJECT
public:
    QNoxErrorHandler();

    int showWarning(const wchar_t *title, const wchar_t *text) override;
    int onErrorOccurred(int code) override;

signals:
    void errorOccurred(int code);
};
