/*
 * Moves relay bytes both ways through the register protocol. Bytes written here leave at once as
 * one protocol command, while bytes arriving from the register are appended to a buffer until read
 * takes them. The lock guards that buffer only, and open and close merely flip a flag that read
 * and write don't consult.
 */
#include "ovraofdsoftport.h"

#include "noxerror.h"
#include "ovraprotocol.h"

#include <cstring>

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {
// No error raised from the register's answer, no result awaited.
constexpr int kPlainExchange = 0;
constexpr int kDefaultTimeout = -1;
}  // namespace

OvraOfdSoftPort::OvraOfdSoftPort(OvraProtocol *protocol)
    : protocol_(protocol), lock_(AbstractCriticalSection::create())
{
}

OvraOfdSoftPort::~OvraOfdSoftPort() = default;

int OvraOfdSoftPort::onDataFromOfdReceived(const CmdBuf &data)
{
    CmdBuf command;
    command.push_back(kOfdCommand);
    command.append(data);
    try {
        protocol_->query(command, kDefaultTimeout, kPlainExchange);
    } catch (const Nox::Exception &) {
        // Callers of the device interface expect a return value, so a failed exchange becomes -1
        // here.
        return -1;
    }
    return data.size();
}

int OvraOfdSoftPort::sendDataToOfd(const CmdBuf &data)
{
    ScopedCriticalSectionLocker locker(lock_);
    received_.append(data);
    return data.size();
}

int OvraOfdSoftPort::read(void *buffer, int n)
{
    ScopedCriticalSectionLocker locker(lock_);
    // With 10 bytes buffered, a request for 16 returns 0 and leaves all 10 for a later call.
    if (n <= 0 || !buffer || received_.size() < n)
        return 0;
    std::memcpy(buffer, received_.const_data(), size_t(n));
    received_.remove(0, n);
    return n;
}

int OvraOfdSoftPort::write(const void *data, int n)
{
    if (!data || n < 0)
        return -1;
    return onDataFromOfdReceived(CmdBuf(static_cast<const unsigned char *>(data), n));
}

int OvraOfdSoftPort::open()
{
    enabled_ = true;
    return 0;
}

int OvraOfdSoftPort::close()
{
    enabled_ = false;
    return 0;
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
