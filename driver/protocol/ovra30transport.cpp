/*
 * Turns command data into framed, escaped packets with a CRC and reads the answers back. Writing
 * takes an ID from one of two process-wide counters and returns it; read needs that ID as
 * expectedId to recognise the answer. Reading hunts for a start byte, undoes the escapes, checks
 * the CRC and only then sorts the packet by ID. Faults in a packet leave as TransportException
 * numbers.
 */
#include "ovra30transport.h"

#include "abstractiodevice.h"
#include "noxerror.h"
#include "noxlog.h"
#include "portdump.h"
#include "strutils.h"
#include "sysutils.h"

#include <atomic>

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {

// Process-wide: every protocol object continues the same sequences.
std::atomic<int> gNextId{0};
std::atomic<int> gAsyncId{-1};

// The table is built on first use, once even with several threads. Entry 1, for example, reaches
// 0x80 after seven shifts; the eighth drops that bit and leaves 0x31.
const unsigned char *crcTable()
{
    static const struct Table {
        unsigned char t[256];
        Table()
        {
            for (int i = 0; i < 256; ++i) {
                unsigned char c = static_cast<unsigned char>(i);
                for (int b = 0; b < 8; ++b)
                    c = (c & 0x80) ? static_cast<unsigned char>((c << 1) ^ 0x31)
                                   : static_cast<unsigned char>(c << 1);
                t[i] = c;
            }
        }
    } table;
    return table.t;
}

std::wstring titled(const wchar_t *format, int id)
{
    return Nox::Utils::String::format(format, id);
}

}

const char *TransportException::what() const noexcept
{
    // The exception owns the text, so the returned pointer holds until the next call or the
    // exception's end.
    text_ = Nox::Utils::String::format("Ошибка транспортного уровня Овра 3.0 (%d)", code_);
    return text_.c_str();
}

// Returns the value before the step, so IDs run from 0 to 220 and start again at 0, staying clear
// of 0xDE and 0xDF.
int Ovra30Transport::nextID()
{
    int id = gNextId.load();
    // A failed exchange reloads id, so two threads cannot take the same step.
    while (!gNextId.compare_exchange_weak(id, id >= kLastCommandId ? 0 : id + 1)) {
    }
    return id;
}

// Unlike nextID this returns the new value: 0xDE first, then 0xDF and 0xDE in turn.
int Ovra30Transport::nextAsyncID()
{
    int id = gAsyncId.load();
    int next;
    do {
        next = id == 0xDE ? 0xDF : 0xDE;
    } while (!gAsyncId.compare_exchange_weak(id, next));
    return next;
}

int Ovra30Transport::currentAsyncID()
{
    return gAsyncId.load();
}

// Works on unescaped bytes. An empty buffer gives 0xFF; the single byte 0xFF gives table[0], which
// is 0.
unsigned char Ovra30Transport::calcCRC(const CmdBuf &buffer)
{
    const unsigned char *table = crcTable();
    unsigned char crc = 0xFF;
    for (int i = 0; i < buffer.size(); ++i)
        crc = table[crc ^ buffer[i]];
    return crc;
}

// 0xFE becomes 0xFD 0xEE and 0xFD becomes 0xFD 0xED; readByte reverses this.
CmdBuf Ovra30Transport::mask(unsigned char byte)
{
    CmdBuf out;
    if (byte == kStart || byte == kEscape) {
        out.push_back(kEscape);
        out.push_back(byte == kStart ? 0xEE : 0xED);
    } else {
        out.push_back(byte);
    }
    return out;
}

// Apply once only: a second pass would escape the escape bytes.
void Ovra30Transport::mask(CmdBuf &buffer)
{
    CmdBuf out;
    for (int i = 0; i < buffer.size(); ++i)
        out += mask(buffer[i]);
    buffer.swap(out);
}

void Ovra30Transport::setErrorHandler(AbstractErrorHandler *handler)
{
    // Without a port the handler is dropped, not kept for a later setPort.
    if (port_)
        port_->setErrorHandler(handler);
}

AbstractIODevice *Ovra30Transport::requirePort() const
{
    if (!port_)
        raiseError(Result::InitFailed, 0, L"");
    return port_;
}

int Ovra30Transport::write(const CmdBuf &data, bool async, bool)
{
    // Checked before an ID is taken, so a refused command leaves the counters alone.
    if (data.size() > kMaxData)
        throw TransportException(TooLong);
    const int id = async ? nextAsyncID() : nextID();
    CmdBuf body;
    body.push_back(static_cast<unsigned char>(id));
    body += data;
    body.push_back(calcCRC(body));

    // Secret data bytes (the access password) keep their mask in the packet's positions.
    const Nox::Ports::ByteRanges &secret = Nox::Ports::ScopedDumpMask::current();
    Nox::Ports::ByteRanges packetMask;
    CmdBuf packet;
    packet.push_back(kStart);
    // The length counts data bytes before escaping, without ID and CRC. Seven bits per byte keep
    // both below the escape values: 200 goes out as 0x48 0x01.
    packet.push_back(static_cast<unsigned char>(data.size() & 0x7F));
    packet.push_back(static_cast<unsigned char>(data.size() >> 7));
    for (int i = 0; i < body.size(); ++i) {
        const int at = packet.size();
        packet += mask(body[i]);
        // body[0] is the ID, so data byte i - 1 sits at body[i]. An escaped byte takes two packet
        // positions, and the range covers both.
        if (i >= 1 && i <= data.size() && Nox::Ports::ScopedDumpMask::covers(secret, i - 1))
            packetMask.push_back({at, packet.size() - at});
    }
    Nox::Ports::ScopedDumpMask scoped(packetMask);
    Nox::Ports::dump(4, titled(L"send  transport (%02X)", id), packet.const_data(), packet.size(), -1);
    AbstractIODevice *port = requirePort();
    if (port->write(packet.const_data(), packet.size()) < packet.size())
        raiseError(Result::NoLink, 0, L"");
    return id;
}

unsigned char Ovra30Transport::readByte()
{
    AbstractIODevice *port = requirePort();
    unsigned char b = 0;
    if (port->read(&b, 1) != 1)
        throw TransportException(PortFailure);
    // The sender escapes 0xFE inside a packet, so a raw one means the framing has slipped.
    if (b == kStart)
        throw TransportException(StartInPacket);
    if (b != kEscape)
        return b;
    if (port->read(&b, 1) != 1)
        throw TransportException(PortFailure);
    if (b == 0xED)
        return kEscape;
    if (b == 0xEE)
        return kStart;
    throw TransportException(BadEscape);
}

CmdBuf Ovra30Transport::read(int timeout, bool &async, int expectedId)
{
    async = false;
    AbstractIODevice *port = requirePort();
    port->setTimeouts(timeout, 50, 0);
    const long long start = Nox::Utils::get_tick_count();
    // A datagram port reports its receive time-out as -1: that is silence, not a fault.
    const bool datagrams = port->clsid() == AbstractIODevice::Udp;
    {
        // Only the wait for a start byte may give up: a packet begun is read whole.
        ScopedReadGiveUp yielding(port, yieldWhen_);
        for (;;) {
            unsigned char b = 0;
            const int n = port->read(&b, 1);
            if (n < 0 && !datagrams)
                throw TransportException(PortFailure);
            if (n == 1 && b == kStart)
                break;
            // Tested after every read without a start byte, so a stream of stray bytes cannot
            // prolong the wait.
            if (Nox::Utils::get_tick_count() - start >= timeout || (yieldWhen_ && yieldWhen_()))
                throw TransportException(NoStart);
        }
    }
    // The caller's timeout covers only the wait for the start; it may be far too short for the
    // rest of the packet.
    port->setTimeouts(2000, 50, 0);
    unsigned char length[2] = {};
    if (port->read(length, 2) < 2)
        throw TransportException(PortFailure);
    const int size = (length[1] << 7) | (length[0] & 0x7F);
    unsigned char id = 0;
    if (port->read(&id, 1) != 1)
        throw TransportException(PortFailure);
    CmdBuf body;
    body.push_back(id);
    for (int i = 0; i < size; ++i)
        body.push_back(readByte());
    const unsigned char check = readByte();
    if (check != calcCRC(body))
        throw TransportException(BadCheck);
    CmdBuf data = body.mid(1, size);
    // Comes before the ID checks, so an empty packet is never taken for pushed data, even with ID
    // 0xF0.
    if (size == 0) {
        log().write_log(4, L"Пустой пакет (%02X)", id);
        throw TransportException(id == expectedId ? EmptyPacket : ForeignPacket);
    }
    // Pushed data is accepted whatever ID is awaited.
    if (id == kAsyncResultId) {
        async = true;
    } else if (id == currentAsyncID()) {
        Nox::Ports::dump(4, titled(L"async transport (%02X)", id), data.const_data(), data.size(), -1);
        throw TransportException(ForeignPacket);
    } else if (id != expectedId) {
        // A late answer has been read to its end, so the next read begins after it.
        Nox::Ports::dump(4, titled(L"oldid transport (%02X)", id), data.const_data(), data.size(), -1);
        throw TransportException(ForeignPacket);
    }
    Nox::Ports::dump(4, titled(L"reply transport (%02X)", id), data.const_data(), data.size(), -1);
    return data;
}

}
}
}
