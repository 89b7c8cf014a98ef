#pragma once
// A driver object in process, connected over loopback TCP (protocol version 3)
// to the register model, so that its properties come from real answers.

#include "emulink.h"
#include "regn.h"
#include "registermodel.h"
#include "v3emulator.h"

#include <memory>

class EmulatedRegister
{
public:
    // Configures the object for the model and enables it; check `enabled`.
    explicit EmulatedRegister(int model = kModel);
    ~EmulatedRegister();

    // A model of the table without a fiscal storage.
    static constexpr int kModel = 27;

    regnemu::RegisterModel model;
    regnemu::TcpLink link;
    regnemu::V3Emulator emulator{link, model.responder()};
    std::unique_ptr<Nox::Regn::Regn> regn{new Nox::Regn::Regn};
    bool enabled = false;
};
