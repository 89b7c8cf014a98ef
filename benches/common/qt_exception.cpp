/*
 * Keeps each message both as QString and as UTF-8, so that what() can return a pointer to bytes
 * the exception owns.
 */
#include "qt_exception.h"

#include <QObject>

Exception::Exception(const QString &message)
    : message_(message), utf8_(message.toUtf8())
{
}

Exception::Exception(const char *utf8Text)
    : Exception(QString::fromUtf8(utf8Text))
{
}

Exception::~Exception() = default;

DeviceNotFoundException::DeviceNotFoundException()
    : Exception(QObject::tr("Несуществующее устройство"))
{
}
