/*
 * Runs the emulated register on its own thread behind a loopback TCP port or a pseudo-terminal.
 * The loop in run() polls the descriptors, feeds incoming bytes to link_, and writes out what
 * link_ has due; link_ works on the register, the faults and the journal. Other threads reach that
 * state through methods that lock mutex_, which the loop takes in short stretches and not while
 * polling or writing. startTcp() or startPty() opens the line and starts the thread; stop() joins
 * it before closing the descriptors, after which a new start is possible.
 */
#include "vavizaemulator.h"

#include "waituntil.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace vavizaemu {

namespace {

// Longest sleep of the loop, and longest wait for a host that does not take its output.
constexpr int kIdlePollMs = 200;
constexpr size_t kReadChunk = 512;

// Takes the descriptor by reference and resets it to -1, so closing twice does nothing and the
// loop sees it as absent.
void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::string sysError(const std::string &what) { return what + ": " + std::strerror(errno); }

} // namespace

Emulator::Emulator(const RegisterState &initial) : link_(register_, faults_, journal_)
{
    register_.state() = initial;
}

Emulator::~Emulator() { stop(); }

std::string Emulator::error() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

bool Emulator::startTcp(const std::string &address, uint16_t port)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A joinable thread serves as the mark of a running emulator; stop() clears it by joining.
    if (thread_.joinable()) {
        error_ = "already running";
        return false;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1
        || (ntohl(sa.sin_addr.s_addr) >> 24) != 127) {
        error_ = "not a loopback IPv4 address: " + address;
        return false;
    }
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0
        || ::listen(listenFd_, 4) != 0) {
        // The text is built before closeFd(), whose close() could change errno.
        error_ = sysError("listen on " + address + ":" + std::to_string(port));
        closeFd(listenFd_);
        return false;
    }
    socklen_t len = sizeof sa;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&sa), &len);
    // Read back from the socket because a request for port 0 lets the system choose.
    port_ = ntohs(sa.sin_port);
    address_ = address;
    journal_.add("START", "tcp " + address_ + ":" + std::to_string(port_));
    return startThread();
}

bool Emulator::startPty()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_.joinable()) {
        error_ = "already running";
        return false;
    }
    char name[256] = {};
    if (::openpty(&masterFd_, &slaveFd_, name, nullptr, nullptr) != 0) {
        error_ = sysError("openpty");
        return false;
    }
    // Raw both ways, so no byte is echoed or translated before the host
    // configures the line itself. The emulator keeps the slave open so the
    // master never sees a hang-up between the host's sessions.
    termios t{};
    ::tcgetattr(slaveFd_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slaveFd_, TCSANOW, &t);
    ::fcntl(masterFd_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slaveFd_, F_SETFD, FD_CLOEXEC);
    // With a non-blocking master, a full buffer makes write() return EAGAIN, which writeOutput()
    // turns into a bounded wait instead of a stuck loop.
    setNonBlocking(masterFd_);
    ptyPath_ = name;
    journal_.add("START", "pty " + ptyPath_);
    // The master cannot tell when the host opens or closes the slave while
    // the emulator holds it too; the opens and closes of the device node can.
    inotifyFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The watch is added after openpty(), so the emulator's own open of the slave is not counted
    // as a host. If it fails, the pty still works, without connects and disconnects being noticed.
    if (inotifyFd_ < 0 || ::inotify_add_watch(inotifyFd_, name, IN_OPEN | IN_CLOSE) < 0) {
        journal_.add("LINK", sysError("no connection tracking on the pty"));
        closeFd(inotifyFd_);
    }
    return startThread();
}

bool Emulator::startThread()
{
    // The eventfd lets stop() end a poll() at once. If it cannot be made, whatever the caller
    // opened is closed here, so a failed start leaves no descriptors behind.
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        error_ = sysError("eventfd");
        closeFd(listenFd_);
        closeFd(masterFd_);
        closeFd(slaveFd_);
        closeFd(inotifyFd_);
        return false;
    }
    // Cleared before the thread exists; after an earlier stop() the flag is still set and run()
    // would return at once.
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void Emulator::stop()
{
    if (!thread_.joinable())
        return;
    // The flag is set before the wake-up, so the loop finds it when poll() returns.
    stopping_ = true;
    wake();
    // Joined without holding mutex_, which the thread may need to finish its round. From here on
    // no other thread uses the descriptors.
    thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    int fd = clientFd_;
    closeFd(fd);
    clientFd_ = -1;
    closeFd(listenFd_);
    closeFd(masterFd_);
    closeFd(slaveFd_);
    closeFd(inotifyFd_);
    closeFd(wakeFd_);
    ptyOpeners_ = 0;
    journal_.add("STOP", "");
}

void Emulator::wake()
{
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
}

void Emulator::run()
{
    while (!stopping_) {
        int timeoutMs = kIdlePollMs;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const Clock::time_point next = link_.nextWake();
            // max() means link_ has nothing scheduled, so the full idle time applies.
            if (next != Clock::time_point::max()) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
                // duration_cast drops the fraction: 4.7 ms left counts as 4, and adding 1 makes
                // poll() wait 5. Without it the loop would wake early and spin. A time already
                // past gives 0.
                timeoutMs = int(std::max<long long>(0, std::min<long long>(left + 1, kIdlePollMs)));
            }
        }
        pollfd fds[4];
        nfds_t n = 0;
        // Opens and connections first: a host's bytes never come before its open.
        fds[n++] = pollfd{wakeFd_, POLLIN, 0};
        if (inotifyFd_ >= 0)
            fds[n++] = pollfd{inotifyFd_, POLLIN, 0};
        if (listenFd_ >= 0)
            fds[n++] = pollfd{listenFd_, POLLIN, 0};
        // One data descriptor per mode: the pty master, or the TCP client if one is connected.
        const int io = masterFd_ >= 0 ? masterFd_ : clientFd_.load();
        if (io >= 0)
            fds[n++] = pollfd{io, POLLIN, 0};
        // EINTR is no failure: revents were set to 0, so the loop below finds nothing to do and
        // the round goes on.
        if (::poll(fds, n, timeoutMs) < 0 && errno != EINTR) {
            std::lock_guard<std::mutex> lock(mutex_);
            journal_.add("STOP", sysError("poll"));
            break;
        }
        for (nfds_t i = 0; i < n; ++i) {
            if (!fds[i].revents)
                continue;
            if (fds[i].fd == wakeFd_) {
                uint64_t v;
                [[maybe_unused]] ssize_t r = ::read(wakeFd_, &v, sizeof v);
            } else if (fds[i].fd == listenFd_) {
                acceptClient();
            } else if (fds[i].fd == inotifyFd_) {
                watchPtyOpeners();
            } else {
                readInput(fds[i].fd);
            }
        }
        // Due bytes are taken under the lock but written after its release, as writeOutput() locks
        // mutex_ itself and may wait for the host.
        Bytes out;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const Clock::time_point now = Clock::now();
            link_.tick(now);
            out = link_.takeDue(now);
        }
        if (!out.empty())
            writeOutput(out);
    }
}

void Emulator::acceptClient()
{
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // One host at a time: a new connection replaces the old one. This comes before the lock below,
    // because dropClient() takes mutex_ itself.
    if (clientFd_ >= 0)
        dropClient("replaced by a new connection");
    clientFd_ = fd;
    ++connections_;
    std::lock_guard<std::mutex> lock(mutex_);
    journal_.add("CONNECT", std::to_string(connections_));
}

void Emulator::watchPtyOpeners()
{
    alignas(inotify_event) char buf[4096];
    ssize_t n;
    // The descriptor is non-blocking, so this drains the queued events and ends when read()
    // returns -1.
    while ((n = ::read(inotifyFd_, buf, sizeof buf)) > 0) {
        for (char *p = buf; p < buf + n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(p);
            // Events vary in length: the header is followed by len bytes of name.
            p += sizeof(inotify_event) + e->len;
            std::lock_guard<std::mutex> lock(mutex_);
            if (e->mask & IN_OPEN) {
                // Counts open handles, so two opens and one close still mean connected. A
                // connection starts at 0 to 1 and ends at 1 to 0; a close with the count at 0 is
                // ignored.
                if (ptyOpeners_++ == 0) {
                    ++connections_;
                    journal_.add("CONNECT", std::to_string(connections_));
                }
            } else if ((e->mask & IN_CLOSE) && ptyOpeners_ > 0 && --ptyOpeners_ == 0) {
                // As on a real line, what the host left unread is gone.
                ::tcflush(slaveFd_, TCIFLUSH);
                link_.disconnected();
                journal_.add("DISCONNECT", "slave closed by the host");
            }
        }
    }
}

// Call without mutex_ held. link_ is told of the disconnect under the same lock as the journal
// entry.
void Emulator::dropClient(const char *why)
{
    int fd = clientFd_;
    closeFd(fd);
    clientFd_ = -1;
    std::lock_guard<std::mutex> lock(mutex_);
    link_.disconnected();
    journal_.add("DISCONNECT", why);
}

void Emulator::readInput(int fd)
{
    uint8_t buf[kReadChunk];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        // The client may have been replaced earlier in the same round. The old descriptor's read
        // then fails, and the new client must not be dropped for it. A failed read on the pty
        // master drops nothing either.
        if (fd == clientFd_)
            dropClient(n == 0 ? "closed by the host" : "read error");
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    journal_.bytes(true, buf, size_t(n));
    // The journal's command count tells whether this chunk completed a command. Then the state
    // file is rewritten, once even if the chunk held several; partial frames leave it alone.
    const size_t before = journal_.commands.size();
    link_.input(buf, size_t(n), Clock::now());
    if (journal_.commands.size() != before && !stateFile_.empty() && !writeStateFile())
        journal_.add("LINK", sysError("cannot write " + stateFile_));
}

void Emulator::writeOutput(const Bytes &b)
{
    // With no host on the slave, written bytes would wait in the terminal and reach the next host
    // as a stale answer. This needs the inotify watch; without it, output is written regardless.
    if (masterFd_ >= 0 && inotifyFd_ >= 0 && ptyOpeners_ == 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        journal_.add("LINK", "not delivered, line closed: " + hex(b));
        return;
    }
    const int fd = masterFd_ >= 0 ? masterFd_ : clientFd_.load();
    size_t done = 0;
    while (fd >= 0 && done < b.size()) {
        const ssize_t n = ::write(fd, b.data() + done, b.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The host's buffer is full: wait for room up to kIdlePollMs, then give up on the rest.
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, kIdlePollMs) > 0)
                continue;
        }
        break;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The sent journal gets just what the system accepted. If 8 of 12 bytes went out, those 8 are
    // recorded as sent and the other 4 go into a LINK entry.
    if (done > 0)
        journal_.bytes(false, b.data(), done);
    if (done < b.size())
        journal_.add("LINK", "not delivered: " + hex(b.data() + done, b.size() - done));
}

bool Emulator::setRecordFile(const std::string &path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return journal_.openFile(path);
}

bool Emulator::setStateFile(const std::string &path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    stateFile_ = path;
    // Written at once, so an unusable path shows up here and the file exists before the first
    // command.
    return writeStateFile();
}

bool Emulator::writeStateFile()
{
    // Call with mutex_ held. Writing beside the target and renaming means a reader sees the old
    // state or the new one, not half a file.
    const std::string temporary = stateFile_ + ".tmp";
    std::FILE *f = std::fopen(temporary.c_str(), "w");
    if (!f)
        return false;
    const std::string text = describeState(register_.state());
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose() comes first in the chain so the file is closed even after a short write; it also
    // reports errors from flushing the buffer. The rename happens only if both succeeded.
    return std::fclose(f) == 0 && written && std::rename(temporary.c_str(), stateFile_.c_str()) == 0;
}

void Emulator::addFault(const Fault &f)
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.add(f);
}

bool Emulator::addFault(const std::string &script, std::string *error)
{
    Fault f;
    std::string why;
    if (!parseFault(script, &f, &why)) {
        if (error)
            *error = why;
        return false;
    }
    // The other overload locks mutex_, so it must not be held here.
    addFault(f);
    return true;
}

void Emulator::clearFaults()
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

std::vector<Fault> Emulator::faults() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return faults_.list();
}

void Emulator::setSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Removing first keeps repeated calls from piling up Silence faults. It also drops any that
    // were scripted separately.
    faults_.remove(FaultKind::Silence);
    journal_.add("POWER", silent ? "off" : "on");
    if (silent) {
        Fault f;
        f.kind = FaultKind::Silence;
        f.times = kAlways;
        faults_.add(f);
    }
}

RegisterState Emulator::state() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return register_.state();
}

void Emulator::update(const std::function<void(RegisterState &)> &change)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The callback runs with mutex_ held, so the link sees its changes as one step. It must not
    // call this object's locking methods, such as state(), or it deadlocks.
    change(register_.state());
}

void Emulator::loadPaper()
{
    std::lock_guard<std::mutex> lock(mutex_);
    register_.loadPaper();
}

std::vector<CommandRecord> Emulator::commands() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, as do the other readers here, so the caller can examine it while the loop
    // goes on adding.
    return journal_.commands;
}

std::vector<LogEntry> Emulator::log() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return journal_.entries;
}

Bytes Emulator::received() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return journal_.received;
}

Bytes Emulator::sent() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return journal_.sent;
}

void Emulator::clearJournal()
{
    std::lock_guard<std::mutex> lock(mutex_);
    journal_.clear();
}

bool Emulator::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    return ::waitUntil(done, timeoutMs);
}

bool Emulator::waitForCommands(size_t count, int timeoutMs) const
{
    // Each check locks through commands() and copies the list, so call this without holding
    // mutex_, for example not from an update() callback.
    return waitUntil([&] { return commands().size() >= count; }, timeoutMs);
}

} // namespace vavizaemu
