/*
 * Passes open, close, timeouts and byte transfer on to one owned port and hands its status results
 * to raiseError. The port mutex covers only replacing the port and waking its reads; the other
 * methods read the pointer without it, so they must not run alongside setPort.
 */
#include "protocolbase.h"

#include "abstractiodevice.h"
#include "noxerror.h"

namespace Nox {
namespace Regn {

ProtocolBase::ProtocolBase() : lock_(AbstractCriticalSection::create())
{
}

ProtocolBase::~ProtocolBase() = default;

void ProtocolBase::setPort(AbstractIODevice *port)
{
    std::lock_guard<std::mutex> swap(portSwap_);
    // Setting the current port again must not reach reset, which would delete the object and keep
    // its dangling pointer.
    if (port != port_.get())
        port_.reset(port);
}

AbstractIODevice *ProtocolBase::requirePort() const
{
    if (!port_)
        raiseError(Result::OutOfMemory, 0, L"");
    return port_.get();
}

void ProtocolBase::wakeReads()
{
    std::lock_guard<std::mutex> swap(portSwap_);
    if (port_)
        port_->wakeReads();
}

int ProtocolBase::open()
{
    raiseError(requirePort()->open(), 0, L"");
    return 0;
}

int ProtocolBase::close()
{
    raiseError(requirePort()->close(), 0, L"");
    return 0;
}

bool ProtocolBase::isEnabled()
{
    return port_ && port_->enabled();
}

void ProtocolBase::init(const Settings &settings)
{
    if (!port_)
        raiseError(Result::InitFailed, 0, L"");
    raiseError(port_->init(settings), 0, L"");
}

int ProtocolBase::sendData(const unsigned char *bytes, int n, int timeout, int wait)
{
    AbstractIODevice *port = requirePort();
    // A negative timeout leaves the port's present timeouts in force; zero is still passed on.
    if (timeout >= 0)
        port->setTimeouts(timeout, wait, 0);
    return port->write(bytes, n);
}

int ProtocolBase::sendByte(unsigned char byte, int timeout, int wait)
{
    AbstractIODevice *port = requirePort();
    port->setTimeouts(timeout, wait, 0);
    return port->write(&byte, 1);
}

int ProtocolBase::readByte(unsigned char &byte, int timeout, int wait)
{
    return readData(&byte, 1, timeout, wait);
}

int ProtocolBase::readData(unsigned char *bytes, int n, int timeout, int wait)
{
    AbstractIODevice *port = requirePort();
    if (timeout >= 0)
        port->setTimeouts(timeout, wait, 0);
    return port->read(bytes, n);
}

}
}
