/*
 * Joins a driver object and a register model over loopback TCP and lets tests see what arrived at
 * the model. The constructor sets up the link, the emulator and, for flags other than the table's,
 * a factory hook before it creates the object; enable() then points the object at the link's port
 * and connects. The readers each continue from a stored position, so reading something also
 * consumes it.
 */
#include "emulatedregn.h"

#include "factory.h"
#include "modeltables.h"
#include "ovra30protocol.h"
#include "ovradrv.h"
#include "settings.h"

using Nox::Regn::Factory;

namespace {

// The emulated register's access code.
constexpr int kAccessPassword = 30;

}  // namespace

EmulatedRegn::EmulatedRegn(int modelNumber, int flags)
    : link(new regnemu::TcpLink), model_(modelNumber), hooked_(flags != kTableFlags)
{
    emulator.reset(new regnemu::V3Emulator(*link, model.responder()));
    if (hooked_)
        Factory::setTestMaker(modelNumber, [flags](Nox::Regn::Model m, Nox::Regn::Protocol) {
            return new Nox::Regn::Ovra::OvraDrv(m, flags, Nox::Regn::ModelTables::classic(m),
                                                new Nox::Regn::Ovra::Ovra30Protocol);
        });
    regn.reset(new Nox::Regn::Regn);
}

EmulatedRegn::~EmulatedRegn()
{
    // The driver goes before the register it talks to.
    regn.reset();
    // The hook is kept by the factory, not by this object. Left in place, it would give later
    // objects of the same model these flags.
    if (hooked_)
        Factory::setTestMaker(model_, nullptr);
}

int EmulatedRegn::enable()
{
    Settings settings;
    settings.set(L"Model", model_)
        .set(L"Protocol", int(Nox::Regn::ProtocolV3))
        .set(L"AccessPassword", kAccessPassword)
        .set(L"Port", L"TCPIP")
        .set(L"IPAddress", L"127.0.0.1")
        .set(L"IPPort", link->port());
    std::wstring text;
    settings.saveTo(text, Nox::Regn::Regn::kSettingsVersion);
    if (regn->put_DeviceSettings(text.c_str()) != 0)
        return -1;
    const int result = regn->put_DeviceEnabled(1);
    // The three reads discard what enabling caused, so a test's first read holds only its own
    // traffic.
    commands();
    printed();
    pictureLines();
    return result;
}

std::vector<regnemu::Bytes> EmulatedRegn::commands()
{
    const std::vector<regnemu::Bytes> all = emulator->commands();
    // The min keeps the start inside the list if it has become shorter: with 5 seen and 3 present
    // the result is empty and the position moves back to 3.
    std::vector<regnemu::Bytes> fresh(all.begin() + long(std::min(seen_, all.size())), all.end());
    seen_ = all.size();
    return fresh;
}

// Consumes all the fresh commands, not just the matching one: after commands 1 and 2, sent(1) is
// true and a following sent(2) is false.
bool EmulatedRegn::sent(uint8_t code)
{
    for (const regnemu::Bytes &c : commands())
        if (!c.empty() && c[0] == code)
            return true;
    return false;
}

std::vector<std::string> EmulatedRegn::printed()
{
    const std::vector<std::string> all = model.printed();
    std::vector<std::string> fresh(all.begin() + long(std::min(printedSeen_, all.size())), all.end());
    printedSeen_ = all.size();
    return fresh;
}

std::vector<regnemu::RegisterModel::State::PictureLine> EmulatedRegn::pictureLines()
{
    std::vector<regnemu::RegisterModel::State::PictureLine> all;
    model.edit([&](regnemu::RegisterModel::State &s) { all = s.pictureLines; });
    std::vector<regnemu::RegisterModel::State::PictureLine> fresh(
        all.begin() + long(std::min(linesSeen_, all.size())), all.end());
    linesSeen_ = all.size();
    return fresh;
}
