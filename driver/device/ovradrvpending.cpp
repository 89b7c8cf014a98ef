// Operations of the interface this driver does not carry yet, and those that
// only the fiscal-storage driver has: each raises -12 and sends nothing.
#include "ovradrv.h"

#include "noxerror.h"

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {
template <class T>
T notSupported()
{
    raiseError(Result::NotSupported, Param::None, L"");
    return T();
}
}  // namespace

// Not carried yet.
int OvraDrv::info(Properties &) { return notSupported<int>(); }
int OvraDrv::beep(Properties &) { return notSupported<int>(); }
int OvraDrv::sound(int, int, Properties &) { return notSupported<int>(); }
int OvraDrv::openDrawer(Properties &) { return notSupported<int>(); }
int OvraDrv::advancedOpenDrawer(Properties &) { return notSupported<int>(); }
int OvraDrv::cut(int, Properties &) { return notSupported<int>(); }
int OvraDrv::testConnector(int, Properties &) { return notSupported<int>(); }
int OvraDrv::setSerialNumber(const std::wstring &, Properties &) { return notSupported<int>(); }
int OvraDrv::moveCash(CashMoveDirection, int, long long, Properties &) { return notSupported<int>(); }
int OvraDrv::openSession(int, const std::wstring &, Properties &) { return notSupported<int>(); }
int OvraDrv::getRegister(Properties &, int, int, int) { return notSupported<int>(); }
int OvraDrv::report(ReportType, Properties &) { return notSupported<int>(); }
int OvraDrv::setValue(double, int, Properties &) { return notSupported<int>(); }
int OvraDrv::value(double &, int, Properties &) { return notSupported<int>(); }
int OvraDrv::valueMapping(std::wstring &, int, Properties &) { return notSupported<int>(); }
int OvraDrv::fiscalization(Properties &) { return notSupported<int>(); }
int OvraDrv::techZero(Properties &) { return notSupported<int>(); }
int OvraDrv::resetSummary(Properties &) { return notSupported<int>(); }
int OvraDrv::runCommand(const std::wstring &, std::wstring &, Properties &) { return notSupported<int>(); }
int OvraDrv::initTables(Properties &) { return notSupported<int>(); }
int OvraDrv::eklzStatus(long long &, Properties &) { return notSupported<int>(); }
int OvraDrv::eklzActivate(Properties &) { return notSupported<int>(); }
int OvraDrv::eklzCloseArchive(Properties &) { return notSupported<int>(); }
int OvraDrv::fiscalRange(Properties &) { return notSupported<int>(); }
Reports::AbstractReport *OvraDrv::beginReport(ReportType, Properties &, bool) { return notSupported<Reports::AbstractReport *>(); }
int OvraDrv::demoPrint(Properties &) { return notSupported<int>(); }
int OvraDrv::poweroff(Properties &) { return notSupported<int>(); }
int OvraDrv::powerPinPad(bool, Properties &) { return notSupported<int>(); }
int OvraDrv::powerModem(bool, Properties &) { return notSupported<int>(); }
int OvraDrv::writeToPinPad(const std::wstring &, Properties &) { return notSupported<int>(); }
int OvraDrv::writeToModem(const std::wstring &, Properties &) { return notSupported<int>(); }
std::wstring OvraDrv::readFromPinPad(int, Properties &) { return notSupported<std::wstring>(); }
std::wstring OvraDrv::readFromModem(int, Properties &) { return notSupported<std::wstring>(); }
int OvraDrv::openModem(const std::wstring &, int, Properties &) { return notSupported<int>(); }
int OvraDrv::closeModem(Properties &) { return notSupported<int>(); }
int OvraDrv::openPinPad(Properties &) { return notSupported<int>(); }
int OvraDrv::closePinPad(Properties &) { return notSupported<int>(); }
int OvraDrv::modemStatus(Properties &) { return notSupported<int>(); }
int OvraDrv::pinPadStatus(Properties &) { return notSupported<int>(); }
int OvraDrv::deviceMetrics(Properties &) { return notSupported<int>(); }
int OvraDrv::currentStatus(Properties &) { return notSupported<int>(); }
int OvraDrv::currentMode(Properties &) { return notSupported<int>(); }
long long OvraDrv::lastSummary() { return notSupported<long long>(); }
int OvraDrv::eklzKpk(Properties &) { return notSupported<int>(); }
int OvraDrv::getUnitVersion(int, Properties &) { return notSupported<int>(); }
int OvraDrv::writeToWiFi(const std::wstring &, Properties &) { return notSupported<int>(); }
std::wstring OvraDrv::readFromWiFi(int, Properties &) { return notSupported<std::wstring>(); }
int OvraDrv::wiFiStatus(Properties &) { return notSupported<int>(); }
int OvraDrv::openWiFi(const std::wstring &, int, Properties &) { return notSupported<int>(); }
int OvraDrv::closeWiFi(Properties &) { return notSupported<int>(); }
int OvraDrv::powerWiFi(bool, Properties &) { return notSupported<int>(); }
int OvraDrv::setDateTime(int, int, int, int, int, int, Properties &) { return notSupported<int>(); }
int OvraDrv::getJournalStatus(Properties &) { return notSupported<int>(); }

// The fiscal-storage driver's own.
int OvraDrv::writeFiscalProperty(Properties &) { return notSupported<int>(); }
int OvraDrv::readFiscalProperty(Properties &) { return notSupported<int>(); }
int OvraDrv::runFNCommand(const std::wstring &, std::wstring &, Properties &) { return notSupported<int>(); }
int OvraDrv::addFiscalProperty(Properties &) { return notSupported<int>(); }
int OvraDrv::resetFiscalProperties(Properties &) { return notSupported<int>(); }
int OvraDrv::addTextAttribute(Properties &) { return notSupported<int>(); }
int OvraDrv::addFormattedTextAttribute(Properties &) { return notSupported<int>(); }
int OvraDrv::systemOperation(Properties &) { return notSupported<int>(); }
int OvraDrv::getOFDExchangeStatus(Properties &)
{
    return notSupported<int>();
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
