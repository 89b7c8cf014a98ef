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
    "  --fault FAULT            script a fault, e.g. nak:cmd=85,times=2 (repeatable)\n"
    "  --operator-password N    operator password (default 30)\n"
    "  --admin-password N       administrator access code (default 30)\n"
    "  --session-open           start with an open session\n"
    "  --receipt-open[=TYPE]    start inside an open receipt (0 sale, 1 buy, 2 and 3 returns)\n"
    "  --submode N              start in this submode (2: paper out while printing, 3: waiting to continue)\n"
    "  --cash KOPECKS           cash in the drawer at start\n"
    "runs until SIGTERM, SIGINT or SIGHUP; SIGUSR1 makes it silent, SIGUSR2 answers again\n";

// Base 0 lets the user write 0x1F or octal 010 (8) as well as decimal. *out is written on success
// alone, so callers keep their default after a failure.
bool number(const char *text, unsigned long long max, unsigned long long *out)
{
    char *end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 0);
    // The test for empty text is needed because strtoull reports no error there and leaves *end at
    // the terminator. A value such as -1 wraps to a huge number, which the limits used here
    // refuse.
    if (!*text || *end || errno || v > max)
        return false;
    *out = v;
    return true;
}

// Exit status 2 means a bad command line or an unwritable file; main() returns 1 when the emulator
// cannot start.
int fail(const std::string &why)
{
    std::fprintf(stderr, "vaviza_emulator: %s\n%s", why.c_str(), kUsage);
    return 2;
}

struct Options {
    vavizaemu::RegisterState initial;
    std::vector<vavizaemu::Fault> faults;
    bool pty = false;
    std::string address;  // empty with --pty
    uint16_t port = vavizaemu::kDefaultTcpPort;
    std::string record, stateFile;
    bool help = false;
};

// False with the reason on a bad command line.
bool parseOptions(int argc, char **argv, Options *o, std::string *why)
{
    using namespace vavizaemu;
    // Options act on *o as they are read, so a later one can overwrite what an earlier one set.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char *v = nullptr;
        // Moves i past the value, so the loop does not take it for an option. It must run before
        // number(v, ...), as v is null until then.
        const auto value = [&] {
            v = i + 1 < argc ? argv[++i] : nullptr;
            if (!v)
                *why = a + " needs a value";
            return v != nullptr;
        };
        unsigned long long n = 0;
        if (a == "--tcp") {
            if (!value())
                return false;
            o->address = v;
            const size_t colon = o->address.rfind(':');
            if (colon != std::string::npos) {
                if (!number(v + colon + 1, 65535, &n)) {
                    *why = std::string("bad port in ") + v;
                    return false;
                }
                o->port = uint16_t(n);
                o->address.resize(colon);
            }
        } else if (a == "--pty") {
            o->pty = true;
        } else if (a == "--record" || a == "--state") {
            if (!value())
                return false;
            (a == "--record" ? o->record : o->stateFile) = v;
        } else if (a == "--fault") {
            Fault f;
            if (!value() || !parseFault(v, &f, why))
                return false;
            o->faults.push_back(f);
        } else if (a == "--operator-password" || a == "--admin-password") {
            if (!value() || !number(v, 0xFFFFFFFFu, &n)) {
                *why = "bad " + a.substr(2);
                return false;
            }
            (a == "--operator-password" ? o->initial.operatorPassword : o->initial.adminPassword) = uint32_t(n);
        } else if (a == "--session-open") {
            o->initial.startSession();
        } else if (a.rfind("--receipt-open", 0) == 0) {
            // The option name is 14 characters long, so index 14 must be '=' and the number starts
            // at 15. The bare option leaves n at 0, a sale; --receipt-opened is refused here.
            if (a.size() > 14 && (a[14] != '=' || !number(a.c_str() + 15, ReturnBuy, &n))) {
                *why = "bad receipt type in " + a;
                return false;
            }
            o->initial.startReceipt(uint8_t(n));
        } else if (a == "--submode") {
            if (!value() || !number(v, 5, &n)) {
                *why = "bad submode";
                return false;
            }
            o->initial.submode = uint8_t(n);
        } else if (a == "--cash") {
            // The limit is 2^40 - 1, or 1099511627775 kopecks, which fits int64_t without loss.
            if (!value() || !number(v, (1ULL << 40) - 1, &n)) {
                *why = "bad cash sum";
                return false;
            }
            o->initial.cash = int64_t(n);
        } else if (a == "--help" || a == "-h") {
            o->help = true;
        } else {
            *why = "unknown option " + a;
            return false;
        }
    }
    // Both sides are equal when neither or both of the modes were given. An address left empty, as
    // from --tcp :7778, counts as no --tcp.
    if (!o->help && o->pty == !o->address.empty()) {
        *why = "give exactly one of --tcp and --pty";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace vavizaemu;
    Options o;
    std::string why;
    if (!parseOptions(argc, argv, &o, &why))
        return fail(why);
    if (o.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    // Signals are taken synchronously below, so block them before the thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Two sets: the loop at the end waits for any signal in this one, and leaves when it belongs
    // to stopSignals.
    sigset_t signals = stopSignals;
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGUSR2);
    // Threads created later inherit this mask. A signal that arrives before sigwait() stays
    // pending instead of killing the process by its default action.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // Files and faults are set up before the start, so the journal file gets the START entry and
    // the first bytes from a host already meet the faults.
    Emulator emu(o.initial);
    if (!o.record.empty() && !emu.setRecordFile(o.record))
        return fail("cannot write " + o.record);
    if (!o.stateFile.empty() && !emu.setStateFile(o.stateFile))
        return fail("cannot write " + o.stateFile);
    for (const Fault &f : o.faults)
        emu.addFault(f);
    // A failed start, such as a port in use, is no usage error, so the message comes without the
    // usage text.
    if (!(o.pty ? emu.startPty() : emu.startTcp(o.address, o.port))) {
        std::fprintf(stderr, "vaviza_emulator: %s\n", emu.error().c_str());
        return 1;
    }
    if (o.pty)
        std::printf("%s\n", emu.ptyPath().c_str());
    else
        std::printf("%s:%u\n", emu.address().c_str(), unsigned(emu.port()));
    // Into a pipe, stdout is block-buffered; without the flush a script waiting for the address or
    // path would see nothing until exit. With port 0 the printed port is the one the system
    // picked.
    std::fflush(stdout);

    // SIGUSR1 switches the register off (silent), SIGUSR2 back on.
    for (int sig = 0; sigwait(&signals, &sig) == 0 && !sigismember(&stopSignals, sig);)
        emu.setSilent(sig == SIGUSR1);
    // Reached on a stop signal or when sigwait() fails. stop() joins the emulator's thread before
    // the process returns.
    emu.stop();
    return 0;
}
