// The register emulator as a program, for shell-driven tests and by hand.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>
#include <vector>

#include "vavizaemulator.h"

namespace {

const char kUsage[] =
    "usage: vaviza_emulator (--tcp ADDRESS[:PORT] | --pty) [options]\n"
    "  --tcp ADDRESS[:PORT]     listen on a loopback address (port 7778 by default, 0 picks one)\n"
    "  --pty                    open a pseudo-terminal and print its slave path\n"
    "  --record FILE            write the journal to FILE as it happens\n"
    "  --state FILE             rewrite FILE with the register state after every command\n"
    "  --fault SPEC             script a fault, e.g. nak:cmd=85,times=2 (repeatable)\n"
    "  --operator-password N    operator password (default 30)\n"
    "  --admin-password N       administrator access code (default 30)\n"
    "  --session-open           start with an open session\n"
    "  --receipt-open[=TYPE]    start inside an open receipt (0 sale, 1 buy, 2 and 3 returns)\n"
    "  --submode N              start in this submode (2: paper out while printing, 3: waiting to continue)\n"
    "  --cash KOPECKS           cash in the drawer at start\n"
    "runs until SIGTERM, SIGINT or SIGHUP; SIGUSR1 makes it silent, SIGUSR2 answers again\n";

bool number(const char *text, unsigned long long max, unsigned long long *out)
{
    char *end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 0);
    if (!*text || *end || errno || v > max)
        return false;
    *out = v;
    return true;
}

int fail(const std::string &why)
{
    std::fprintf(stderr, "vaviza_emulator: %s\n%s", why.c_str(), kUsage);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace vavizaemu;
    RegisterState initial;
    std::vector<Fault> faults;
    std::string tcp, record, stateFile;
    bool pty = false;

    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&](const char *name) -> const char * {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vaviza_emulator: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        unsigned long long n = 0;
        if (a == "--tcp") {
            tcp = value("--tcp");
        } else if (a == "--pty") {
            pty = true;
        } else if (a == "--record") {
            record = value("--record");
        } else if (a == "--state") {
            stateFile = value("--state");
        } else if (a == "--fault") {
            Fault f;
            std::string why;
            if (!parseFault(value("--fault"), &f, &why))
                return fail(why);
            faults.push_back(f);
        } else if (a == "--operator-password") {
            if (!number(value(a.c_str()), 0xFFFFFFFFu, &n))
                return fail("bad operator password");
            initial.operatorPassword = uint32_t(n);
        } else if (a == "--admin-password") {
            if (!number(value(a.c_str()), 0xFFFFFFFFu, &n))
                return fail("bad administrator access code");
            initial.adminPassword = uint32_t(n);
        } else if (a == "--session-open") {
            initial.startSession();
        } else if (a.rfind("--receipt-open", 0) == 0) {
            n = 0;
            if (a.size() > 14 && (a[14] != '=' || !number(a.c_str() + 15, ReturnBuy, &n)))
                return fail("bad receipt type");
            initial.startReceipt(uint8_t(n));
        } else if (a == "--submode") {
            if (!number(value(a.c_str()), 5, &n))
                return fail("bad submode");
            initial.submode = uint8_t(n);
        } else if (a == "--cash") {
            if (!number(value(a.c_str()), (1ULL << 40) - 1, &n))
                return fail("bad cash sum");
            initial.cash = int64_t(n);
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            return fail("unknown option " + a);
        }
    }
    if (pty == !tcp.empty())
        return fail("give exactly one of --tcp and --pty");

    // Signals are taken synchronously below, so block them before the thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    sigset_t signals = stopSignals;
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Emulator emu(initial);
    if (!record.empty() && !emu.setRecordFile(record))
        return fail("cannot write " + record);
    if (!stateFile.empty() && !emu.setStateFile(stateFile))
        return fail("cannot write " + stateFile);
    for (const Fault &f : faults)
        emu.addFault(f);

    bool started = false;
    if (pty) {
        started = emu.startPty();
        if (started)
            std::printf("%s\n", emu.ptyPath().c_str());
    } else {
        std::string address = tcp;
        unsigned long long port = kDefaultTcpPort;
        const size_t colon = tcp.rfind(':');
        if (colon != std::string::npos) {
            address = tcp.substr(0, colon);
            if (!number(tcp.c_str() + colon + 1, 65535, &port))
                return fail("bad port in " + tcp);
        }
        started = emu.startTcp(address, uint16_t(port));
        if (started)
            std::printf("%s:%u\n", emu.address().c_str(), unsigned(emu.port()));
    }
    if (!started) {
        std::fprintf(stderr, "vaviza_emulator: %s\n", emu.error().c_str());
        return 1;
    }
    std::fflush(stdout);

    // SIGUSR1 switches the register off (silent), SIGUSR2 back on.
    for (int sig = 0; sigwait(&signals, &sig) == 0 && !sigismember(&stopSignals, sig);)
        emu.setSilent(sig == SIGUSR1);
    emu.stop();
    return 0;
}
