/*
 * Speaks the host's side of the register protocol over one descriptor, a TCP socket or a
 * pseudo-terminal slave. command() runs a whole exchange: enq() checks that the register is ready,
 * body() and frame() build the request, and readFrame() collects the answer. Reads go through
 * readByte(), whose timeout keeps a silent register from hanging a test; a failure shows as -1 or
 * an empty result. Connecting closes whatever was open before.
 */
#include "vavizaclient.h"

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

VavizaClient::~VavizaClient() { close(); }

void VavizaClient::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool VavizaClient::connectTcp(const std::string &address, uint16_t port)
{
    close();
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
        return false;
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
        close();
        return false;
    }
    // Sends small writes such as a lone ENQ at once instead of holding them back to be merged.
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
}

bool VavizaClient::openPty(const std::string &path)
{
    close();
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd_ < 0)
        return false;
    // Raw mode, or the line discipline would echo bytes and treat some, such as 0x03, as control
    // characters.
    termios t{};
    ::tcgetattr(fd_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd_, TCSANOW, &t);
    return true;
}

bool VavizaClient::write(const Bytes &b)
{
    size_t done = 0;
    while (fd_ >= 0 && done < b.size()) {
        const ssize_t n = ::write(fd_, b.data() + done, b.size() - done);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return done == b.size();
}

int VavizaClient::readByte(int timeoutMs)
{
    pollfd p{fd_, POLLIN, 0};
    if (fd_ < 0 || ::poll(&p, 1, timeoutMs) <= 0)
        return -1;
    uint8_t b;
    return ::read(fd_, &b, 1) == 1 ? b : -1;
}

VavizaClient::Bytes VavizaClient::readUntilQuiet(int quietMs)
{
    Bytes out;
    // The timeout restarts with each byte, so a steady stream is read for as long as it lasts.
    for (int b; (b = readByte(quietMs)) >= 0;)
        out.push_back(uint8_t(b));
    return out;
}

VavizaClient::Bytes VavizaClient::frame(const Bytes &body)
{
    // LEN is one byte, so a body must not exceed 255 bytes. Body 10 1E 00 00 00 gives 02 05 10 1E
    // 00 00 00 0B.
    Bytes f{0x02, uint8_t(body.size())};
    uint8_t x = uint8_t(body.size());
    for (uint8_t b : body) {
        f.push_back(b);
        x ^= b;
    }
    f.push_back(x);
    return f;
}

VavizaClient::Bytes VavizaClient::body(uint16_t code, uint32_t password, const Bytes &data)
{
    Bytes b;
    // A code above 0xFF goes out as 0xFF and its low byte: 0xFF01 becomes FF 01.
    if (code > 0xFF)
        b.push_back(0xFF);
    b.push_back(uint8_t(code));
    const Bytes p = le(password, 4);
    b.insert(b.end(), p.begin(), p.end());
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

VavizaClient::Bytes VavizaClient::readFrame(int timeoutMs)
{
    Bytes f;
    const int stx = readByte(timeoutMs);
    if (stx != 0x02)
        return f;
    f.push_back(0x02);
    const int len = readByte();
    if (len < 0)
        return {};
    f.push_back(uint8_t(len));
    // Reads LEN + 1 bytes, as LEN does not count the check byte. That byte is returned uncompared.
    for (int i = 0; i <= len; ++i) {
        const int b = readByte();
        if (b < 0)
            return {};
        f.push_back(uint8_t(b));
    }
    return f;
}

int VavizaClient::enq()
{
    write({0x05});
    return readByte();
}

VavizaClient::Bytes VavizaClient::Exchange::data() const
{
    // Skips STX, LEN, the code (two bytes when the first is 0xFF) and the error code. In 02 03 10
    // 00 1E plus check byte, data starts at 4 and is 1E.
    const size_t at = answer.size() > 2 && answer[2] == 0xFF ? 5 : 4;
    if (answer.size() <= at + 1)
        return {};
    return Bytes(answer.begin() + long(at), answer.end() - 1);
}

VavizaClient::Exchange VavizaClient::command(uint16_t code, uint32_t password, const Bytes &data)
{
    Exchange e;
    // NAK to an ENQ means the register awaits a command. Any other reply ends here with ack -1 and
    // no answer.
    if (enq() != 0x15)
        return e;
    write(frame(body(code, password, data)));
    e.ack = readByte();
    if (e.ack != 0x06)
        return e;
    e.answer = readFrame();
    // Acknowledges a complete answer; after a timeout nothing is sent.
    if (!e.answer.empty())
        write({0x06});
    return e;
}

VavizaClient::Bytes le(uint64_t value, int width)
{
    VavizaClient::Bytes b;
    for (int i = 0; i < width; ++i)
        b.push_back(uint8_t(value >> (8 * i)));
    return b;
}

uint64_t fromLe(const VavizaClient::Bytes &b, size_t offset, int width)
{
    uint64_t v = 0;
    for (int i = 0; i < width && offset + size_t(i) < b.size(); ++i)
        v |= uint64_t(b[offset + size_t(i)]) << (8 * i);
    return v;
}
