#pragma once

#include "ipaycard.h"
#include "payterm.h"

#include <string>

// The built libpaycard.so, opened once per test program.
struct PaycardLibrary
{
    using Create = Nox::PayCard::IPayCard *(*)(int);
    using Release = void (*)(Nox::PayCard::IPayCard **);

    static const PaycardLibrary &instance();
    static std::string path();

    Create create = nullptr;
    Release release = nullptr;
};

// A driver object of the library talking to its own terminal emulator over
// loopback TCP; released at the end.
class TerminalFixture
{
public:
    TerminalFixture();
    ~TerminalFixture();

    Nox::PayCard::IPayCard &card() { return *card_; }
    payterm::Terminal &terminal() { return terminal_; }

    void setSetting(const wchar_t *name, const std::wstring &value);
    // 0 or the failed call's result code.
    int enable();
    // The ten authorization inputs with plain values.
    void setAuthorizationInputs();
    int resultCode();
    std::wstring resultDescription();
    std::wstring text(int (Nox::PayCard::IPayCard::*getter)(wchar_t *, int));
    int number(int (Nox::PayCard::IPayCard::*getter)(int *));

private:
    payterm::Terminal terminal_;
    Nox::PayCard::IPayCard *card_;
};
