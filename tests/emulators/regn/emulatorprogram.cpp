/*
 * Runs the register emulator as a program steered by text lines. The options choose a link, a
 * protocol version and a register model; runProgram then stacks the responders, model inside log
 * inside fault plan, and gives them to the emulator on that link. It prints where it listens and
 * answers control lines until quit or the end of input. The control lines act on the emulator or
 * the fault plan, while the log records what the model executed.
 */
#include "emulatorprogram.h"

#include "emulink.h"
#include "faults.h"
#include "registermodel.h"
#include "registermodels.h"
#include "v2emulator.h"
#include "v3emulator.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace regnemu {

const char kProgramUsage[] =
    "usage: regn_emulator (--tcp | --pty) [--protocol 2|3] [--model N] [--log FILE]\n"
    "  --tcp          listen on 127.0.0.1, a free port; prints ADDRESS:PORT\n"
    "  --pty          open a pseudo-terminal; prints its slave path\n"
    "  --protocol N   link protocol version 2 (default) or 3\n"
    "  --model N      the register's model: 27 (default, no fiscal storage) or 61 (fiscal storage)\n"
    "  --log FILE     where executed commands and printed lines go (default standard error)\n"
    "control lines on standard input, each answered by one line \"ok ...\" or \"error ...\":\n"
    "  scanner HEX    the scanner sends these bytes: before the next answer (version 2),\n"
    "                 through the standing task (version 3)\n"
    "  push HEX       the register sends these bytes by itself\n"
    "  drop           drop the connection now (TCP)\n"
    "  drop-next      drop the connection instead of the next answer\n"
    "  refuse HEX N   answer the next command beginning with byte HEX with the register's error N\n"
    "  quit           stop (so does the end of input)\n";

namespace {

// Upper-case pairs with a blank between them, such as 0A FF.
std::string hex(const Bytes &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

// Hexadecimal bytes, blanks between them allowed; false on anything else.
bool parseHex(const std::string &text, Bytes *bytes)
{
    std::string digits;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        digits += c;
    }
    // Two digits make a byte, so an odd count is refused, and so is a text without digits.
    if (digits.empty() || digits.size() % 2)
        return false;
    // Appends to the caller's bytes without clearing them. All checks come before this, so a
    // refused text leaves them untouched.
    for (size_t i = 0; i < digits.size(); i += 2)
        bytes->push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return true;
}

// One line per executed command, per printed line and per closed receipt,
// written as it happens.
class RegisterLog
{
public:
    // The file stays the caller's: it is not closed here and must outlive the log.
    explicit RegisterLog(std::FILE *file) : file_(file) {}
    Responder around(RegisterModel &model)
    {
        // The returned responder keeps this log and the model by reference, so both must live as
        // long as anything that may call it.
        Responder inner = model.responder();
        return [this, inner, &model](const Bytes &command) {
            const Reply reply = inner(command);
            const std::vector<std::string> printed = model.printed();
            // Guards the two counts and keeps the lines of one command together in the file.
            std::lock_guard<std::mutex> lock(mutex_);
            std::fprintf(file_, "CMD %s -> %s\n", hex(command).c_str(), hex(reply.bytes).c_str());
            // The model hands back all lines printed so far, and the count tells which are already
            // written: with 3 written and 5 printed, only the last two go out.
            for (size_t i = printedCount_; i < printed.size(); ++i)
                std::fprintf(file_, "PRINT %s\n", printed[i].c_str());
            printedCount_ = printed.size();
            const std::vector<ClosedReceipt> closed = model.closedReceipts();
            for (size_t i = closedCount_; i < closed.size(); ++i) {
                std::string items;
                for (const long long item : closed[i].items)
                    items += (items.empty() ? "" : ",") + std::to_string(item);
                const ClosedReceipt &r = closed[i];
                std::fprintf(file_, "RECEIPT items=%s total=%lld paid=%lld change=%lld", items.c_str(), r.total,
                             r.paid, r.change);
                // Only a receipt with a fiscal document number has these fields to show; the year
                // is kept as two digits.
                if (r.fiscalDocument != 0)
                    std::fprintf(file_, " fd=%u fs=%llu at=20%02d-%02d-%02dT%02d:%02d", unsigned(r.fiscalDocument),
                                 r.fiscalSign, r.at.year, r.at.month, r.at.day, r.at.hour, r.at.minute);
                std::fprintf(file_, "\n");
            }
            closedCount_ = closed.size();
            std::fflush(file_);
            return reply;
        };
    }

private:
    std::FILE *file_;
    std::mutex mutex_;
    // How much of the model's printed lines and closed receipts is already in the log.
    size_t printedCount_ = 0;
    size_t closedCount_ = 0;
};

}  // namespace

// Fills the options from left to right, so a repeated option takes its last value. On failure it
// returns false with the reason in why, and the options may be partly filled.
bool parseProgramOptions(int argc, char **argv, ProgramOptions *o, std::string *why)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but comes last matches no branch above the final else,
        // which reports the missing value.
        const bool hasValue = i + 1 < argc;
        if (a == "--tcp") {
            o->tcp = true;
        } else if (a == "--pty") {
            o->pty = true;
        } else if (a == "--protocol" && hasValue) {
            const std::string v = argv[++i];
            if (v != "2" && v != "3") {
                *why = "protocol is 2 or 3, not " + v;
                return false;
            }
            o->protocol = v[0] - '0';
        } else if (a == "--model" && hasValue) {
            const std::string v = argv[++i];
            char *end = nullptr;
            const long number = std::strtol(v.c_str(), &end, 10);
            // The whole text must be a number, so 27x is refused because end stops at the x. The
            // empty text needs its own check, as end then points at the closing zero. The range is
            // checked before the cast to int.
            if (v.empty() || *end || number < 0 || number > 255 || !servedModel(int(number))) {
                *why = "model is one of " + servedModelNumbers() + ", not " + v;
                return false;
            }
            o->model = int(number);
        } else if (a == "--log" && hasValue) {
            o->logFile = argv[++i];
        } else if (a == "--help" || a == "-h") {
            o->help = true;
        } else {
            *why = hasValue || (a != "--protocol" && a != "--model" && a != "--log") ? "unknown option " + a
                                                                                        : a + " needs a value";
            return false;
        }
    }
    // Equal flags mean that neither or both were given. Asking for help needs no link.
    if (!o->help && o->tcp == o->pty) {
        *why = "give exactly one of --tcp and --pty";
        return false;
    }
    return true;
}

// Returns 0 after a normal stop, 1 when the log file or the link cannot be opened and 2 for a
// model that is not served.
int runProgram(const ProgramOptions &o, std::FILE *in, std::FILE *out)
{
    const ServedModel *served = servedModel(o.model);
    if (!served) {
        std::fprintf(stderr, "regn_emulator: model is one of %s\n", servedModelNumbers().c_str());
        return 2;
    }
    std::FILE *logFile = stderr;
    // Opened for appending, so earlier runs stay in the file. Without a name the log goes to
    // standard error.
    if (!o.logFile.empty() && !(logFile = std::fopen(o.logFile.c_str(), "a"))) {
        std::fprintf(stderr, "regn_emulator: cannot write %s: %s\n", o.logFile.c_str(), std::strerror(errno));
        return 1;
    }
    std::unique_ptr<Link> link;
    std::string where;
    try {
        if (o.pty) {
            // The plain pointer is kept only to ask for the path; link owns the object from the
            // next line on.
            auto *pty = new PtyLink;
            link.reset(pty);
            where = pty->slavePath();
        } else {
            auto *tcp = new TcpLink;
            link.reset(tcp);
            where = "127.0.0.1:" + std::to_string(tcp->port());
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "regn_emulator: %s\n", e.what());
        return 1;
    }
    // The order of these objects matters: each later one refers to those before it, and they are
    // destroyed in reverse.
    RegisterModel model;
    serveModel(model, *served);
    RegisterLog log(logFile);
    FaultPlan faults(log.around(model));
    std::unique_ptr<Emulator> emulator;
    if (o.protocol == 2)
        emulator.reset(new V2Emulator(*link, faults.responder()));
    else
        emulator.reset(new V3Emulator(*link, faults.responder()));
    // Printed only once the emulator exists, so whoever reads the line can connect at once. The
    // flush is needed because output to a pipe is buffered.
    std::fprintf(out, "%s\n", where.c_str());
    std::fflush(out);

    char line[4096];
    while (std::fgets(line, sizeof line, in)) {
        std::string text(line);
        // Removes the newline as well as trailing blanks.
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
            text.pop_back();
        // Splits at the first blank: refuse 1A 5 gives the verb refuse and the rest 1A 5. Without
        // a blank the whole text is the verb and the rest is empty.
        const std::string verb = text.substr(0, text.find(' '));
        const std::string rest = text.size() > verb.size() ? text.substr(verb.size() + 1) : std::string();
        Bytes bytes;
        if (verb == "quit") {
            std::fprintf(out, "ok quit\n");
            break;
        } else if ((verb == "scanner" || verb == "push") && parseHex(rest, &bytes)) {
            // Scanner bytes go out behind a leading 0xFE, in either protocol version; pushed bytes
            // go out as given.
            if (verb == "scanner")
                bytes.insert(bytes.begin(), 0xFE);
            if (verb == "scanner" && o.protocol == 2)
                emulator->sendBeforeNextAnswer(bytes);
            else
                emulator->push(bytes);
            std::fprintf(out, "ok %s\n", verb.c_str());
        } else if (verb == "drop" && !o.pty) {
            emulator->dropConnectionWhenIdle();
            std::fprintf(out, "ok drop\n");
        } else if (verb == "drop-next" && !o.pty) {
            // The cast matches because the same protocol number chose the class above.
            if (o.protocol == 2)
                static_cast<V2Emulator &>(*emulator).inject(V2Emulator::DropConnection);
            else
                static_cast<V3Emulator &>(*emulator).inject(V3Emulator::DropConnection);
            std::fprintf(out, "ok drop-next\n");
        } else if (verb == "refuse") {
            unsigned command = 0;
            long code = 0;
            char extra = 0;
            // The third conversion catches anything after the two numbers: refuse 1A 5 x converts
            // three items and is refused. The command must fit one byte, and the error code must
            // be 1 to 65535.
            if (std::sscanf(rest.c_str(), "%x %ld %c", &command, &code, &extra) == 2 && command <= 0xFF && code > 0 &&
                code <= 0xFFFF) {
                faults.add(int(command), FaultPlan::ErrorCode, int(code));
                std::fprintf(out, "ok refuse\n");
            } else {
                std::fprintf(out, "error cannot do \"%s\"\n", text.c_str());
            }
        } else if (text.empty()) {
            // A blank line gets no answer, so a caller should not wait for one.
            continue;
        } else {
            std::fprintf(out, "error cannot do \"%s\"\n", text.c_str());
        }
        std::fflush(out);
    }
    std::fflush(out);
    // The emulator goes first, because its responder may still write to the log file closed below.
    emulator.reset();
    if (logFile != stderr)
        std::fclose(logFile);
    return 0;
}

}  // namespace regnemu
