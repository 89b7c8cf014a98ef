/*
 * Loads the two driver libraries from the program's folder and turns the objects they create into
 * QNoxRegn wrappers. create and release pick the library by kind, so an object must be released
 * with the kind it was created with, and before that library is replaced or unloaded.
 */
#include "regnfactory.h"

#include "qt_utils.h"

namespace {
const char InterfaceName[] = "Regn";
}

RegnFactory::RegnFactory()
{
    // The folder is known only through the application; without one both libraries stay null and
    // isReady says false until load is called.
    if (!QCoreApplication::instance())
        return;
    // appDir ends with a separator already; the second one is harmless.
    load(ECR, appDir() + "/regn");
    load(Printer, appDir() + "/quillet");
}

// The printer library goes first, then the driver library.
RegnFactory::~RegnFactory()
{
    printer_.reset();
    ecr_.reset();
}

RegnFactory::Library *RegnFactory::library(PrinterDevice kind) const
{
    switch (kind) {
    case ECR:
        return ecr_.data();
    case Printer:
        return printer_.data();
    }
    return nullptr;
}

bool RegnFactory::isReady(PrinterDevice kind) const
{
    const Library *lib = library(kind);
    return lib && lib->isReady();
}

QNoxRegn *RegnFactory::create(PrinterDevice kind)
{
    Library *lib = library(kind);
    if (!lib || !lib->isReady())
        return nullptr;
    Nox::Regn::IRegn *object = lib->createFunction()(InterfaceVersion);
    // A wrapper without an object could only fail later, and far from here.
    return object ? new QNoxRegn(object) : nullptr;
}

void RegnFactory::release(PrinterDevice kind, QNoxRegn **wrapper)
{
    if (!wrapper || !*wrapper)
        return;
    // The release function takes the address of a pointer, so it gets this local copy.
    Nox::Regn::IRegn *object = (*wrapper)->nox();
    const Library *lib = library(kind);
    if (lib && lib->isReady())
        lib->releaseFunction()(&object);
    delete *wrapper;
    *wrapper = nullptr;
}

QString RegnFactory::lastError(PrinterDevice kind) const
{
    const Library *lib = library(kind);
    return lib ? lib->errorString() : QString();
}

bool RegnFactory::load(PrinterDevice kind, const QString &path)
{
    QScopedPointer<Library> *slot = kind == ECR ? &ecr_ : kind == Printer ? &printer_ : nullptr;
    if (!slot)
        return false;
    // A library that fails to load stays in its slot, which lets lastError report why.
    slot->reset(new Library(path, InterfaceName));
    return (*slot)->load();
}
