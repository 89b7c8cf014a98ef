#pragma once
// The register model behind either link protocol, a plan of faults over its
// answers and an object made by CreateRegnInterface, configured for it.

#include "emulink.h"
#include "faults.h"
#include "iregn.h"
#include "registermodel.h"
#include "v2emulator.h"
#include "v3emulator.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

enum class Wire { V2Pty, V3Tcp };

// Models: a plain one, one with the memory card, one with the fiscal storage.
constexpr int kPlainModel = 27;
constexpr int kCardModel = 52;
constexpr int kStorageModel = 57;
// The interface version the tests ask CreateRegnInterface for.
constexpr int kInterfaceVersion = 15;

class HostileRegister
{
public:
    // Device settings beyond those the wire and the model need.
    using Extra = std::vector<std::pair<std::wstring, std::wstring>>;
    // Configures the object for the model and enables it; check `enabled`.
    // On protocol version 3 the register's relay messages reach the host.
    HostileRegister(Wire wire, int modelNumber, const Extra &extra = {});
    ~HostileRegister();
    HostileRegister(const HostileRegister &) = delete;
    HostileRegister &operator=(const HostileRegister &) = delete;

    // The register answers properly again.
    void recover();
    // The register drops its line (TCP) at the next idle moment, and takes the
    // next connection.
    void dropLine();
    // Connections the register took on its line (TCP).
    int lineConnections() const;
    // Commands the register executed since the last call.
    std::vector<regnemu::Bytes> fresh();

    regnemu::RegisterModel model;
    regnemu::FaultPlan plan;
    Nox::Regn::IRegn *regn = nullptr;
    bool enabled = false;

private:
    // From the serving thread, once the command ran: no answer any more, on
    // TCP the line dropped first.
    void silence(bool dropLine);

    std::unique_ptr<regnemu::PtyLink> pty_;
    std::unique_ptr<regnemu::TcpLink> tcp_;
    std::unique_ptr<regnemu::Emulator> emulator_;
    regnemu::V2Emulator *v2_ = nullptr;
    regnemu::V3Emulator *v3_ = nullptr;
    size_t seen_ = 0;
};
