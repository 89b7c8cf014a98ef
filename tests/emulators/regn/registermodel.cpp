/*
 * Holds the register's state behind one mutex and turns each command into a reply. The responder
 * locks the mutex for a whole command, lets answer() pick a busy reply, a queued failure or the
 * group's handler, then records the outcome. Handlers therefore run with the lock held and must
 * reach the data through state(), while tests use the public setters and getters, which lock for
 * themselves. The mutex is not recursive, so calling one of those from a handler would deadlock.
 * The BCD and rounding helpers take no lock and touch no state.
 */
#include "registermodel.h"

#include <ctime>

namespace regnemu {

// Each byte adds two digits, so 0x12 0x34 gives 1234. Reading stops at the end of the data, and a
// field cut short gives the value of the bytes present.
long long fromBcd(const Bytes &bytes, size_t pos, size_t count)
{
    long long value = 0;
    for (size_t i = pos; i < pos + count && i < bytes.size(); ++i)
        value = value * 100 + (bytes[i] >> 4) * 10 + (bytes[i] & 0x0F);
    return value;
}

long long positionSum(long long price, long long quantity)
{
    enum { QuantityScale = 1000 };
    // Ten digits of price by ten of quantity: wider than 64 bits.
    __extension__ using Wide = __int128;
    const Wide thousandths = Wide(price) * quantity;
    // Half the scale is added with the sign of the product because division truncates towards
    // zero: price 1 by quantity 500 gives 1000 / 1000 = 1, and price -1 gives -1.
    return (long long)((thousandths + (thousandths < 0 ? -QuantityScale / 2 : QuantityScale / 2)) / QuantityScale);
}

// Fills from the last byte back, two digits at a time, so 1234 in five bytes is 00 00 00 12 34.
// Digits that do not fit in count bytes are dropped from the top.
Bytes toBcd(long long value, size_t count)
{
    Bytes out(count);
    for (size_t i = count; i-- > 0;) {
        out[i] = uint8_t((value % 10) | ((value / 10 % 10) << 4));
        value /= 100;
    }
    return out;
}

// Following the host overwrites the stored clock, so a time set earlier is lost. It writes to the
// state and takes no lock, so the caller has to hold it.
RegisterClock clockNow(RegisterModel::State &s)
{
    if (s.hostClock) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // tm_year counts from 1900 and tm_mon from 0: 125 becomes 25, and January becomes 1.
        s.clock = {local.tm_year % 100, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    }
    return s.clock;
}

RegisterModel::RegisterModel()
{
    addCommandGroups(*this);
}

// Replaces any handler the code already had, so the last registration wins.
void RegisterModel::on(uint8_t command, Handler handler)
{
    // Tests swap handlers while the emulator serves.
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_[command] = std::move(handler);
}

// Returns a copy, which stays usable after on() puts a wrapper in its place.
RegisterModel::Handler RegisterModel::handler(uint8_t command) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = handlers_.find(command);
    return found == handlers_.end() ? Handler() : found->second;
}

// The returned function keeps a plain pointer to the model, so the model must outlive it.
Responder RegisterModel::responder()
{
    return [this](const Bytes &command) {
        std::lock_guard<std::mutex> lock(mutex_);
        Reply reply = answer(command);
        // Reads of the state leave the last command's record alone.
        if (!command.empty() && command[0] != Cmd::ReadRegister && command[0] != Cmd::ShortStatus &&
            reply.bytes.size() >= 2) {
            state_.lastCommand = command[0];
            state_.lastAnswerCode = reply.bytes[0];
            state_.lastError = reply.bytes[1];
        }
        return reply;
    };
}

// The order of the checks decides which fault a test sees first. After busy(2) and one failNext
// for a code, two commands with that code answer Busy, the third gives the queued error and the
// fourth reaches the handler.
Reply RegisterModel::answer(const Bytes &command)
{
    if (command.empty())
        return Reply::error(0x01);
    const uint8_t code = command[0];
    // A short status neither gets the busy answer nor uses one up, so a host can poll while the
    // count stands.
    if (busy_ > 0 && code != Cmd::ShortStatus) {
        --busy_;
        return Reply::error(Busy);
    }
    // A used-up queue stays in the map, hence the test for empty as well as for presence.
    auto failure = failures_.find(code);
    if (failure != failures_.end() && !failure->second.empty()) {
        const int error = failure->second.front();
        failure->second.pop_front();
        return Reply::error(error);
    }
    auto handler = handlers_.find(code);
    // A code without a handler succeeds; refusing one takes a handler that does so.
    if (handler == handlers_.end())
        return Reply::ok();
    return handler->second(*this, command);
}

// Each call uses up one held byte, then falls back to the mode in the low four bits and the
// submode above: mode 3 with submode 2 gives 0x23. It takes no lock, since handlers call it with
// the lock held.
int RegisterModel::modeByte()
{
    if (!state_.heldModeBytes.empty()) {
        const int held = state_.heldModeBytes.front();
        state_.heldModeBytes.pop_front();
        return held;
    }
    return state_.mode | (state_.submode << 4);
}

// Errors queue up per command code, so repeated calls add to those still waiting.
void RegisterModel::failNext(uint8_t command, int deviceError, int times)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < times; ++i)
        failures_[command].push_back(deviceError);
}

// Sets the count instead of adding to it, so busy(0) ends the busy answers.
void RegisterModel::busy(int times)
{
    std::lock_guard<std::mutex> lock(mutex_);
    busy_ = times;
}

void RegisterModel::holdModeByte(int modeByte, int polls)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < polls; ++i)
        state_.heldModeBytes.push_back(modeByte);
}

void RegisterModel::setRegister(int number, const Bytes &data)
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_.registers[number] = data;
}

int RegisterModel::mode() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.mode;
}

void RegisterModel::setMode(int mode)
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_.mode = mode;
}

int RegisterModel::password() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.password;
}

void RegisterModel::setPassword(int password)
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_.password = password;
}

int RegisterModel::printerFlags() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.printerFlags;
}

void RegisterModel::setPrinterFlags(int flags)
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_.printerFlags = flags;
}

int RegisterModel::chequeState() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.chequeState;
}

// Changes the state alone; the items, total and paid sum stay as they were.
void RegisterModel::setChequeState(int chequeState)
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_.chequeState = chequeState;
}

void RegisterModel::setLineWidths(int receiptChars, int journalChars, int slipChars)
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_.receiptChars = receiptChars;
    state_.journalChars = journalChars;
    state_.slipChars = slipChars;
}

void RegisterModel::setCashSumm(long long summ)
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_.cashSumm = summ;
}

void RegisterModel::setField(int table, int row, int field, const Bytes &bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_.fields[std::make_tuple(table, row, field)] = bytes;
}

// An unset field and one stored empty both come back as empty bytes.
Bytes RegisterModel::field(int table, int row, int field) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = state_.fields.find(std::make_tuple(table, row, field));
    return found == state_.fields.end() ? Bytes{} : found->second;
}

// Replaces whatever answers the stream still had waiting.
void RegisterModel::setStream(int stream, const std::vector<Bytes> &answers)
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_.streams[stream] = std::deque<Bytes>(answers.begin(), answers.end());
}

void RegisterModel::setFirmware(const Bytes &firmware)
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_.firmware = firmware;
}

void RegisterModel::clearHeldModeBytes()
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_.heldModeBytes.clear();
}

// f must work through the State it is given, as the model's locking methods would deadlock here.
void RegisterModel::withState(const std::function<void(State &)> &f)
{
    std::lock_guard<std::mutex> lock(mutex_);
    f(state_);
}

// The copy is made under the lock, so a test can read it while commands go on printing.
std::vector<std::string> RegisterModel::printed() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.printed;
}

std::vector<ClosedReceipt> RegisterModel::closedReceipts() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.closedReceipts;
}

}  // namespace regnemu
