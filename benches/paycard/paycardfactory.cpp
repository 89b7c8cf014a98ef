#include "paycardfactory.h"

#include "qt_utils.h"

namespace {
const char InterfaceName[] = "PayCard";
}

PaycardFactory::PaycardFactory()
{
    if (!QCoreApplication::instance())
        return;
    // appDir ends with a separator already; the second one is harmless.
    load(appDir() + "/paycard");
}

PaycardFactory::~PaycardFactory() = default;

bool PaycardFactory::isReady() const
{
    return library_ && library_->isReady();
}

QNoxPaycard *PaycardFactory::create()
{
    if (!isReady())
        return nullptr;
    Nox::PayCard::IPayCard *object = library_->createFunction()(Nox::PayCard::InterfaceVersion);
    // A wrapper without an object could only fail later, and far from here.
    return object ? new QNoxPaycard(object) : nullptr;
}

void PaycardFactory::release(QNoxPaycard **wrapper)
{
    if (!wrapper || !*wrapper)
        return;
    // The library clears its own copy of the pointer, never the wrapper's.
    Nox::PayCard::IPayCard *object = (*wrapper)->nox();
    if (isReady())
        library_->releaseFunction()(&object);
    delete *wrapper;
    *wrapper = nullptr;
}

bool PaycardFactory::load(const QString &path)
{
    library_.reset(new Library(path, InterfaceName));
    return library_->load();
}

QString PaycardFactory::lastError() const
{
    return library_ ? library_->errorString() : QString();
}
