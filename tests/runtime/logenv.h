#pragma once

#include "testfiles.h"

#include <map>
#include <string>
#include <vector>


// Runs the log probe with exactly these environment variables (plus nothing
// else) and these arguments; returns its exit status.
int runProbe(const std::map<std::string, std::string> &env, const std::vector<std::string> &args);
