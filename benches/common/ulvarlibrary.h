/*
 * Binds a shared library to the two functions that create and release its objects. The constructor
 * builds their names, for "Regn" CreateRegnInterface and ReleaseRegnInterface, load resolves them,
 * and callers check isReady before using the function pointers.
 */
#pragma once

#include <QCoreApplication>
#include <QDebug>
#include <QLibrary>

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
        // A library with unresolved symbols fails in load instead of in a later call.
        setLoadHints(QLibrary::ResolveAllSymbolsHint);
    }
    // QLibrary's own destructor leaves the library loaded.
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

    // unload does not clear the two pointers, and a loaded library may lack one of the functions,
    // so all three are checked.
    bool isReady() const { return isLoaded() && create_ && release_; }
    CreateFunction createFunction() const { return create_; }
    ReleaseFunction releaseFunction() const { return release_; }

private:
    const QString createName_;
    const QString releaseName_;
    CreateFunction create_ = nullptr;
    ReleaseFunction release_ = nullptr;
};
