// The pin pad, the modem and the Wi-Fi module behind the register: power,
// connection, bytes both ways as spaced hexadecimal text, and status. The
// register driver does the work; these commands only move the properties.
#include "regnframe.h"

#include "abstractregndriver.h"
#include "propertyid.h"
#include "regnhex.h"

namespace Nox {
namespace Regn {

// needsDriver chooses who deals with a missing register driver. With true, as WriteModem passes,
// the call ends here with -1 and an entry line in the log; with false, as WritePinPad passes, it
// goes on to command() like the other commands.
int Regn::tunnelCommand(const char *name, bool needsDriver, const std::function<void()> &body)
{
    const Admission admission(*this);
    if (!admission)
        return refuse(name);
    if (needsDriver && !driver_) {
        // No failure of its own: the result code tells the missing driver.
        logEntry(name);
        resetResult();
        return -1;
    }
    return command(name, body);
}

// One driver method serves both directions, and the flag tells it which. The body uses driver_
// without a test, so command() must not run it while there is none.
int Regn::tunnelPower(const char *name, TunnelPower operation, bool on)
{
    return command(name, [&] { (driver_.get()->*operation)(on, properties_); });
}

// CommandBuffer holds the bytes as spaced hexadecimal text and is decoded before the driver is
// called, so text that fails to decode sends nothing. An empty result skips the driver call.
int Regn::tunnelWrite(const char *name, TunnelWrite operation, bool needsDriver)
{
    return tunnelCommand(name, needsDriver, [&] {
        const std::wstring bytes =
            Hex::fromSpaced(propertyText(properties_, PropertyId::CommandBuffer), Param::CommandBuffer);
        if (!bytes.empty())
            (driver_.get()->*operation)(bytes, properties_);
    });
}

// ReadSize is both the request and the answer: ask for 16, receive 5, and it holds 5 afterwards. A
// caller that repeats the read must set it again, or it asks for 5. If the driver throws, both
// properties keep their old content.
int Regn::tunnelRead(const char *name, TunnelRead operation, bool needsDriver)
{
    return tunnelCommand(name, needsDriver, [&] {
        const int count = property(properties_, PropertyId::ReadSize).toInt(0);
        const std::wstring bytes = (driver_.get()->*operation)(count, properties_);
        // Counted before the conversion, so ReadSize gives bytes and not the characters of the
        // longer hexadecimal text in AnswerBuffer.
        property(properties_, PropertyId::ReadSize) = static_cast<int>(bytes.size());
        property(properties_, PropertyId::AnswerBuffer) = Hex::toSpaced(bytes);
    });
}

// The caller names the two properties that hold the address and the port, so the modem and the
// Wi-Fi module share this path while keeping separate settings.
int Regn::tunnelOpen(const char *name, TunnelOpen operation, PropertyId::Id address, PropertyId::Id port)
{
    return command(name, [&] {
        const int number = property(properties_, port).toInt(0);
        (driver_.get()->*operation)(propertyText(properties_, address), number, properties_);
    });
}

int Regn::PowerOnPinPad() { return tunnelPower("PowerOnPinPad", &AbstractRegnDriver::powerPinPad, true); }
int Regn::PowerOffPinPad() { return tunnelPower("PowerOffPinPad", &AbstractRegnDriver::powerPinPad, false); }
// The pin pad is opened without an address or port, so it needs no tunnelOpen().
int Regn::OpenPinPad() { return deviceCommand("OpenPinPad", &AbstractRegnDriver::openPinPad); }
int Regn::ClosePinPad() { return deviceCommand("ClosePinPad", &AbstractRegnDriver::closePinPad); }
int Regn::WritePinPad() { return tunnelWrite("WritePinPad", &AbstractRegnDriver::writeToPinPad, false); }
int Regn::ReadPinPad() { return tunnelRead("ReadPinPad", &AbstractRegnDriver::readFromPinPad, false); }
int Regn::GetPinPadStatus() { return deviceCommand("GetPinPadStatus", &AbstractRegnDriver::pinPadStatus); }

int Regn::PowerOnModem() { return tunnelPower("PowerOnModem", &AbstractRegnDriver::powerModem, true); }
int Regn::PowerOffModem() { return tunnelPower("PowerOffModem", &AbstractRegnDriver::powerModem, false); }
int Regn::OpenModem()
{
    return tunnelOpen("OpenModem", &AbstractRegnDriver::openModem, PropertyId::ModemAddress, PropertyId::ModemPort);
}
int Regn::CloseModem() { return deviceCommand("CloseModem", &AbstractRegnDriver::closeModem); }
int Regn::WriteModem() { return tunnelWrite("WriteModem", &AbstractRegnDriver::writeToModem, true); }
int Regn::ReadModem() { return tunnelRead("ReadModem", &AbstractRegnDriver::readFromModem, true); }
int Regn::GetModemStatus() { return deviceCommand("GetModemStatus", &AbstractRegnDriver::modemStatus); }

int Regn::PowerOnWiFi() { return tunnelPower("PowerOnWiFi", &AbstractRegnDriver::powerWiFi, true); }
int Regn::PowerOffWiFi() { return tunnelPower("PowerOffWiFi", &AbstractRegnDriver::powerWiFi, false); }
// WiFiAddress is the same property that get_WiFiAddress returns to the caller.
int Regn::OpenWiFi()
{
    return tunnelOpen("OpenWiFi", &AbstractRegnDriver::openWiFi, PropertyId::WiFiAddress, PropertyId::WiFiPort);
}
int Regn::CloseWiFi() { return deviceCommand("CloseWiFi", &AbstractRegnDriver::closeWiFi); }
int Regn::WriteWiFi() { return tunnelWrite("WriteWiFi", &AbstractRegnDriver::writeToWiFi, true); }
int Regn::ReadWiFi() { return tunnelRead("ReadWiFi", &AbstractRegnDriver::readFromWiFi, true); }
int Regn::GetWiFiStatus() { return deviceCommand("GetWiFiStatus", &AbstractRegnDriver::wiFiStatus); }

}  // namespace Regn
}  // namespace Nox
