#pragma once
// The register emulator as a program: options, the control lines read from
// standard input and the log of what the register did.

#include <cstdio>
#include <string>

namespace regnemu {

extern const char kProgramUsage[];

struct ProgramOptions
{
    int protocol = 2;     // link protocol version: 2 or 3
    int model = 27;       // one of the served models (registermodels.h)
    bool pty = false;     // else loopback TCP
    bool tcp = false;
    std::string logFile;  // executed commands and printed lines; empty: standard error
    bool help = false;
};

// False with the reason on a bad command line.
bool parseProgramOptions(int argc, char **argv, ProgramOptions *options, std::string *why);

// Serves the register: prints where it listens on `out`, then carries out the
// control lines of `in` until "quit" or the end of input. Returns the exit code.
int runProgram(const ProgramOptions &options, std::FILE *in, std::FILE *out);

}  // namespace regnemu
