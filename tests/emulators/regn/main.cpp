// The register emulator as a program, for other processes' tests and by hand.
#include "emulatorprogram.h"

int main(int argc, char **argv)
{
    regnemu::ProgramOptions options;
    std::string why;
    if (!regnemu::parseProgramOptions(argc, argv, &options, &why)) {
        std::fprintf(stderr, "regn_emulator: %s\n%s", why.c_str(), regnemu::kProgramUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(regnemu::kProgramUsage, stdout);
        return 0;
    }
    return regnemu::runProgram(options, stdin, stdout);
}
