// The commands that pass straight to one register-driver operation.
#include "regnframe.h"

#include "abstractregndriver.h"

namespace Nox {
namespace Regn {

#define REGN_DEFINE_PASS_THROUGH(command, operation) \
    int Regn::command() { return deviceCommand(#command, &AbstractRegnDriver::operation); }
REGN_PASS_THROUGH_COMMANDS(REGN_DEFINE_PASS_THROUGH)
#undef REGN_DEFINE_PASS_THROUGH

}  // namespace Regn
}  // namespace Nox
