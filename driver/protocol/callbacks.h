#pragma once

#include "cmdbuf.h"
#include "handlers.h"

class AbstractIODevice;

namespace Nox {
namespace Regn {
namespace Ovra {

// A byte port tunnelled through the register (pin pad, modem, Wi-Fi). The link
// protocol needs only its state and the delivery of received bytes; the register
// driver's tunnelled ports implement it.
class OvraRegnPort
{
public:
    enum State { Open = 0, Closed = 1 };
    virtual ~OvraRegnPort() {}
    virtual State state() const = 0;
    virtual void addData(const unsigned char *data, int count) = 0;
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
