/*
 * Gives the emulator tests a running register and a host connected to it. start() builds the
 * emulator from a starting state, opens the chosen line and then calls reconnect(), which asks the
 * emulator for its port or pty path, so nothing can connect or send before start() has run.
 * TransportTest starts itself with its parameter; other fixtures choose the transport and the
 * state themselves.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "vavizaclient.h"
#include "vavizaemulator.h"

enum class Transport { Tcp, Pty };

inline std::string transportName(const testing::TestParamInfo<Transport> &info)
{
    return info.param == Transport::Tcp ? "Tcp" : "Pty";
}

constexpr uint32_t kOperator = 30;

// An emulator on a free loopback port or a pseudo-terminal, and a host connected to it.
class EmulatorTest : public testing::Test
{
protected:
    void start(Transport t, const vavizaemu::RegisterState &initial = {})
    {
        // Port 0 below lets the system pick a free port, so reconnect() has to read it back from
        // the emulator.
        emu = std::make_unique<vavizaemu::Emulator>(initial);
        if (t == Transport::Tcp)
            ASSERT_TRUE(emu->startTcp("127.0.0.41", 0)) << emu->error();
        else
            ASSERT_TRUE(emu->startPty()) << emu->error();
        reconnect(t);
    }
    void reconnect(Transport t)
    {
        if (t == Transport::Tcp)
            ASSERT_TRUE(host.connectTcp("127.0.0.41", emu->port()));
        else
            ASSERT_TRUE(host.openPty(emu->ptyPath()));
    }
    void startOpenSession(Transport t = Transport::Tcp)
    {
        vavizaemu::RegisterState s;
        s.startSession();
        start(t, s);
    }
    VavizaClient::Exchange cmd(uint16_t code, const VavizaClient::Bytes &data = {})
    {
        return host.command(code, kOperator, data);
    }

    // Declared before host and therefore destroyed after it: the host's end goes first.
    std::unique_ptr<vavizaemu::Emulator> emu;
    VavizaClient host;
};

class TransportTest : public EmulatorTest, public testing::WithParamInterface<Transport>
{
protected:
    void SetUp() override { start(GetParam()); }
};
