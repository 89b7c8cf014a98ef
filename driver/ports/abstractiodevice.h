#pragma once

#include "handlers.h"

#include <functional>

class Settings;

// Port results: 0 success, a byte count for read and write, else a failure code.
class AbstractDataSource
{
public:
    virtual int read(void *buffer, int n) = 0;
    virtual int init(const Settings &settings) = 0;
    virtual int open() = 0;
    virtual int close() = 0;
    virtual bool enabled() const = 0;
};

class AbstractDataDest
{
public:
    virtual int write(const void *data, int n) = 0;
    virtual int init(const Settings &settings) = 0;
    virtual int open() = 0;
    virtual int close() = 0;
    virtual bool enabled() const = 0;
};

// Every byte the library exchanges with a register goes through one of these.
class AbstractIODevice : public AbstractDataSource, public AbstractDataDest
{
public:
    enum Kind { Serial = 1, Usb = 2, Tcp = 3, Udp = 5, Bluetooth = 7 };

    int init(const Settings &settings) override = 0;
    int open() override = 0;
    int close() override = 0;
    bool enabled() const override = 0;
    virtual ~AbstractIODevice() {}
    virtual int clsid() const = 0;
    virtual int setTimeouts(int total, int wait, int third);
    virtual int purgeIn(bool);
    virtual int purgeOut(bool);
    virtual int setParity(int);
    virtual void setErrorHandler(Nox::AbstractErrorHandler *handler);
    virtual bool isConnectionLost();

    // A read may end before its time-out: while a give-up test is set and holds,
    // a read under way ends with what it has. The reading thread sets and clears
    // it; wakeReads(), from any thread, makes a waiting read look at it again.
    // A port that cannot be woken reads to its time-out.
    virtual void setReadGiveUp(std::function<bool()> giveUp);
    virtual void wakeReads();

protected:
    bool readGivenUp() const { return readGiveUp_ && readGiveUp_(); }
    const std::function<bool()> &readGiveUp() const { return readGiveUp_; }

private:
    std::function<bool()> readGiveUp_;
};

// Sets a port's give-up test for one scope.
class ScopedReadGiveUp
{
public:
    ScopedReadGiveUp(AbstractIODevice *port, std::function<bool()> giveUp) : port_(port)
    {
        port_->setReadGiveUp(std::move(giveUp));
    }
    ~ScopedReadGiveUp() { port_->setReadGiveUp(nullptr); }
    ScopedReadGiveUp(const ScopedReadGiveUp &) = delete;
    ScopedReadGiveUp &operator=(const ScopedReadGiveUp &) = delete;

private:
    AbstractIODevice *port_;
};
