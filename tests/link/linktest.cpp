/*
 * Shared helpers for the link tests: they build port settings for an emulated register, shorten
 * protocol timeouts, make buffers and sockets, and record what reaches a scanner or tunnel.
 * Logging is directed to a temporary folder during static initialization, before any test body
 * runs, and logText() reads that log back.
 */
#include "linktest.h"

#include "encodings.h"
#include "noxlog.h"
#include "testfiles.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {
// Every byte dump is logged: some tests read them.
const std::string logFolder = logIntoTempFolder(5);
}

std::string logText()
{
    return readFile(Nox::Utils::Encodings::wstr_to_utf8(log().fileName()));
}

CmdBuf bytes(std::initializer_list<unsigned char> b)
{
    return CmdBuf(std::vector<unsigned char>(b));
}

regnemu::Bytes toBytes(const CmdBuf &b)
{
    return regnemu::Bytes(b.begin(), b.end());
}

std::wstring widen(const std::string &s)
{
    // Widens byte by byte, so it is right for ASCII only.
    return std::wstring(s.begin(), s.end());
}

Settings ptySettings(const regnemu::PtyLink &pty)
{
    Settings s;
    s.set(L"Port", L"TTY").set(L"TTYSuffix", widen(pty.ttySuffix())).set(L"OfdPort", L"NONE");
    return s;
}

Settings tcpSettings(const regnemu::TcpLink &tcp)
{
    Settings s;
    s.set(L"Port", L"TCPIP").set(L"IPAddress", L"127.0.0.1").set(L"IPPort", tcp.port());
    s.set(L"OfdPort", L"NONE");
    return s;
}

void quickTimeouts(Nox::Regn::Ovra::Ovra20Protocol &p)
{
    // Timeouts are numbered from 1, so the leading 0 is a filler that is never set; number 5, for
    // example, gets 2000.
    const int t[] = {0, 150, 1500, 150, 150, 2000, 300, 50, 1000};
    for (int i = 1; i <= 8; ++i)
        p.setTimeout(i, t[i]);
}

int RecordingScanner::on_data_event(const unsigned char *d, int length)
{
    std::lock_guard<std::mutex> lock(mutex);
    data.insert(data.end(), d, d + length);
    return 0;
}

regnemu::Bytes RecordingScanner::received() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // The copy is made under the lock, so the caller can inspect it while more data arrives.
    return data;
}

void RecordingTunnel::addData(const unsigned char *d, int count)
{
    std::lock_guard<std::mutex> lock(mutex);
    data.insert(data.end(), d, d + count);
}

regnemu::Bytes RecordingTunnel::received() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return data;
}


int bindLoopback(int type, int *port)
{
    // The port is left at zero, so the system picks a free one and getsockname reads it back. The
    // caller owns the descriptor and closes it.
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    *port = ntohs(a.sin_port);
    return fd;
}

std::vector<int> pieceSizes(Nox::Regn::Ovra::OvraProtocol &p, const CmdBuf &data)
{
    // Starts with a 3-byte leftover: if splitData did not clear the vector, an extra 3 would lead
    // the sizes.
    std::vector<CmdBuf> pieces{CmdBuf(3)};
    p.splitData(data, pieces);
    std::vector<int> sizes;
    for (const auto &piece : pieces)
        sizes.push_back(piece.size());
    return sizes;
}

CmdBuf filled(int n, unsigned char b)
{
    CmdBuf buffer(n);
    for (int i = 0; i < n; ++i)
        buffer[i] = b;
    return buffer;
}
