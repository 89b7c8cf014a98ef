/*
 * Drives a serial line through a POSIX terminal. Settings are first read into fields, and open
 * then writes them to the terminal, sets the wait timeout and flushes both directions; a failure
 * in any of these steps closes the line again. Timeouts and parity can also be changed on an open
 * line, where they are applied at once. Reading polls the descriptor against one overall deadline
 * and can be ended early through the waker. A descriptor of -1 marks the line as closed.
 */
#include "serialport.h"

#include "noxerror.h"
#include "noxlog.h"
#include "portdump.h"
#include "settings.h"
#include "encodings.h"
#include "sysutils.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using Nox::Utils::error_system_to_device;

SerialPort *SerialPort::make_instance(int kind)
{
    return kind == Serial ? new SerialPortPosix : nullptr;
}

// An open line is closed before its fields change and opened again with the new ones. A closed
// line stays closed, and the settings wait for the next open.
int SerialPort::init(const Settings &settings)
{
    const bool wasOpen = enabled();
    if (wasOpen)
        close();
    const int result = readSettings(settings);
    if (result == 0 && wasOpen)
        open();
    return result;
}

int SerialPort::readSettings(const Settings &settings)
{
    baudRate_ = settings.value(L"BaudRate").toInt(115200);
    dataBits_ = settings.value(L"Bits").toInt(8);
    // A size outside 4 to 8 falls back to 8, so 9 becomes 8 while 7 is kept.
    if (dataBits_ < 4 || dataBits_ > 8)
        dataBits_ = 8;
    parity_ = settings.value(L"Parity").toInt(0);
    if (parity_ > 4)
        parity_ = 0;
    stopBits_ = settings.value(L"StopBits").toInt(0);
    if (stopBits_ > 2)
        stopBits_ = 0;
    flowControl_ = settings.value(L"FlowControl").toInt(0);
    if (flowControl_ > 2)
        flowControl_ = 0;
    return 0;
}

int SerialPort::setTimeouts(int total, int wait, int third)
{
    // Unchanged values cost no terminal call and give 0 even on a closed line. New values on a
    // closed line are kept for the next open, though the result is then -1.
    if (total == totalTimeout_ && wait == waitTimeout_ && third == thirdTimeout_)
        return 0;
    totalTimeout_ = total;
    waitTimeout_ = wait;
    thirdTimeout_ = third;
    return enabled() ? setWaitTimeout() : -1;
}

SerialPortPosix::~SerialPortPosix()
{
    close();
}

int SerialPortPosix::readSettings(const Settings &settings)
{
    const int result = SerialPort::readSettings(settings);
    const std::wstring port = settings.value(L"Port").toWString();
    // Port "TTY" with suffix "ttyUSB0" gives /dev/ttyUSB0; a port of "1" gives /dev/ttyS1.
    const std::wstring path = port == L"TTY" ? std::wstring(L"/dev/") + settings.value(L"TTYSuffix").toWString()
                                             : L"/dev/ttyS" + port;
    path_ = Nox::Utils::Encodings::wstr_to_utf8(path);
    return result;
}

int SerialPortPosix::open()
{
    close();
    // O_NONBLOCK keeps the open from hanging until a carrier is present, and O_NOCTTY keeps the
    // line from becoming the controlling terminal. The non-blocking flag is taken off right after;
    // setWaitTimeout decides on it anew.
    fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0)
        return error_system_to_device(errno);
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    // A line that cannot be set up is no open line: report it and let go of it.
    int result = applyOptions();
    // Each step runs only if those before it succeeded, so result holds the first failure.
    if (result == 0)
        result = setWaitTimeout();
    if (result == 0)
        result = purgeIn(true);
    if (result == 0)
        result = purgeOut(true);
    if (result != 0) {
        log().write_log(2, L"serial set-up of %s failed (%d)", path_.c_str(), result);
        close();
    }
    return result;
}

int SerialPortPosix::close()
{
    // The test and the -1 below make a repeated close harmless, which open and the destructor rely
    // on.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    return 0;
}

// A rate without a case of its own runs at 115200.
static speed_t speedOf(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B115200;
    }
}

// 1 is odd parity, 2 is even, and any other value means none. ISTRIP is cleared in each case,
// since it would cut the eighth bit off received bytes.
static void parityOptions(termios &t, int parity)
{
    t.c_iflag &= ~(INPCK | ISTRIP);
    if (parity == 1) {
        t.c_cflag |= PARENB | PARODD;
        t.c_iflag |= INPCK;
    } else if (parity == 2) {
        t.c_cflag |= PARENB;
        t.c_cflag &= ~PARODD;
        t.c_iflag |= INPCK;
    } else {
        t.c_cflag &= ~PARENB;
    }
}

void SerialPortPosix::fillOptions(termios &t) const
{
    const speed_t speed = speedOf(baudRate_);
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    // The size is a field of several bits, so the old value must be cleared before the new one is
    // merged in.
    t.c_cflag &= ~CSIZE;
    t.c_cflag |= dataBits_ == 6 ? CS6 : dataBits_ == 7 ? CS7 : CS8;
    parityOptions(t, parity_);
    // Both 1 and 2 select two stop bits; only 0 selects one.
    if (stopBits_ != 0)
        t.c_cflag |= CSTOPB;
    else
        t.c_cflag &= ~CSTOPB;
    // CREAD turns the receiver on; CLOCAL makes the line ignore modem control signals.
    t.c_cflag |= CREAD | CLOCAL;
    if (flowControl_ == 1)
        t.c_cflag |= CRTSCTS;
    else
        t.c_cflag &= ~CRTSCTS;
    // From here on bytes pass unchanged: no output processing and no swapping of carriage return
    // and line feed. Without ICANON input arrives without waiting for a line end, and without ISIG
    // a byte such as 0x03 is data instead of an interrupt.
    t.c_oflag &= ~OPOST;
    t.c_iflag &= ~(INLCR | ICRNL | IXON | IXANY | IXOFF);
    t.c_lflag &= ~(ISIG | ICANON | ECHO | ECHOE);
}

int SerialPortPosix::applyOptions()
{
    // Starts from the terminal's current state, so flags that fillOptions does not touch keep
    // their values.
    termios t{};
    if (::tcgetattr(fd_, &t) != 0)
        return error_system_to_device(errno);
    fillOptions(t);
    if (::tcsetattr(fd_, TCSANOW, &t) != 0)
        return error_system_to_device(errno);
    return 0;
}

// Changes parity alone, leaving speed, size and the timeout of an open line as they are.
int SerialPortPosix::applyParity()
{
    termios t{};
    if (::tcgetattr(fd_, &t) != 0)
        return error_system_to_device(errno);
    parityOptions(t, parity_);
    if (::tcsetattr(fd_, TCSANOW, &t) != 0)
        return error_system_to_device(errno);
    return 0;
}

int SerialPortPosix::setParity(int parity)
{
    if (fd_ < 0)
        return -1;
    // Kept in the field too, so a later open uses it unless settings are read again first.
    parity_ = parity;
    return applyParity();
}

int SerialPortPosix::purgeIn(bool)
{
    return ::tcflush(fd_, TCIFLUSH) == 0 ? 0 : error_system_to_device(errno);
}

int SerialPortPosix::purgeOut(bool)
{
    return ::tcflush(fd_, TCOFLUSH) == 0 ? 0 : error_system_to_device(errno);
}

int SerialPortPosix::setWaitTimeout()
{
    termios t{};
    if (::tcgetattr(fd_, &t) != 0)
        return error_system_to_device(errno);
    t.c_cc[VMIN] = 0;
    // VTIME counts tenths of a second, so milliseconds are rounded up: 250 gives (250 + 99) / 100
    // = 3, and 1 gives 1 rather than 0. With VMIN at 0 a read returns after that time even if
    // nothing came.
    t.c_cc[VTIME] = waitTimeout_ > 0 ? cc_t((waitTimeout_ + 99) / 100) : 0;
    // A wait of 0 makes the descriptor non-blocking; any other value clears the flag so that VTIME
    // can take effect.
    const int flags = ::fcntl(fd_, F_GETFL);
    ::fcntl(fd_, F_SETFL, waitTimeout_ == 0 ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
    if (::tcsetattr(fd_, TCSANOW, &t) != 0)
        return error_system_to_device(errno);
    return 0;
}

int SerialPortPosix::read(void *buffer, int n)
{
    if (fd_ < 0)
        return -1;
    unsigned char *out = static_cast<unsigned char *>(buffer);
    const long long deadline = Nox::Utils::get_tick_count() + totalTimeout_;
    int count = 0;
    // Allows one attempt even when the total timeout is 0 and the deadline has passed already.
    bool first = true;
    while (count < n && (first || Nox::Utils::get_tick_count() < deadline)) {
        first = false;
        if (readGivenUp())
            break;
        // Wait for input instead of spinning on a non-blocking descriptor.
        const long long left = deadline - Nox::Utils::get_tick_count();
        // False means that the time ran out or a wake came without input. Going round again tests
        // the give-up condition and the deadline, which tell the two apart.
        if (!waker_.waitReadable(fd_, left > 0 ? int(left) : 0))
            continue;
        const ssize_t r = ::read(fd_, out + count, size_t(n - count));
        // An error after some bytes ends the read with what has arrived. With no bytes yet the
        // loop goes on to the deadline, so a time-out shows as a count of 0.
        if (r > 0)
            count += int(r);
        else if (r < 0 && count > 0)
            break;
    }
    Nox::Ports::dump(5, L"serial read:", out, count, n);
    return count;
}

int SerialPortPosix::write(const void *data, int n)
{
    if (fd_ < 0)
        return -1;
    // One attempt only: the result may be less than n, and the caller sees how much was accepted,
    // or -1.
    const ssize_t r = ::write(fd_, data, size_t(n));
    Nox::Ports::dump(5, L"serial write:", data, r > 0 ? int(r) : 0, n);
    return int(r);
}
