#pragma once

#include "qnoxpaycard.h"
#include "ulvarlibrary.h"

#include <QScopedPointer>

// The payment-card library of the program's folder and the objects it hands out.
class PaycardFactory
{
public:
    PaycardFactory();
    virtual ~PaycardFactory();

    bool isReady() const;
    // A wrapper around a new driver object; null when the library is not
    // ready or hands out no object.
    QNoxPaycard *create();
    // Frees the object through the library and deletes the wrapper; throws
    // DeviceNotFoundException, changing nothing, for a wrapper without one.
    void release(QNoxPaycard **wrapper);
    // Replaces the library by the one at `path`.
    bool load(const QString &path);
    QString lastError() const;

private:
    using Library = UlvarLibrary<Nox::PayCard::IPayCard>;
    QScopedPointer<Library> library_;
};
