#pragma once

#include "abstractiodevice.h"
#include "readwaker.h"

#include <string>
#include <termios.h>

// Settings and timeouts of a serial line; the platform class opens the terminal.
class SerialPort : public AbstractIODevice
{
public:
    // Kind 1 makes the POSIX port; any other kind gives null. The caller owns it.
    static SerialPort *make_instance(int kind);

    int init(const Settings &settings) override;
    int clsid() const override { return Serial; }
    int setTimeouts(int total, int wait, int third) override;
    virtual int setWaitTimeout() = 0;
    virtual int readSettings(const Settings &settings);

    int baudRate() const { return baudRate_; }
    int dataBits() const { return dataBits_; }
    int stopBits() const { return stopBits_; }
    int parity() const { return parity_; }
    int flowControl() const { return flowControl_; }

protected:
    int baudRate_ = 115200;
    int dataBits_ = 8;
    int stopBits_ = 0;
    int parity_ = 0;
    int flowControl_ = 0;
    int totalTimeout_ = 20;
    int waitTimeout_ = 0;
    int thirdTimeout_ = 0;
};

// The POSIX terminal behind a serial line.
class SerialPortPosix : public SerialPort
{
public:
    SerialPortPosix() = default;
    ~SerialPortPosix() override;

    int read(void *buffer, int n) override;
    int open() override;
    int close() override;
    bool enabled() const override { return fd_ >= 0; }
    int setParity(int parity) override;
    int purgeIn(bool) override;
    int purgeOut(bool) override;
    int setWaitTimeout() override;
    int readSettings(const Settings &settings) override;
    int write(const void *data, int n) override;
    void wakeReads() override { waker_.wake(); }

    const std::string &devicePath() const { return path_; }
    // The line's options written over the current ones: speed, size, parity,
    // stop bits, flow control and raw mode.
    void fillOptions(termios &t) const;

private:
    Nox::Ports::ReadWaker waker_;
    int applyOptions();
    int applyParity();

    int fd_ = -1;
    std::string path_;
};
