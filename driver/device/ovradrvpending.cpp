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
