#pragma once

#include "ulvarbase.h"
#include "unifieddriver.h"

#include <QPair>
#include <QStringList>
#include <QString>
#include <QVector>

#include <functional>

namespace Formdeck {

// One choice of a setting's or a value's mapping: the value and its label.
struct Choice {
    QString value;
    QString label;
};
using Choices = QVector<Choice>;

// Reads the mapping text: pairs of a value, a colon, a label and a semicolon.
Choices parseChoices(const QString &mapping);

// Which register parameter a page parameter stands for: a value or a
// caption, by number.
struct RegisterParameter {
    enum Kind { Value, Caption } kind = Value;
    int number = 0;
};

// Everything the dialog asks of a driver, in texts and numbers: the adapter
// it was handed and, for the device settings, the object behind it.
class DriverLink
{
public:
    explicit DriverLink(Nox::UnifiedDriver::AbstractUnifiedDriver *adapter);

    Nox::UnifiedDriver::AbstractUnifiedDriver *adapter() const { return adapter_; }

    // A page's text; `code` gets the adapter's result (negative: no page).
    QString formData(const QString &page, int *code) const;
    QString statusDescription() const;
    QString infoLine() const;
    int test() const;
    int resultCode() const;
    QString driverName() const;
    QString driverVersion() const;

    // The pending single settings, the applied settings text and the apply.
    bool hasSettings() const { return base_ != nullptr; }
    QString setting(const QString &name) const;
    bool putSetting(const QString &name, const QString &value) const;
    Choices settingChoices(const QString &name) const;
    int applySettings() const;
    QString settingsText() const;
    int putSettingsText(const QString &text) const;
    bool deviceEnabled() const;
    int enableDevice(bool on) const;

    // The adapter's named operations.
    int method(const QString &name) const;
    int getInt(const QString &name, int *value) const;
    int setInt(const QString &name, int value) const;

    // A register parameter read from the register and written back; 0 or the
    // failed call's result.
    bool parameterSupported(const RegisterParameter &parameter) const;
    QString parameterName(const RegisterParameter &parameter) const;
    Choices valueChoices(int number) const;
    int readParameter(const RegisterParameter &parameter, QString *text) const;
    int writeParameter(const RegisterParameter &parameter, const QString &text) const;

private:
    Nox::UnifiedDriver::AbstractUnifiedDriver *adapter_;
    Nox::IUlvarBase *base_;
};

// Keeps the device enabled while a panel reads the register, and leaves it as
// it was found.
class DeviceSession
{
public:
    explicit DeviceSession(const DriverLink &link);
    ~DeviceSession();
    // The result of enabling: 0 when the device answers.
    int code() const { return code_; }

private:
    const DriverLink &link_;
    bool wasEnabled_ = false;
    int code_ = 0;
};

// A whole text from a getter that copies into a buffer and returns the size
// the text needs; the empty text when it fails.
QString textFrom(const std::function<int(wchar_t *, int)> &getter);

}  // namespace Formdeck
