/*
 * Plays the register's end of protocol version 3 over a byte link. One serve() call sends the
 * delayed packets that are due, then a pushed packet if a standing task is armed, then reads one
 * packet and acts on its first data byte. onAdd() leaves the command's answer in tasks_ under its
 * task ID, where a later Req finds it through onReq(). Answers to Add and Req leave through
 * reply(), where injected faults take effect; delayed and pushed packets bypass it. mutex_ guards
 * the scripts, tasks and recorded traffic shared with the test.
 */
#include "v3emulator.h"

namespace regnemu {

namespace {
const uint8_t kStart = 0xFE, kEscape = 0xFD;
const uint8_t kAsyncId = V3::Pushed;
const int kByteMs = 500;
}

V3Emulator::V3Emulator(Link &link, Responder responder) : Emulator(link, std::move(responder))
{
    // Started from this constructor's body, when the members that serve() uses exist and virtual
    // calls reach this class's serve().
    start();
}

V3Emulator::~V3Emulator()
{
    // Has to come before the members are destroyed, because serve() still uses them until the loop
    // has ended.
    stop();
}

uint8_t V3Emulator::crc8(const Bytes &bytes)
{
    // Starts at 0xFF and shifts out from the top bit with polynomial 0x31. The single byte 0x00
    // gives 0xAC.
    uint8_t crc = 0xFF;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x80) ? uint8_t((crc << 1) ^ 0x31) : uint8_t(crc << 1);
    }
    return crc;
}

Bytes V3Emulator::packet(uint8_t id, const Bytes &data, bool badCrc)
{
    // The check covers ID and data as they are before escaping, and leaves the length out. The
    // check byte is escaped like the others, so a deliberately wrong one still leaves the framing
    // intact.
    Bytes body{id};
    body.insert(body.end(), data.begin(), data.end());
    uint8_t crc = crc8(body);
    body.push_back(badCrc ? uint8_t(crc ^ 0x01) : crc);
    // The length counts data bytes before escaping, low seven bits first: 200 bytes give 0x48,
    // 0x01. These two bytes are sent unescaped, and readPacket() reads them the same way.
    Bytes p{kStart, uint8_t(data.size() & 0x7F), uint8_t(data.size() >> 7)};
    for (uint8_t b : body) {
        if (b == kStart || b == kEscape) {
            p.push_back(kEscape);
            p.push_back(b == kStart ? 0xEE : 0xED);
        } else {
            p.push_back(b);
        }
    }
    return p;
}

V3Emulator::ReplyFn V3Emulator::status(Bytes head, bool withAnswer)
{
    // Captures by value, since the function outlives this call when it is kept in a script or in
    // tasks_.
    return [head, withAnswer](uint8_t, const Bytes &answer) {
        Bytes r = head;
        if (withAnswer)
            r.insert(r.end(), answer.begin(), answer.end());
        return r;
    };
}

void V3Emulator::script(const TaskScript &task)
{
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_.push_back(task);
}

std::vector<V3Emulator::Add> V3Emulator::adds() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return adds_;
}

std::vector<int> V3Emulator::acks() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return acks_;
}

std::vector<int> V3Emulator::reqs() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return reqs_;
}

std::vector<int> V3Emulator::asyncArms() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return asyncArms_;
}

int V3Emulator::aborts() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return aborts_;
}

int V3Emulator::badPackets() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return bad_;
}

int V3Emulator::asyncTask() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return asyncTask_;
}

bool V3Emulator::readRaw(uint8_t &b)
{
    if (!link_.readByte(b, kByteMs))
        return false;
    if (b != kEscape)
        return true;
    uint8_t e;
    if (!link_.readByte(e, kByteMs))
        return false;
    b = e == 0xEE ? kStart : kEscape;
    return true;
}

bool V3Emulator::readPacket(uint8_t &id, Bytes &data)
{
    uint8_t b;
    // The short wait brings serve() back to its delayed and pushed packets while the line is idle.
    // A byte other than 0xFE is consumed and dropped, so noise is skipped one byte per call.
    if (!link_.readByte(b, 20) || b != kStart)
        return false;
    uint8_t lo, hi;
    if (!link_.readByte(lo, kByteMs) || !link_.readByte(hi, kByteMs) || !readRaw(id))
        return false;
    size_t len = (size_t(hi) << 7) | (lo & 0x7F);
    Bytes body{id};
    // Runs len + 1 times: the data and then the check byte, which the length does not count.
    for (size_t i = 0; i <= len; ++i) {
        if (!readRaw(b))
            return false;
        body.push_back(b);
    }
    uint8_t crc = body.back();
    body.pop_back();
    if (crc8(body) != crc) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++bad_;
        return false;
    }
    data.assign(body.begin() + 1, body.end());
    return true;
}

void V3Emulator::reply(uint8_t id, const Bytes &data)
{
    // The first three faults end the call, so other faults injected along with them stay pending
    // for a later reply. The remaining ones can combine on one reply.
    if (takeFault(SilentReply))
        return;
    if (takeFault(DropConnection)) {
        link_.dropConnection();
        return;
    }
    if (takeFault(EmptyPacket)) {
        link_.write(packet(id, {}));
        return;
    }
    // The noise holds no 0xFE, so it cannot pass for the start of a packet.
    if (takeFault(Garbage))
        link_.write({0x00, 0x11, 0xFD, 0x7F});
    if (takeFault(OldId))
        link_.write(packet(uint8_t(id == 0 ? 220 : id - 1), data));
    Bytes p = packet(id, data, takeFault(BadCrc));
    // Offset 4 lies just behind the start byte, the two length bytes and a one-byte ID. Length and
    // check byte stay those of the undamaged packet.
    if (takeFault(BadEscape))
        p.insert(p.begin() + 4, {kEscape, 0x00});
    if (takeFault(StartInside))
        p.insert(p.begin() + 4, kStart);
    link_.write(p);
    if (takeFault(RepeatReply))
        link_.write(p);
}

void V3Emulator::onAdd(uint8_t id, const Bytes &data)
{
    if (data.size() < 3)
        return;
    // Arming the standing task is told by the packet ID. It takes no script, runs no command and
    // gets no reply; it just names the task that the next push will use.
    if (id == V3::AsyncArmA || id == V3::AsyncArmB) {
        std::lock_guard<std::mutex> lock(mutex_);
        asyncTask_ = data[2];
        asyncArms_.push_back(data[2]);
        return;
    }
    if (data.size() < 5)
        return;
    // Layout: Add code, options, task ID, password with the high byte first, command. Password
    // bytes 0x01 0x02 give 258.
    Add add{id, data[2], data[1], (data[3] << 8) | data[4], Bytes(data.begin() + 5, data.end())};
    TaskScript script;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        adds_.push_back(add);
        if (!scripts_.empty()) {
            script = scripts_.front();
            scripts_.pop_front();
        }
    }
    // Runs without mutex_ held, so a slow responder does not block the test's accessors.
    Bytes answer = script.execute ? execute(add.command) : Bytes{};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A scripted Req answer makes the task known even when it never ran.
        if (script.execute || script.reqReply)
            tasks_[add.taskId] = Task{answer, script.reqReply};
        else
            tasks_.erase(add.taskId);
        // A delay of 0 sends the packet in the next serve() round, after this Add's own reply.
        if (script.asyncAfterMs >= 0) {
            Bytes async{script.asyncStatus,
                        uint8_t(script.asyncTask >= 0 ? script.asyncTask : add.taskId)};
            async.insert(async.end(), answer.begin(), answer.end());
            delayed_.push_back({std::chrono::steady_clock::now() +
                                    std::chrono::milliseconds(script.asyncAfterMs),
                                kAsyncId, async});
        }
    }
    // By default, bit 0 of the options decides: set, the reply is Result plus the answer; clear,
    // it is Pending alone and the host has to ask with Req.
    ReplyFn fn = script.addReply;
    if (!fn)
        fn = status({uint8_t((add.options & 1) ? V3::Result : V3::Pending)}, add.options & 1);
    reply(id, fn(add.taskId, answer));
}

void V3Emulator::onReq(uint8_t id, uint8_t taskId)
{
    Bytes r;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reqs_.push_back(taskId);
        // The standing task answers only with pushed data.
        if (taskId == V3::AsyncArmA || taskId == V3::AsyncArmB)
            return;
        // reqReply is called with mutex_ held, so it must not call accessors such as adds(), which
        // lock it again. addReply is called unlocked.
        auto it = tasks_.find(taskId);
        if (it == tasks_.end())
            r = {V3::NoSuchTask};
        else if (it->second.reqReply)
            r = it->second.reqReply(taskId, it->second.answer);
        else
            r = status({V3::Result}, true)(taskId, it->second.answer);
    }
    reply(id, r);
}

void V3Emulator::serve()
{
    std::vector<Delayed> due;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto now = std::chrono::steady_clock::now();
        for (auto it = delayed_.begin(); it != delayed_.end();) {
            if (it->due <= now) {
                due.push_back(*it);
                it = delayed_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto &d : due)
        link_.write(packet(d.id, d.data));

    int armed = asyncTask();
    Bytes pushed;
    if (armed >= 0 && takePush(pushed)) {
        Bytes data{V3::AsyncResult, uint8_t(armed)};
        data.insert(data.end(), pushed.begin(), pushed.end());
        {
            // The driver re-arms with the other task ID once it took the data.
            std::lock_guard<std::mutex> lock(mutex_);
            // Disarmed before the packet goes out, so a quick re-arm is not overwritten. Further
            // pushes wait until then.
            asyncTask_ = -1;
        }
        link_.write(packet(kAsyncId, data));
    }

    uint8_t id;
    Bytes data;
    if (!readPacket(id, data) || data.empty())
        return;
    switch (data[0]) {
    case V3::Add:
        onAdd(id, data);
        break;
    case V3::Ack:
        if (data.size() >= 2) {
            std::lock_guard<std::mutex> lock(mutex_);
            acks_.push_back(data[1]);
        }
        break;
    case V3::Req:
        if (data.size() >= 2)
            onReq(id, data[1]);
        break;
    case V3::Abort: {
        std::lock_guard<std::mutex> lock(mutex_);
        ++aborts_;
        break;
    }
    default:
        break;
    }
}

}
