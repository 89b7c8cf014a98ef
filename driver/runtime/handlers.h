#pragma once
// Callbacks the caller installs on a driver object. The driver never frees
// them and ignores their results; implementations return 0.

namespace Nox {

// Told about a lost link (-21): on a port's reader thread when no exchange runs,
// else at the end of the exchange on the exchange's thread.
class AbstractErrorHandler
{
public:
    virtual ~AbstractErrorHandler() {}
    virtual int showWarning(const wchar_t *title, const wchar_t *text) = 0;
    virtual int onErrorOccurred(int code) = 0;
};

// Receives the register's scanner bytes, on the thread that ran the exchange;
// the bytes are valid only during the call.
class AbstractScannerEventHandler
{
public:
    virtual ~AbstractScannerEventHandler() {}
    virtual int on_data_event(const unsigned char *data, int length) = 0;
};

}  // namespace Nox
