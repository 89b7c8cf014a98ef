#pragma once
// Texts of the device server's configuration file, each with what every
// reader makes of it: the device server, the Vaviza-M plug-in and the
// driver-library plug-in. One table, run against each reader.
//
// "%TTY%" in a text stands for a serial device the run provides.

#include <vector>

struct ConfigText {
    const char *what;
    const char *text; // null: no file at all

    // The device server: the port of its start line and TLS.
    const char *serverPort;
    bool tls;

    // The Vaviza-M plug-in.
    enum Line { Serial, Tcp, Search };
    Line vavizaLine;
    int vavizaSpeed; // of a serial line it was told

    // The driver-library plug-in's settings.
    const char *driverPort; // "TTY" or "TCPIP"
    int driverBaudRate;
    int driverProtocol; // driver value: 1 version 2, 2 version 3
    bool driverSearches;
};

// The address a text names for a register on TCP.
extern const char configTextRegisterAddress[];

const std::vector<ConfigText> &configTexts();
