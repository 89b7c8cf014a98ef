/*
 * Gives the Bluetooth tests a port without radio and control over the fake libbluetooth. The
 * port's socket hooks hand out one end of a socket pair and keep the other, the device end, for
 * the test; connecting just records the target address or fails on request. A mutex guards those
 * records. The fake is steered through functions looked up by name, and its state belongs to the
 * loaded library, so each new FakeBluez object resets it for all.
 */
#include "bttest.h"

#include "driverlog.h"
#include "fakebt.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

// The Bluetooth test programs log at level 5 into a folder of their own.
const std::string btLogFolder = logIntoTempFolder(5);

// close() runs first, while the members and overrides of this class still exist. Only the device
// ends are closed here; sockets_ is a mere record of descriptors that the port closes itself.
SocketPairPort::~SocketPairPort()
{
    close();
    std::lock_guard<std::mutex> lock(mutex_);
    for (int fd : peers_)
        ::close(fd);
}

std::vector<int> SocketPairPort::peers() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return peers_;
}

std::vector<int> SocketPairPort::sockets() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return sockets_;
}

std::vector<sockaddr_rc> SocketPairPort::targets() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return targets_;
}

void SocketPairPort::failConnects(int count, int error)
{
    std::lock_guard<std::mutex> lock(mutex_);
    failures_ = count;
    error_ = error;
}

int SocketPairPort::createSocket()
{
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return -1;
    std::lock_guard<std::mutex> lock(mutex_);
    sockets_.push_back(pair[0]);
    peers_.push_back(pair[1]);
    return pair[0];
}

// The pair is connected from birth, so nothing is left to do but record the address, for failed
// attempts too. errno is set because the port logs it.
int SocketPairPort::connectSocket(int, const sockaddr_rc &address)
{
    std::lock_guard<std::mutex> lock(mutex_);
    targets_.push_back(address);
    if (failures_ > 0) {
        --failures_;
        errno = error_;
        return -1;
    }
    return 0;
}

// A result of 0 is end of stream. While the port end is open, recv gives -1 with nothing waiting,
// or takes one waiting byte; both answer false.
bool portEndClosed(int peer)
{
    char byte;
    return ::recv(peer, &byte, 1, MSG_DONTWAIT) == 0;
}

FakeBluez::FakeBluez() : handle_(dlopen("libbluetooth.so.3", RTLD_NOW))
{
    if (present())
        fn<void (*)()>("fakebt_reset")();
}

FakeBluez::~FakeBluez()
{
    if (handle_)
        dlclose(handle_);
}

bool FakeBluez::present() const
{
    // Only the fake exports this name, so a real libbluetooth found by the search does not count
    // as present.
    return handle_ && dlsym(handle_, "fakebt_reset");
}

template <class F>
F FakeBluez::fn(const char *name) const
{
    void *symbol = handle_ ? dlsym(handle_, name) : nullptr;
    if (!symbol)
        throw std::runtime_error(std::string("no fake libbluetooth: ") + name);
    return reinterpret_cast<F>(symbol);
}

void FakeBluez::refuseSession(bool refuse)
{
    fn<decltype(&fakebt_refuse_session)>("fakebt_refuse_session")(refuse);
}

void FakeBluez::searchResult(int result)
{
    fn<decltype(&fakebt_search_result)>("fakebt_search_result")(result);
}

void FakeBluez::addRecord(bool hasProtocols, int channel)
{
    fn<decltype(&fakebt_add_record)>("fakebt_add_record")(hasProtocols, channel);
}

std::vector<std::string> FakeBluez::calls() const
{
    std::istringstream in(fn<decltype(&fakebt_log)>("fakebt_log")());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int FakeBluez::outstanding() const
{
    return fn<decltype(&fakebt_outstanding)>("fakebt_outstanding")();
}
