#pragma once
// The test data file of the library's C functions, read once.

#include "cclient.h"

#include <string>
#include <vector>

struct CFunction
{
    std::string name;
    CClientKind kind;
    // The driver operation it reaches: the name, but ReadFile_ reaches ReadFile
    // and the single-setting forms their overloaded operation.
    std::string operation;
};

const std::vector<CFunction> &cFunctions();
