/*
 * Opens the payment driver library and wraps one driver object of it for the tests. The two entry
 * points are looked up once and shared by the fixtures; each fixture creates its own object,
 * starts its own terminal emulator and only then points the driver's port setting at it, since the
 * port is read from the running emulator. The other methods are thin calls on that object, with
 * failures of the set-up and of settings thrown as exceptions.
 */
#include "paycardlibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

const PaycardLibrary &PaycardLibrary::instance()
{
    static const PaycardLibrary library = [] {
        PaycardLibrary l;
        // The handle is never closed, so the looked-up pointers stay valid until the program ends.
        // A failed open leaves create null, which the fixture's constructor turns into an
        // exception.
        void *handle = ::dlopen(path().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) {
            l.create = reinterpret_cast<Create>(::dlsym(handle, "CreatePayCardInterface"));
            l.release = reinterpret_cast<Release>(::dlsym(handle, "ReleasePayCardInterface"));
        }
        return l;
    }();
    return library;
}

std::string PaycardLibrary::path()
{
    return PAYCARD_LIBRARY;
}

TerminalFixture::TerminalFixture()
{
    const PaycardLibrary &library = PaycardLibrary::instance();
    card_ = library.create ? library.create(Nox::PayCard::InterfaceVersion) : nullptr;
    if (!card_)
        throw std::runtime_error("no driver object from " + PaycardLibrary::path());
    if (!terminal_.start())
        throw std::runtime_error("the terminal emulator cannot listen");
    setSetting(L"IPPort", std::to_wstring(terminal_.port()));
}

TerminalFixture::~TerminalFixture()
{
    // The driver is disabled and released first, while the terminal it is linked to still listens.
    card_->put_DeviceEnabled(0);
    PaycardLibrary::instance().release(&card_);
    terminal_.stop();
}

void TerminalFixture::setSetting(const wchar_t *name, const std::wstring &value)
{
    card_->put_DeviceSingleSetting(name, value.c_str());
    // The put's own answer is ignored: a refused value counts when the settings are applied.
    if (card_->ApplySingleSettings() < 0)
        throw std::runtime_error("setting refused");
}

int TerminalFixture::enable()
{
    return card_->put_DeviceEnabled(1) < 0 ? resultCode() : 0;
}

void TerminalFixture::setAuthorizationInputs()
{
    card_->put_AuthorizationType(2);
    card_->put_OperationType(0);
    card_->put_Summ(1.0);
    card_->put_CurrencyCode(L"643");
    card_->put_ReferenceNumber(L"");
    card_->put_CharLineLength(35);
    card_->put_AccountNumber(L"");
    card_->put_PhoneNumber(L"");
    card_->put_Track2(L"");
    card_->put_ECRReceiptNumber(7);
}

int TerminalFixture::resultCode()
{
    int code = 0;
    card_->get_ResultCode(&code);
    return code;
}

std::wstring TerminalFixture::resultDescription()
{
    return text(&Nox::PayCard::IPayCard::get_ResultDescription);
}

std::wstring TerminalFixture::text(int (Nox::PayCard::IPayCard::*getter)(wchar_t *, int))
{
    // The first call, without a buffer, only asks for the size. An answer below 1, be it an error
    // or no text, becomes an empty string.
    const int size = (card_->*getter)(nullptr, 0);
    if (size < 1)
        return std::wstring();
    std::vector<wchar_t> buffer(size_t(size) + 1, L'\0');
    (card_->*getter)(buffer.data(), int(buffer.size()));
    return buffer.data();
}

int TerminalFixture::number(int (Nox::PayCard::IPayCard::*getter)(int *))
{
    int value = 0;
    (card_->*getter)(&value);
    return value;
}
