#pragma once

#include "cmdbuf.h"
#include "noxthread.h"

#include <memory>
#include <mutex>

class AbstractIODevice;
class Settings;

namespace Nox {
namespace Regn {

// What both link protocols share: the owned port, the lock that serialises every
// exchange, and byte input and output with timeouts.
class ProtocolBase
{
public:
    ProtocolBase();
    virtual ~ProtocolBase();
    ProtocolBase(const ProtocolBase &) = delete;
    ProtocolBase &operator=(const ProtocolBase &) = delete;

    // Takes ownership; the previous port is deleted.
    virtual void setPort(AbstractIODevice *port);
    virtual int open();
    virtual int close();
    virtual bool isEnabled();
    virtual void init(const Settings &settings);
    virtual void setTimeout(int which, int milliseconds) = 0;
    virtual void restoreTimeouts() = 0;
    virtual CmdBuf query(const CmdBuf &command, int timeout, int flags) = 0;
    virtual int sendData(const unsigned char *bytes, int n, int timeout, int wait);
    virtual int sendByte(unsigned char byte, int timeout, int wait);
    virtual int readByte(unsigned char &byte, int timeout, int wait);
    virtual int readData(unsigned char *bytes, int n, int timeout, int wait);

    AbstractIODevice *port() const { return port_.get(); }
    AbstractCriticalSection *lock() const { return lock_.get(); }

protected:
    AbstractIODevice *requirePort() const;
    // Makes a read under way look at its give-up test again (from any thread).
    void wakeReads();

    std::unique_ptr<AbstractCriticalSection> lock_;
    std::unique_ptr<AbstractIODevice> port_;

private:
    // A caller wakes the port before it takes the exchange lock, while the
    // exchange holding that lock may replace the port (a reconnect).
    std::mutex portSwap_;
};

}
}
