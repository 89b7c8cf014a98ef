#pragma once

#include "cmdbuf.h"
#include "handlers.h"

class AbstractIODevice;

namespace Nox {
namespace Regn {

// A byte port tunnelled through the register (pin pad, modem, Wi-Fi), as the
// library hands it out to outside callers; the slot order is their binary interface.
class AbstractRegnPort
{
public:
    virtual ~AbstractRegnPort() {}
    virtual int setSettings(const wchar_t *text) = 0;
    virtual int open() = 0;
    virtual int close() = 0;
    // The count written, -1 when the device stopped taking data.
    virtual int write(const unsigned char *bytes, int count) = 0;
    // Bytes copied; never waits.
    virtual int read(unsigned char *buffer, int capacity) = 0;
    virtual void purge() = 0;
    virtual int waitForWrited() = 0;
    virtual bool isConnectionLost() = 0;
};

namespace Ovra {

// What the link protocol needs of a tunnelled port: its state and the delivery
// of received bytes; the register driver's tunnelled ports implement it.
class OvraRegnPort : public AbstractRegnPort
{
public:
    enum State { Open = 0, Closed = 1 };
    virtual void setState(State state) = 0;
    virtual State state() const = 0;
    virtual void addData(const unsigned char *data, int count) = 0;
    virtual int maxBlockSize() const = 0;
    // The tunnel number.
    virtual int port() = 0;
};

// The fiscal-data relay's path to the register.
class IOvraOfdProxy
{
public:
    virtual ~IOvraOfdProxy() {}
    virtual int onDataFromOfdReceived(const CmdBuf &data) = 0;
    virtual int sendDataToOfd(const CmdBuf &data) = 0;
    virtual AbstractIODevice *proxyDevice() = 0;
};

}
}
}
