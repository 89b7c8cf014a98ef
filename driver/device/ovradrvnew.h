/*
 * Declares a register driver that collects fiscal properties, registers receipt positions through
 * one of two command sets, and runs a relay beside the device. Added properties wait in a map
 * until a registration sends them and then clears it. The first registration finds out by a test
 * position which command set the register accepts, and the choice is remembered. The format
 * version is read before positions are built, because the tax numbers and the permitted name
 * length depend on it. The relay and the protocol share one proxy object, which must be detached
 * from both before it is replaced or destroyed.
 */
#pragma once

#include "callbacks.h"
#include "fiscalproperty.h"
#include "journal.h"
#include "ofd.h"
#include "ovradrv.h"

#include <map>
#include <memory>

namespace Nox {
namespace Regn {
namespace Ovra {

// The register driver of the fiscal-storage models: fiscal properties, two
// registration command sets chosen at run time, the fiscal data format
// version and the tax-rate numbering that follows from it.
class OvraDrvNew : public OvraDrv
{
public:
    // The newer set is tried first; an answer of NotSupported to it switches the driver to the
    // older one.
    enum RegCommandSet { RegSetUnknown = 0, RegSetOlder = 1, RegSetNewer = 2 };
    // The values grow with the format version, so they can be compared by size, as
    // canPrintLongName does.
    enum Ffd { FfdUnknown = 0, Ffd100 = 100, Ffd105 = 105, Ffd110 = 110 };
    // Stands for an unknown date; it is early enough to fail the firmware date test for long
    // names.
    static constexpr int kNoFirmwareDate = 20000101;

    OvraDrvNew(Model model, int flags, const Tables *tables, OvraProtocol *protocol);
    ~OvraDrvNew() override;

    // The relay starts and stops with the device.
    bool enable(int how) override;
    // OfdPort chooses the relay's path to the register.
    int setSettings(const Settings &) override;

    int registration(RegistrationType, long long price, long long quantity, Properties &) override;
    // Sends the position in test mode, and is also what settles the command set for registration.
    int registrationTest(RegistrationType, long long price, long long quantity, Properties &) override;
    int cancelCheque(Properties &) override;
    int openCheque(int flags, ChequeType, Properties &) override;
    int summTax(long long sum, DestinationType, int taxNumber, Properties &) override;
    int writeFiscalProperty(Properties &) override;
    int readFiscalProperty(Properties &) override;
    int addFiscalProperty(Properties &) override;
    int resetFiscalProperties(Properties &) override;
    int addTextAttribute(Properties &) override;
    int discount(int flags, int sign, long long sum, DestinationType destination, DiscountType type,
                 Properties &) override;
    int discountByType(int flags, long long sum, int number, DestinationType destination, Properties &) override;
    using OvraDrv::discount;
    int getRegister(Properties &, int number, int first, int second) override;
    int report(ReportType, Properties &) override;
    int setSerialNumber(const std::wstring &serial, Properties &) override;
    int addFormattedTextAttribute(Properties &) override;
    int systemOperation(Properties &) override;
    int runFNCommand(const std::wstring &command, std::wstring &answer, Properties &) override;
    void printDocumentsFromJournal(const std::vector<Journal::IJournal::Document> &documents);

    void updateDeviceFfd(bool force);
    bool canPrintLongName() const;
    // Relies on the numbering found by updateDeviceFfd, which must therefore run first; raises
    // BadValue outside 0 to 6.
    int convertTaxNumber(int taxNumber) const;
    // Raises NotSupported for types outside the newer set. Outside test mode it also sends the
    // collected properties, whereas for the older commands registration does that itself.
    void executeNewRegCommand(RegistrationType type, int flags, const std::wstring &name, long long price,
                              long long quantity, long long positionSum, int tax, long long taxSum, int department,
                              int positionType, int paymentType, bool sumNotPositive, long long sum);
    void executeOldRegCommand(RegistrationType type, int flags, const std::wstring &name, long long price,
                              long long quantity, long long positionSum, int tax, int department);
    void doWriteFiscalProperty(const FiscalProperty &property);
    std::wstring doReadFiscalProperty(int tag, FiscalPropertyType type);

    Ofd &ofd() { return ofd_; }
    int regCommandSet() const { return regCommandSet_; }
    int deviceFfd() const { return deviceFfd_; }
    int firmwareDate() const { return firmwareDate_; }

protected:
    void writeLastFiscalDocumentToJournal(Properties &) override;

private:
    struct Position;
    Position position(Properties &properties) const;
    int registrationFlags(Properties &properties) const;
    // Writes every collected property, in ascending tag order; keeps them.
    void writePending();

    // Keyed by tag, so there is one value per tag and sending follows the tag order.
    std::map<int, FiscalProperty> fiscalProperties_;
    Ofd ofd_;
    // Owned here and lent to ofd_ and the protocol. Members are destroyed in reverse order, so
    // this would go before ofd_; the destructor therefore stops the relay first.
    std::unique_ptr<IOvraOfdProxy> ofdProxy_;
    int regCommandSet_ = RegSetUnknown;
    int deviceFfd_ = FfdUnknown;
    int firmwareDate_ = kNoFirmwareDate;
    // Meaningful after updateDeviceFfd; until then tax numbers pass unconverted.
    bool newTaxNumbering_ = false;
};

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
