#include "emulatedregister.h"

#include "settings.h"

EmulatedRegister::EmulatedRegister(int modelNumber)
{
    Settings settings;
    settings.set(L"Model", modelNumber).set(L"Protocol", 2).set(L"AccessPassword", 0);
    settings.set(L"Port", L"TCPIP").set(L"IPAddress", L"127.0.0.1").set(L"IPPort", link.port());
    // Version 3.1 build 346 of model 57, described as "Мер" (code page 866).
    model.setStream(regnemu::Cmd::DeviceMetrics,
                    {{0x01, 0x00, 57, 0x00, 0x00, 0x03, 0x01, 0x00, 0x03, 0x46, 0x8C, 0xA5, 0xE0}});
    std::wstring text;
    settings.saveTo(text, Nox::Regn::Regn::kSettingsVersion);
    enabled = regn->put_DeviceSettings(text.c_str()) == 0 && regn->put_DeviceEnabled(1) == 0;
}

EmulatedRegister::~EmulatedRegister()
{
    // The driver goes before the register it talks to.
    regn.reset();
}
