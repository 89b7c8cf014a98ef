#pragma once
// Each model's caption and value lists: where a caption or a value lives in
// the register's settings tables. One data file per driver class.

#include "modeltypes.h"

namespace Nox {
namespace Regn {
namespace ModelTables {

// The model's record, kept for the life of the process; null for a model of
// another class.
const Tables *classic(Model model);
const Tables *storage(Model model);

}  // namespace ModelTables
}  // namespace Regn
}  // namespace Nox
