// The library's two entry points.
#include "noxlog.h"
#include "paycard.h"

#include <new>

// Null means another interface version or no memory; otherwise the caller owns the object until
// ReleasePayCardInterface.
extern "C" Nox::PayCard::IPayCard *CreatePayCardInterface(int version)
{
    log().write_log(3, L">> %ls()", L"CreatePayCardInterface");
    if (version != Nox::PayCard::InterfaceVersion) {
        log().write_log(1, L"Неподдерживаемая версия интерфейса PayCard: %d", version);
        return nullptr;
    }
    return new (std::nothrow) Nox::PayCard::PayCard;
}

extern "C" void ReleasePayCardInterface(Nox::PayCard::IPayCard **object)
{
    log().write_log(3, L">> %ls()", L"ReleasePayCardInterface");
    if (!object)
        return;
    // Deleting null does nothing, and the cleared pointer makes a second release harmless.
    delete *object;
    *object = nullptr;
}
