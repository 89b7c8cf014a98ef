#pragma once
// The device server with the Vaviza-M plug-in, dialling an emulated register
// on a loopback address of its own (the plug-in always dials port 7778).

#include <QString>

#include <memory>

#include "serverinstallation.h"
#include "vavizaemulator.h"

struct VavizaBench
{
    VavizaBench();

    // Each returns an empty text, or why it failed.
    QString startEmulator(const vavizaemu::RegisterState &state);
    // Starts (or starts again) the server and waits until it listens.
    QString startServer();

    QString address;
    std::unique_ptr<vavizaemu::Emulator> emulator;
    ServerInstallation install;
    quint16 port = freePort();
};
