#pragma once

#include "qt_exception.h"

#include <QCoreApplication>
#include <QString>
#include <QVector>

// One driver object seen by a bench: reads its properties and turns a failed
// call into an exception. It does not own the object; the factory that made
// it releases it.
template <class T>
class QNoxInterface
{
public:
    using IntGetter = int (T::*)(int *);
    using TextGetter = int (T::*)(wchar_t *, int);

    explicit QNoxInterface(T *object = nullptr) : object_(object) {}
    virtual ~QNoxInterface() = default;

    T *nox() const
    {
        if (!object_)
            throw DeviceNotFoundException();
        return object_;
    }

    int getInt(IntGetter getter) const
    {
        int value = 0;
        (nox()->*getter)(&value);
        return value;
    }

    // The driver answers the size the whole text needs; a text longer than
    // the first buffer is read once more into one that fits.
    QString getBuff(TextGetter getter) const
    {
        int size = defaultBufferSize();
        QVector<wchar_t> buffer(size, L'\0');
        const int needed = (nox()->*getter)(buffer.data(), size);
        if (needed < 1)
            return QString();
        if (needed > size) {
            size = needed + 1;
            buffer = QVector<wchar_t>(size, L'\0');
            (nox()->*getter)(buffer.data(), size);
        }
        buffer[size - 1] = L'\0';
        return QString::fromWCharArray(buffer.constData());
    }

    // Returns a result of 0 or more; a failure the driver records becomes an
    // Exception with "[code] description (bad parameter)".
    int raiseError(int result) const
    {
        if (result >= 0)
            return result;
        int code = 0;
        nox()->get_ResultCode(&code);
        if (code == 0)
            return result;
        const QString message = QCoreApplication::translate("QNoxInterface", "[%1] %2")
                                    .arg(code)
                                    .arg(getBuff(&T::get_ResultDescription));
        QString badParameter;
        if (getInt(&T::get_BadParam) != 0)
            badParameter = getBuff(&T::get_BadParamDescription);
        if (!badParameter.isEmpty())
            throw Exception(QCoreApplication::translate("QNoxInterface", "%1 (%2)").arg(message, badParameter));
        throw Exception(message);
    }

    virtual int defaultBufferSize() const { return 1024; }

private:
    T *object_;
};
