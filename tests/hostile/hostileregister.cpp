/*
 * Stands up an emulated register on a pseudo-terminal or a loopback TCP port and configures a
 * driver object to talk to it. Commands travel over the link to the emulator, which takes its
 * answers from the fault plan laid over the model's responder. The plan can call back to silence
 * the emulator. Just one link and emulator pair exists per object, so a null pointer tells which
 * protocol is not in use.
 */
#include "hostileregister.h"

#include "regn.h"
#include "settings.h"

namespace {

// As many silent answers as any bounded call can ask for.
constexpr int kSilentForever = 1 << 20;
constexpr int kAccessPassword = 30;

std::wstring widen(const std::string &s)
{
    return std::wstring(s.begin(), s.end());
}

}  // namespace

HostileRegister::HostileRegister(Wire wire, int modelNumber, const Extra &extra) : plan(model.responder())
{
    Settings settings;
    settings.set(L"Model", modelNumber).set(L"AccessPassword", kAccessPassword);
    if (wire == Wire::V2Pty) {
        pty_.reset(new regnemu::PtyLink);
        v2_ = new regnemu::V2Emulator(*pty_, plan.responder());
        emulator_.reset(v2_);
        settings.set(L"Protocol", 1).set(L"Port", L"TTY").set(L"TTYSuffix", widen(pty_->ttySuffix()));
    } else {
        tcp_.reset(new regnemu::TcpLink);
        v3_ = new regnemu::V3Emulator(*tcp_, plan.responder());
        emulator_.reset(v3_);
        settings.set(L"Protocol", 2).set(L"Port", L"TCPIP").set(L"IPAddress", L"127.0.0.1").set(L"IPPort", tcp_->port());
        // The hook keeps this pointer, which stays good because the class can be neither copied
        // nor moved.
        model.edit([this](regnemu::RegisterModel::State &s) {
            s.relay.push = [this](const regnemu::Bytes &message) { v3_->push(message); };
        });
    }
    for (const auto &setting : extra)
        settings.set(setting.first, setting.second);
    plan.setSilence([this](bool dropLine) { silence(dropLine); });
    regn = CreateRegnInterface(kInterfaceVersion);
    std::wstring text;
    settings.saveTo(text, Nox::Regn::Regn::kSettingsVersion);
    // Stops at the first step that fails, so a null object or refused settings leave enabled
    // false.
    enabled = regn && regn->put_DeviceSettings(text.c_str()) == 0 && regn->put_DeviceEnabled(1) == 0;
    fresh();
}

HostileRegister::~HostileRegister()
{
    // The object goes before the register it talks to.
    ReleaseRegnInterface(&regn);
}

void HostileRegister::recover()
{
    plan.clear();
    // Faults already injected by silence() outlive the plan, so both are cleared.
    emulator_->clearFaults();
}

void HostileRegister::dropLine()
{
    emulator_->dropConnectionWhenIdle();
}

int HostileRegister::lineConnections() const
{
    return tcp_ ? tcp_->acceptedConnections() : 0;
}

std::vector<regnemu::Bytes> HostileRegister::fresh()
{
    const std::vector<regnemu::Bytes> all = emulator_->commands();
    // With 3 commands seen and 5 recorded, the last 2 are returned; the min keeps the start within
    // a shorter list.
    std::vector<regnemu::Bytes> out(all.begin() + long(std::min(seen_, all.size())), all.end());
    seen_ = all.size();
    return out;
}

void HostileRegister::silence(bool dropLine)
{
    if (v3_) {
        if (dropLine)
            tcp_->dropConnection();
        v3_->inject(regnemu::V3Emulator::SilentReply, kSilentForever);
    } else {
        v2_->inject(regnemu::V2Emulator::SilentAnswer, 1);
        v2_->inject(regnemu::V2Emulator::SilentEnq, kSilentForever);
    }
}
