#pragma once
// The register models the emulator program serves: each names itself in the
// status and device-metrics answers as a register of that model does, and
// has the command groups of its kind.

#include "registermodel.h"

#include <string>

namespace regnemu {

struct ServedModel {
    int number;
    bool fiscalStorage;
};

// Null for a model the program does not serve.
const ServedModel *servedModel(int number);
// "27, 61": the numbers for a usage text.
std::string servedModelNumbers();
// Makes the register one of that model.
void serveModel(RegisterModel &model, const ServedModel &served);

}  // namespace regnemu
