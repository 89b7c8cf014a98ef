#pragma once

#include "qnoxregn.h"
#include "ulvarlibrary.h"

#include <QScopedPointer>

// The driver bench's two libraries: the driver library and the receipt-printer
// library, both found in the program's folder, both handing out IRegn objects.
class RegnFactory
{
public:
    enum PrinterDevice { ECR = 0, Printer = 1 };
    // The interface version the benches speak.
    static const int InterfaceVersion = 15;

    RegnFactory();
    virtual ~RegnFactory();

    bool isReady(PrinterDevice kind) const;
    // A wrapper around a new driver object; null when the library is not
    // ready or hands out no object.
    QNoxRegn *create(PrinterDevice kind);
    // Frees the object through the library that made it and deletes the wrapper.
    void release(PrinterDevice kind, QNoxRegn **wrapper);
    QString lastError(PrinterDevice kind) const;
    // Replaces the library of a kind by the one at `path`.
    bool load(PrinterDevice kind, const QString &path);

private:
    using Library = UlvarLibrary<Nox::Regn::IRegn>;
    Library *library(PrinterDevice kind) const;

    QScopedPointer<Library> ecr_;
    QScopedPointer<Library> printer_;
};
