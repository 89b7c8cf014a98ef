#pragma once

// A register model behind its emulator on loopback TCP, with the single
// settings that point a driver object at it: for the windows and dialogs
// that drive the real libregn.so.
#include "emulink.h"
#include "registermodel.h"
#include "v2emulator.h"
#include "v3emulator.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

// The classic model over protocol version 2, or a fiscal-storage model over
// version 3.
class EmulatedRegister
{
public:
    enum Kind { Classic, Storage };

    explicit EmulatedRegister(Kind kind = Classic) : kind_(kind)
    {
        if (kind == Classic)
            emulator = std::make_unique<regnemu::V2Emulator>(link, model.responder());
        else
            emulator = std::make_unique<regnemu::V3Emulator>(link, model.responder());
        // The register's identification: version 3.1 build 346 of its model.
        const uint8_t identity = kind == Classic ? 57 : 61;
        model.setStream(regnemu::Cmd::DeviceMetrics,
                        {{0x01, 0x00, identity, 0x00, 0x00, 0x03, 0x01, 0x00, 0x03, 0x46, 0x8C, 0xA5, 0xE0}});
    }

    // The single settings that point a driver object at this register.
    std::vector<std::pair<QString, QString>> settings() const
    {
        return {{"Model", kind_ == Classic ? "27" : "61"},
                {"Protocol", kind_ == Classic ? "1" : "2"},
                {"AccessPassword", "0"},
                {"Port", "TCPIP"},
                {"IPAddress", "127.0.0.1"},
                {"IPPort", QString::number(link.port())}};
    }
    // The register's commands with this code, as received.
    std::vector<regnemu::Bytes> commandsOf(uint8_t code) const
    {
        std::vector<regnemu::Bytes> found;
        for (const regnemu::Bytes &command : emulator->commands())
            if (!command.empty() && command[0] == code)
                found.push_back(command);
        return found;
    }

    regnemu::RegisterModel model;
    regnemu::TcpLink link;
    std::unique_ptr<regnemu::Emulator> emulator;

private:
    Kind kind_;
};
