/*
 * Joins a real driver to an emulated register and reports what passed between them. The DeviceRig
 * constructor opens the link, starts the emulator on it, writes the link's address into the
 * settings, and builds the driver around a recording protocol. It then enables the driver and
 * drops the traffic this caused, so a test sees only its own. Later calls take the full logs and
 * return the part past a stored index, so an entry is handed out once.
 */
#include "devicetest.h"

#include "driverlog.h"
#include "propertyid.h"

#include <chrono>
#include <thread>

namespace {
// Byte dumps are logged: the password test reads them.
const std::string logFolder = logIntoTempFolder(5);

// Widens byte by byte, which is right for ASCII only.
std::wstring widen(const std::string &s)
{
    return std::wstring(s.begin(), s.end());
}
}  // namespace

std::string wireName(Wire wire)
{
    return wire == Wire::V2Pty ? "v2-pty" : "v3-tcp";
}

std::string wireTestName(Wire wire)
{
    return wire == Wire::V2Pty ? "V2Pty" : "V3Tcp";
}

const std::vector<Wire> &bothWires()
{
    static const std::vector<Wire> wires{Wire::V2Pty, Wire::V3Tcp};
    return wires;
}

CmdBuf bytes(std::initializer_list<unsigned char> list)
{
    return CmdBuf(std::vector<unsigned char>(list));
}

void FastClock::sleep(int ms)
{
    now_ += ms;
    slept_ += ms;
    // No real time passes, so the yield gives other threads a turn.
    std::this_thread::yield();
}

DeviceRig::DeviceRig(Wire w, int modelNumber, int modelFlags, const Nox::Regn::Tables *tables,
                     DriverFactory factory, const wchar_t *ofdPort)
    : wire(w), props(Nox::Regn::kPropertyCount)
{
    Nox::Regn::writePropertyDefaults(props);
    Settings settings;
    settings.set(L"OfdPort", ofdPort).set(L"AccessPassword", 30);
    Nox::Regn::Ovra::OvraProtocol *protocol = nullptr;
    if (wire == Wire::V2Pty) {
        auto *pty = new regnemu::PtyLink;
        link.reset(pty);
        emulator.reset(new regnemu::V2Emulator(*pty, model.responder()));
        settings.set(L"Port", L"TTY").set(L"TTYSuffix", widen(pty->ttySuffix()));
        auto *p = new Recording<Nox::Regn::Ovra::Ovra20Protocol>;
        // Keeps the Recording type, which the base pointer given to the driver loses.
        asked_ = [p] { return p->asked(); };
        protocol = p;
    } else {
        auto *tcp = new regnemu::TcpLink;
        link.reset(tcp);
        emulator.reset(new regnemu::V3Emulator(*tcp, model.responder()));
        settings.set(L"Port", L"TCPIP").set(L"IPAddress", L"127.0.0.1").set(L"IPPort", tcp->port());
        auto *p = new Recording<Nox::Regn::Ovra::Ovra30Protocol>;
        asked_ = [p] { return p->asked(); };
        protocol = p;
    }
    // A factory takes precedence over the flag. The default flags 0x199 lack 0x400 and select
    // OvraDrv.
    if (factory)
        drv.reset(factory(modelNumber, modelFlags, tables, protocol));
    else if (modelFlags & kFiscalStorageFlag)
        drv.reset(new Nox::Regn::Ovra::OvraDrvNew(modelNumber, modelFlags, tables, protocol));
    else
        drv.reset(new Nox::Regn::Ovra::OvraDrv(modelNumber, modelFlags, tables, protocol));
    // The clock and settings must be in place before enable, which already uses them.
    drv->setClock(&clock);
    drv->setSettings(settings);
    drv->enable(1);
    commands();
    asked();
}

DeviceRig::~DeviceRig()
{
    // The driver goes before the register it talks to.
    drv.reset();
}

std::vector<Bytes> DeviceRig::commands()
{
    const std::vector<Bytes> all = emulator->commands();
    std::vector<Bytes> fresh(all.begin() + long(std::min(seen_, all.size())), all.end());
    seen_ = all.size();
    return fresh;
}

std::vector<int> DeviceRig::codes()
{
    // Shares the index with commands(), so either call uses up the entries for both.
    std::vector<int> out;
    for (const Bytes &c : commands())
        out.push_back(c.empty() ? -1 : c[0]);
    return out;
}

std::vector<Asked> DeviceRig::asked()
{
    const std::vector<Asked> all = asked_();
    std::vector<Asked> fresh(all.begin() + long(std::min(askedSeen_, all.size())), all.end());
    askedSeen_ = all.size();
    return fresh;
}
