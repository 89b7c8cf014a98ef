#pragma once
// Each model's caption and value lists: where a caption or a value lives in
// the register's settings tables. One data file per driver class; the lists
// hold the numbers the register parameters page shows (the fiscal-storage
// ones only for the storage driver's models), at most 157 captions and 164
// values a list.

#include "modeltypes.h"

namespace Nox {
namespace Regn {
namespace ModelTables {

// The model's record, kept for the life of the process; null for a model of
// another class.
const Tables *classic(Model model);
const Tables *storage(Model model);

}  // namespace ModelTables

namespace ValueMaps {
extern const ValueMapEntry paymentTypeUse[];
extern const ValueMapEntry taxKind[];
extern const ValueMapEntry discountMode[];
extern const ValueMapEntry onOff[];
// Plain numbers 0 to 3.
extern const ValueMapEntry choices[];
// Link speeds of the register's first port.
extern const ValueMapEntry portSpeeds[];
}  // namespace ValueMaps
}  // namespace Regn
}  // namespace Nox
