#include "ovraofdusbport.h"

namespace Nox {
namespace Regn {
namespace Ovra {

OvraOfdUsbPort::OvraOfdUsbPort(const Settings &deviceSettings) : settings_(deviceSettings)
{
    settings_.set(L"Interface", kRelayInterface).set(L"NeedPermission", true);
    init(settings_);
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
