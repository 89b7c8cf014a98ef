#pragma once
// The names a shared library exports, read from its dynamic symbol table as
// `nm -D --defined-only` lists them, without needing binutils.

#include <set>
#include <string>

// Every global or weak name the library defines for others; empty with
// `error` set when the file is not a 64-bit ELF file with a dynamic table.
std::set<std::string> exportedNames(const std::string &library, std::string *error);
