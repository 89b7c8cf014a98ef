/*
 * Wraps the driver's slot-called interfaces for the Qt dialog, turning wide-character buffers and
 * integer answers into QString, Choices and result codes. Named methods, getters and setters go to
 * the adapter; settings, identity and the enabled state go to the base object the adapter hands
 * out, which may be null. Register parameters are reached through state in the driver: a purpose
 * setter selects the number, and the calls after it act on that selection. DeviceSession keeps the
 * device enabled for the span of such work.
 */
#include "driverlink.h"

#include <vector>

namespace Formdeck {

namespace {

using Adapter = Nox::UnifiedDriver::AbstractUnifiedDriver;

// Texts of up to 511 characters and their terminator need one call.
const int firstBufferSize = 512;
// A value that is no number never reaches the register: the driver's own
// "Недопустимое значение".
const int NotANumber = -6;
// What a driver operation gives when there is no driver object to ask.
const int NoDriver = -1;
// No text the dialog reads comes near this; a getter that asks for more is broken.
const int largestText = 16 * 1024 * 1024;

std::wstring wide(const QString &text)
{
    return text.toStdWString();
}

}  // namespace

// Asks with the small buffer first. If the getter needs 600, the buffer becomes exactly 600 and
// the getter runs again, so it must bear being called twice. An answer of zero or less gives an
// empty string.
QString textFrom(const std::function<int(wchar_t *, int)> &getter)
{
    std::vector<wchar_t> buffer(firstBufferSize, L'\0');
    int needed = getter(buffer.data(), int(buffer.size()));
    // An answer above the limit gets no second call; the cut text from the first one is used.
    if (needed > int(buffer.size()) && needed <= largestText) {
        buffer.assign(size_t(needed), L'\0');
        needed = getter(buffer.data(), int(buffer.size()));
    }
    if (needed <= 0)
        return QString();
    // fromWCharArray reads up to a terminator, so one is forced into the last place in case the
    // getter filled the buffer without it.
    buffer.back() = L'\0';
    return QString::fromWCharArray(buffer.data());
}

// "0:None;1:Even" becomes the pairs 0/None and 1/Even. Empty parts, such as after a trailing
// semicolon, are dropped.
Choices parseChoices(const QString &mapping)
{
    Choices choices;
    for (const QString &pair : mapping.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // The first colon splits, so further ones stay in the caption. An entry without a colon
        // serves as both value and caption.
        const int colon = pair.indexOf(QLatin1Char(':'));
        if (colon < 0)
            choices.append({pair, pair});
        else
            choices.append({pair.left(colon), pair.mid(colon + 1)});
    }
    return choices;
}

// The adapter must not be null, as it is called right here. The cast from void* adjusts nothing,
// so get_BaseDriver must return a pointer that was an IUlvarBase pointer when it became void*.
DriverLink::DriverLink(Adapter *adapter)
    : adapter_(adapter), base_(static_cast<Nox::IUlvarBase *>(adapter->get_BaseDriver()))
{
}

// The first call passes no buffer and just asks for the size. The code ends up as the answer of
// the last call made, so on an empty result it tells the caller why; it must not be null.
QString DriverLink::formData(const QString &page, int *code) const
{
    const std::wstring name = wide(page);
    const int needed = adapter_->GetFormData(name.c_str(), nullptr, 0);
    *code = needed;
    if (needed <= 0 || needed > largestText)
        return QString();
    std::vector<wchar_t> buffer(size_t(needed), L'\0');
    *code = adapter_->GetFormData(name.c_str(), buffer.data(), needed);
    buffer.back() = L'\0';
    return QString::fromWCharArray(buffer.data());
}

QString DriverLink::statusDescription() const
{
    return textFrom([this](wchar_t *b, int s) { return adapter_->get_StatusDescription(b, s); });
}

QString DriverLink::infoLine() const
{
    return textFrom([this](wchar_t *b, int s) { return adapter_->get_InfoLine(b, s); });
}

int DriverLink::test() const
{
    return adapter_->DoTest();
}

// Stays 0 when there is no base object, so 0 alone does not prove that a driver answered.
int DriverLink::resultCode() const
{
    int code = 0;
    if (base_)
        base_->get_ResultCode(&code);
    return code;
}

QString DriverLink::driverName() const
{
    return base_ ? textFrom([this](wchar_t *b, int s) { return base_->get_DriverName(b, s); }) : QString();
}

QString DriverLink::driverVersion() const
{
    return base_ ? textFrom([this](wchar_t *b, int s) { return base_->get_Version(b, s); }) : QString();
}

QString DriverLink::setting(const QString &name) const
{
    if (!base_)
        return QString();
    // Converted once and kept, because textFrom may run the getter a second time.
    const std::wstring key = wide(name);
    return textFrom([&](wchar_t *b, int s) { return base_->get_DeviceSingleSetting(key.c_str(), b, s); });
}

// False covers both a refused setting and a missing base object.
bool DriverLink::putSetting(const QString &name, const QString &value) const
{
    return base_ && base_->put_DeviceSingleSetting(wide(name).c_str(), wide(value).c_str()) == 0;
}

Choices DriverLink::settingChoices(const QString &name) const
{
    if (!base_)
        return {};
    const std::wstring key = wide(name);
    return parseChoices(
        textFrom([&](wchar_t *b, int s) { return base_->get_DeviceSingleSettingMapping(key.c_str(), b, s); }));
}

int DriverLink::applySettings() const
{
    return base_ ? base_->ApplySingleSettings() : NoDriver;
}

QString DriverLink::settingsText() const
{
    return base_ ? textFrom([this](wchar_t *b, int s) { return base_->get_DeviceSettings(b, s); }) : QString();
}

int DriverLink::putSettingsText(const QString &text) const
{
    return base_ ? base_->put_DeviceSettings(wide(text).c_str()) : NoDriver;
}

bool DriverLink::deviceEnabled() const
{
    int enabled = 0;
    if (base_)
        base_->get_DeviceEnabled(&enabled);
    return enabled != 0;
}

// The put call itself answers just 0 or -1, so the detailed result code is fetched right after it,
// before another operation can replace it.
int DriverLink::enableDevice(bool on) const
{
    if (!base_)
        return NoDriver;
    base_->put_DeviceEnabled(on ? 1 : 0);
    return resultCode();
}

int DriverLink::method(const QString &name) const
{
    return adapter_->ExecuteMethod(wide(name).c_str());
}

int DriverLink::getInt(const QString &name, int *value) const
{
    return adapter_->ExecuteGetter(wide(name).c_str(), value);
}

int DriverLink::setInt(const QString &name, int value) const
{
    return adapter_->ExecuteSetter(wide(name).c_str(), value);
}

namespace {

// Picks the setter that selects a parameter. It has to match the names used afterwards: a value
// selected as a caption would leave the old value selection in force.
const wchar_t *purposeOf(const RegisterParameter &p)
{
    return p.kind == RegisterParameter::Value ? L"ValuePurpose" : L"CaptionPurpose";
}

}  // namespace

// The query carries no number, so the selection must come first. It stays in the driver
// afterwards, which is why the methods here select again for themselves.
bool DriverLink::parameterSupported(const RegisterParameter &parameter) const
{
    int supported = 0;
    adapter_->ExecuteSetter(purposeOf(parameter), parameter.number);
    const wchar_t *query =
        parameter.kind == RegisterParameter::Value ? L"ValueIsSupported" : L"CaptionIsSupported";
    // A getter that fails counts as unsupported.
    return adapter_->ExecuteGetter(query, &supported) == 0 && supported != 0;
}

QString DriverLink::parameterName(const RegisterParameter &parameter) const
{
    adapter_->ExecuteSetter(purposeOf(parameter), parameter.number);
    const wchar_t *name = parameter.kind == RegisterParameter::Value ? L"ValueName" : L"CaptionName";
    return textFrom([&](wchar_t *b, int s) { return adapter_->ExecuteGetter(name, b, s); });
}

// Choices exist for values alone, so the purpose is fixed here instead of coming from purposeOf.
Choices DriverLink::valueChoices(int number) const
{
    adapter_->ExecuteSetter(L"ValuePurpose", number);
    return parseChoices(textFrom([this](wchar_t *b, int s) { return adapter_->ExecuteGetter(L"ValueMapping", b, s); }));
}

// Select, have the driver fetch, then pick up what it fetched; reading before GetValue or
// GetCaption would not give this parameter's fresh content. The first failing step returns its
// code and leaves text untouched.
int DriverLink::readParameter(const RegisterParameter &parameter, QString *text) const
{
    int result = adapter_->ExecuteSetter(purposeOf(parameter), parameter.number);
    if (result != 0)
        return result;
    if (parameter.kind == RegisterParameter::Value) {
        if ((result = adapter_->ExecuteMethod(L"GetValue")) != 0)
            return result;
        // Fifteen significant digits are enough to show 0.1 as "0.1" without the tail of its
        // binary form.
        double value = 0;
        if ((result = adapter_->ExecuteGetter(L"Value", &value)) != 0)
            return result;
        *text = QString::number(value, 'g', 15);
        return 0;
    }
    if ((result = adapter_->ExecuteMethod(L"GetCaption")) != 0)
        return result;
    *text = textFrom([this](wchar_t *b, int s) { return adapter_->ExecuteGetter(L"Caption", b, s); });
    return 0;
}

// The reverse order of reading: select, hand over the new content, then have SetValue or
// SetCaption write it. A failure on the way stops before that last step.
int DriverLink::writeParameter(const RegisterParameter &parameter, const QString &text) const
{
    int result = adapter_->ExecuteSetter(purposeOf(parameter), parameter.number);
    if (result != 0)
        return result;
    if (parameter.kind == RegisterParameter::Value) {
        bool number = false;
        const double value = text.toDouble(&number);
        if (!number)
            return NotANumber;
        if ((result = adapter_->ExecuteSetter(L"Value", value)) != 0)
            return result;
        return adapter_->ExecuteMethod(L"SetValue");
    }
    if ((result = adapter_->ExecuteSetter(L"Caption", wide(text).c_str())) != 0)
        return result;
    return adapter_->ExecuteMethod(L"SetCaption");
}

// Enables the device if it was off and keeps the result in code_. A device that was already on is
// left alone, here and at the end.
DeviceSession::DeviceSession(const DriverLink &link) : link_(link), wasEnabled_(link.deviceEnabled())
{
    if (!wasEnabled_)
        code_ = link_.enableDevice(true);
}

DeviceSession::~DeviceSession()
{
    // Asks again because enabling may have failed or the device may have been switched off
    // meanwhile; then there is nothing to undo.
    if (!wasEnabled_ && link_.deviceEnabled())
        link_.enableDevice(false);
}

}  // namespace Formdeck
