// A payment terminal on 127.0.0.1 for trying the driver by hand: prints each
// request, card data masked, and answers every request with one outcome.
#include "payterm.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unistd.h>

namespace {

// A signal handler may portably write only such a variable. The loop in main() looks at it between
// prints and does the actual shutdown outside the handler.
volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

}  // namespace

int main(int argc, char **argv)
{
    const std::map<std::string, payterm::Outcome> outcomes = {
        {"approve", payterm::Outcome::Approve}, {"decline", payterm::Outcome::Decline},
        {"cancel", payterm::Outcome::Cancel},   {"busy", payterm::Outcome::Busy},
        {"silence", payterm::Outcome::Silence}, {"garbage", payterm::Outcome::Garbage},
        {"badcheck", payterm::Outcome::BadCheck}, {"drop", payterm::Outcome::DropAfterRequest},
        {"oversize", payterm::Outcome::Oversize},
    };
    // Port 0 lets the system pick a free port, and the real number is printed after the start.
    int port = 0;
    payterm::Outcome outcome = payterm::Outcome::Approve;
    // Arguments are taken in pairs of option and value. An unknown option and an unknown outcome
    // word both end in the usage text and exit code 2.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0) {
            port = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--outcome") == 0 && outcomes.count(argv[i + 1])) {
            outcome = outcomes.at(argv[i + 1]);
        } else {
            std::fprintf(stderr, "usage: payterm [--port N] [--outcome approve|decline|cancel|busy|silence|"
                                 "garbage|badcheck|drop|oversize]\n");
            return 2;
        }
    }
    payterm::Terminal terminal;
    // The outcome applies to each of these requests. PING is not among them, because the terminal
    // answers it without looking at outcomes.
    for (const char *name : {"AUTH", "CONFIRM", "SERVICE", "REPORT-BEGIN", "REPORT-ITEM", "REPORT-END", "REPORT-RESET"})
        terminal.setOutcome(name, outcome);
    if (!terminal.start(port)) {
        std::fprintf(stderr, "payterm: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("payterm: listening on 127.0.0.1:%d\n", terminal.port());
    // Without the flush, the line could stay in the buffer when the output is a pipe, and a
    // waiting script would not learn the port.
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    size_t printed = 0;
    while (!stopRequested) {
        // The transcript is the whole text each time and only grows at its end, so printing from
        // the old length gives just the new requests: with 40 characters printed and 65 present,
        // the last 25 go out.
        const std::string text = terminal.transcript();
        if (text.size() > printed) {
            std::fputs(text.c_str() + printed, stdout);
            std::fflush(stdout);
            printed = text.size();
        }
        ::usleep(100000);
    }
    terminal.stop();
    return 0;
}
