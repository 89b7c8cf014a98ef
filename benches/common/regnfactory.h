#pragma once

#include "qnoxregn.h"

#include <QDebug>
#include <QLibrary>
#include <QScopedPointer>

// One driver library loaded at run time whose objects implement T: it
// exports Create<name>Interface(int version) and Release<name>Interface(T **).
template <class T>
class UlvarLibrary : public QLibrary
{
public:
    using CreateFunction = T *(*)(int);
    using ReleaseFunction = void (*)(T **);

    UlvarLibrary(const QString &fileName, const QString &interfaceName)
        : QLibrary(fileName),
          createName_("Create" + interfaceName + "Interface"),
          releaseName_("Release" + interfaceName + "Interface")
    {
        setLoadHints(QLibrary::ResolveAllSymbolsHint);
    }
    ~UlvarLibrary() override { unload(); }

    bool load()
    {
        if (!QLibrary::load()) {
            qDebug().noquote() << QCoreApplication::translate("UlvarLibrary", "<%1> load error [%2]")
                                      .arg(fileName(), errorString());
            return false;
        }
        create_ = reinterpret_cast<CreateFunction>(resolve(createName_.toLatin1().constData()));
        release_ = reinterpret_cast<ReleaseFunction>(resolve(releaseName_.toLatin1().constData()));
        return create_ && release_;
    }

    bool isReady() const { return isLoaded() && create_ && release_; }
    CreateFunction createFunction() const { return create_; }
    ReleaseFunction releaseFunction() const { return release_; }

private:
    const QString createName_;
    const QString releaseName_;
    CreateFunction create_ = nullptr;
    ReleaseFunction release_ = nullptr;
};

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
