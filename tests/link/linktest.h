#pragma once

#include "abstractiodevice.h"
#include "cmdbuf.h"
#include "drivercodes.h"
#include "driverlog.h"
#include "noxerror.h"
#include "ovra20protocol.h"
#include "ovra30protocol.h"
#include "settings.h"
#include "v2emulator.h"
#include "v3emulator.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <string>

// Every test process logs at level 5 into a folder of its own (set before the
// first line is written), so tests can look for dumps and failure numbers.
std::string logText();

CmdBuf bytes(std::initializer_list<unsigned char> b);
regnemu::Bytes toBytes(const CmdBuf &b);

std::wstring widen(const std::string &ascii);

// Settings for a port on the emulator's pseudo-terminal or loopback server.
Settings ptySettings(const regnemu::PtyLink &pty);
Settings tcpSettings(const regnemu::TcpLink &tcp);
inline Settings settingsFor(const regnemu::PtyLink &l) { return ptySettings(l); }
inline Settings settingsFor(const regnemu::TcpLink &l) { return tcpSettings(l); }

// A socket bound to a free loopback port; the port number goes to *port.
int bindLoopback(int type, int *port);

// The protocols with a short reconnect pause, so a test does not sleep 5 s.
template <class P>
class Quick : public P
{
public:
    Quick() { this->reconnectPauseMs_ = 20; }
};

// Short version 2 timeouts: faults resolve in a fraction of a second.
void quickTimeouts(Nox::Regn::Ovra::Ovra20Protocol &p);

// Called on a port's reader thread or on the thread of an exchange.
struct RecordingErrorHandler : Nox::AbstractErrorHandler
{
    int showWarning(const wchar_t *, const wchar_t *) override { return 0; }
    int onErrorOccurred(int code) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        reported.push_back(code);
        return 0;
    }
    std::vector<int> codes() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return reported;
    }
    mutable std::mutex mutex;
    std::vector<int> reported;
};

struct RecordingScanner : Nox::AbstractScannerEventHandler
{
    int on_data_event(const unsigned char *data, int length) override;
    regnemu::Bytes received() const;
    mutable std::mutex mutex;
    regnemu::Bytes data;
};

struct RecordingTunnel : Nox::Regn::Ovra::OvraRegnPort
{
    State state() const override { return st; }
    void addData(const unsigned char *data, int count) override;
    regnemu::Bytes received() const;
    State st = Open;
    mutable std::mutex mutex;
    regnemu::Bytes data;
};

// Sizes of the pieces splitData cuts the data into (the vector is cleared first).
std::vector<int> pieceSizes(Nox::Regn::Ovra::OvraProtocol &p, const CmdBuf &data);
// n copies of one byte.
CmdBuf filled(int n, unsigned char b);

