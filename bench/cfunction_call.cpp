// Prints the time per call of get_ResultCode through the library's C function
// and directly through the driver interface, each over 10^7 calls in several
// rounds, and their difference: the C layer's own cost.

#include "benchtable.h"
#include "iregn.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

const long long callCount = 10000000;
const int blockCount = 200;
const long long blockCalls = callCount / blockCount;

using ResultCodeFunction = int (*)(void *, int *);

template <class Call>
double nsPerCall(Call &&call)
{
    int code = 0;
    long long sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long long i = 0; i < blockCalls; ++i) {
        call(&code);
        sum += code;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (sum != 0)
        std::fprintf(stderr, "unexpected result code\n");
    return ns / double(blockCalls);
}

}  // namespace

int main()
{
    char folder[] = "/tmp/regn-cfunction-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    // The operation's own entry line would dwarf both paths: log nothing.
    ::setenv("ULVAR9_LOG_DIR", folder, 1);
    ::setenv("ULVAR9_LOG_LVL", "0", 1);

    void *library = dlopen(REGN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto create = reinterpret_cast<Nox::Regn::IRegn *(*)(int)>(dlsym(library, "CreateRegnInterface"));
    auto release = reinterpret_cast<void (*)(Nox::Regn::IRegn **)>(dlsym(library, "ReleaseRegnInterface"));
    auto viaC = reinterpret_cast<ResultCodeFunction>(dlsym(library, "get_ResultCode"));
    Nox::Regn::IRegn *regn = create ? create(15) : nullptr;
    if (!regn || !release || !viaC) {
        std::fprintf(stderr, "the library lacks its entry points\n");
        return 1;
    }
    // A configured object (the default model), whose get_ResultCode reads the
    // stored result like any other.
    regn->ApplySingleSettings();

    Samples direct("through the interface", "ns per call");
    Samples viaFunction("through the C function", "ns per call");
    Samples difference("C function minus interface", "ns per call");
    for (int block = 0; block < blockCount; ++block) {
        const double d = nsPerCall([&](int *code) { regn->get_ResultCode(code); });
        const double c = nsPerCall([&](int *code) { viaC(regn, code); });
        direct.add(d);
        viaFunction.add(c);
        difference.add(c - d);
    }
    BenchTable table;
    table.reference(direct);
    table.row(viaFunction, direct.name, direct.median());
    table.reference(difference);
    table.note("get_ResultCode, " + std::to_string(callCount) + " calls each way in " +
               std::to_string(blockCount) + " alternating blocks; goal: the difference under 5 ns per call");
    table.print();
    release(&regn);
    dlclose(library);
    std::filesystem::remove_all(folder);
    return 0;
}
