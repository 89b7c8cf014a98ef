#pragma once

#include "abstractiodevice.h"
#include "cmdbuf.h"
#include "noxthread.h"
#include "receivequeue.h"

#include <atomic>
#include <memory>
#include <string>

// TCP client port: a reader thread queues everything received; a lost connection
// is reported once (-21) and repaired on the next read or write.
class PortTcpIp : public AbstractIODevice, public AbstractRoutine
{
public:
    PortTcpIp();
    ~PortTcpIp() override;

    int read(void *buffer, int n) override;
    int init(const Settings &settings) override;
    int open() override;
    int close() override;
    bool enabled() const override { return enabled_; }
    int clsid() const override { return Tcp; }
    int setTimeouts(int total, int wait, int third) override;
    void setErrorHandler(Nox::AbstractErrorHandler *handler) override { handler_ = handler; }
    bool isConnectionLost() override { return linkLost_; }
    void wakeReads() override { queue_.wake(); }

    int write(const void *data, int n) override;
    virtual void disconnect();
    virtual void connect();
    virtual bool hasData();
    void thread_routine() override;

    void clearData();
    void addData(const CmdBuf &data);
    CmdBuf getData(int n);
    // Reads waiting for bytes right now (for tests that answer only then).
    int waitingReads() const { return queue_.waiting(); }

    // Longest wait for a connection to one address.
    static constexpr int kConnectTimeoutMs = 5000;
    // How long a read or write keeps trying to reconnect.
    static constexpr int kReconnectWindowMs = 10000;
    static constexpr int kReceiveTimeoutMs = 200;

private:
    bool reconnect();
    void reportLinkLoss(int code);
    int connectTo(const void *address);

    std::wstring address_ = L"127.0.0.1";
    int port_ = 9100;
    std::atomic<int> socket_{-1};
    bool enabled_ = false;
    int readTimeout_ = 0;
    int retryCount_ = 1;
    int reconnectInterval_ = -1;
    long long lastActivity_ = 0;
    Nox::Ports::ReceiveQueue queue_;
    std::unique_ptr<AbstractThread> reader_;
    std::atomic<Nox::AbstractErrorHandler *> handler_{nullptr};
    std::atomic<bool> linkLost_{false};
    std::atomic<bool> closing_{false};
};
