#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// What every bench handler catches and shows: a message for the user.
class Exception : public std::exception
{
public:
    explicit Exception(const QString &message);
    explicit Exception(const char *utf8Text);
    ~Exception() override;

    QString whatQString() const { return message_; }
    // The message as UTF-8, valid while the exception lives.
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A wrapper without a driver object, or a device id the list does not hold.
class DeviceNotFoundException : public Exception
{
public:
    DeviceNotFoundException();
};
