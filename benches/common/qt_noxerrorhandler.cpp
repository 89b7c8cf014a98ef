/*
 * Passes driver error codes on as a Qt signal, shows nothing for warnings, and answers 0 to both.
 */
#include "qt_noxerrorhandler.h"

#include <QDebug>

QNoxErrorHandler::QNoxErrorHandler()
    : QObject(nullptr)
{
}

int QNoxErrorHandler::showWarning(const wchar_t *, const wchar_t *)
{
    return 0;
}

int QNoxErrorHandler::onErrorOccurred(int code)
{
    qDebug().noquote() << "error from driver: " + QString::number(code);
    emit errorOccurred(code);
    return 0;
}
