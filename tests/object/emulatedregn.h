#pragma once
// A driver object on a register model behind the version 3 emulator on
// loopback TCP, built by the factory (or, for other capability flags, through
// its test hook with the model's own driver class).

#include "emulink.h"
#include "propertyid.h"
#include "regn.h"
#include "registermodel.h"
#include "v3emulator.h"

#include <memory>
#include <string>
#include <vector>

class EmulatedRegn
{
public:
    // A classic model that prints barcodes itself and graphics.
    static constexpr int kModel = 47;
    static constexpr int kTableFlags = -1;

    // flags: the model's capability flags, kTableFlags for the model table's.
    explicit EmulatedRegn(int model = kModel, int flags = kTableFlags);
    ~EmulatedRegn();
    EmulatedRegn(const EmulatedRegn &) = delete;
    EmulatedRegn &operator=(const EmulatedRegn &) = delete;

    // Applies the settings that reach the emulator and enables the device.
    int enable();
    // Commands the register executed since the last call.
    std::vector<regnemu::Bytes> commands();
    // Whether any of them starts with the code.
    bool sent(uint8_t code);
    // The lines printed as text since the last call, as text.
    std::vector<std::string> printed();
    std::vector<regnemu::RegisterModel::State::PictureLine> pictureLines();
    Value &property(Nox::Regn::PropertyId::Id id) { return regn->testProperties()(id); }

    regnemu::RegisterModel model;
    std::unique_ptr<regnemu::TcpLink> link;
    std::unique_ptr<regnemu::Emulator> emulator;
    std::unique_ptr<Nox::Regn::Regn> regn;

private:
    int model_;
    bool hooked_;
    size_t seen_ = 0;
    size_t printedSeen_ = 0;
    size_t linesSeen_ = 0;
};
