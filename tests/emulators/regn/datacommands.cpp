// Settings fields, device data handed out piece by piece and the protection
// module's answers. Fixed answers are kept as streams by command code.
#include "registermodel.h"

namespace regnemu {

namespace {

enum { FirmwareBlock = 256 };
enum : uint8_t { KpkStart = 0x21, KpkNext = 0x05, KpkFound = 0x0B };

Reply noMoreItems()
{
    return Reply::error(RegisterModel::NoMoreItems);
}

// The next answer of a stream, consumed.
Reply next(RegisterModel &m, int stream)
{
    // A reference, so that the answer is taken off the model's own queue and the next call gets
    // the one after it.
    std::deque<Bytes> &answers = m.state().streams[stream];
    if (answers.empty())
        return noMoreItems();
    Reply r = Reply::ok(answers.front());
    answers.pop_front();
    return r;
}

// A fixed answer by command code; without one the register does not know the command.
Reply fixed(RegisterModel &m, const Bytes &c)
{
    // The answer stays in the queue, so the same command gets it again each time, unlike in
    // next().
    const std::deque<Bytes> &answers = m.state().streams[c[0]];
    if (answers.empty())
        return Reply::error(RegisterModel::UnknownCommand);
    return Reply::ok(answers.front());
}

// Device metrics answer with the error byte first, no answer code.
Reply metrics(RegisterModel &m, const Bytes &c)
{
    Reply r = fixed(m, c);
    // A successful reply starts with the command's code and a zero error byte; dropping the first
    // byte leaves the error byte in front. Error replies stay as they are.
    if (r.bytes.size() >= 2 && r.bytes[1] == 0)
        r.bytes.erase(r.bytes.begin());
    return r;
}

// The key is byte 1, bytes 2 and 3 as one number with the high byte first, and byte 4: 01 00 02 05
// after the command byte gives (1, 2, 5). Callers check the size first.
std::tuple<int, int, int> fieldKey(const Bytes &c)
{
    return std::make_tuple(int(c[1]), c[2] << 8 | c[3], int(c[4]));
}

Reply readField(RegisterModel &m, const Bytes &c)
{
    if (c.size() != 5)
        return Reply::error(RegisterModel::BadFormat);
    auto found = m.state().fields.find(fieldKey(c));
    if (found == m.state().fields.end())
        return Reply::error(RegisterModel::BadFormat);
    return Reply::ok(found->second);
}

Reply writeField(RegisterModel &m, const Bytes &c)
{
    if (c.size() < 6)
        return Reply::error(RegisterModel::BadFormat);
    auto found = m.state().fields.find(fieldKey(c));
    const Bytes value(c.begin() + 5, c.end());
    // A write can neither create a field nor change its length; it must bring exactly as many
    // bytes as the field already holds.
    if (found == m.state().fields.end() || found->second.size() != value.size())
        return Reply::error(RegisterModel::BadFormat);
    found->second = value;
    return Reply::ok();
}

// Asking for the size also puts the reading back to the first block, so a second pass over the
// firmware starts here. The size goes high byte first, in three bytes for UnitFirmwareSize and two
// otherwise.
Reply firmwareSize(RegisterModel &m, const Bytes &c)
{
    const size_t size = m.state().firmware.size();
    m.state().firmwareRead = 0;
    if (c[0] == Cmd::UnitFirmwareSize)
        return Reply::ok({uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)});
    return Reply::ok({uint8_t(size >> 8), uint8_t(size)});
}

// Whole blocks, the last one padded as the register's memory reads.
Reply firmwareData(RegisterModel &m, const Bytes &)
{
    RegisterModel::State &s = m.state();
    if (s.firmwareRead >= s.firmware.size())
        return noMoreItems();
    // Firmware of 600 bytes is read as three blocks, the last with 88 bytes of data and 168 of
    // 0xFF; the fourth read answers NoMoreItems.
    Bytes block(FirmwareBlock, 0xFF);
    for (size_t i = 0; i < FirmwareBlock && s.firmwareRead + i < s.firmware.size(); ++i)
        block[i] = s.firmware[s.firmwareRead + i];
    s.firmwareRead += FirmwareBlock;
    return Reply::ok(block);
}

Reply journalLine(RegisterModel &m, const Bytes &c)
{
    if (c.size() != 4)
        return Reply::error(RegisterModel::BadFormat);
    // The second byte chooses the stream: 2 and 3 take the document lines, other values the
    // journal lines.
    const bool document = c[1] == 2 || c[1] == 3;
    return next(m, document ? RegisterModel::DocumentLines : RegisterModel::JournalLines);
}

Reply documentRecords(RegisterModel &m, const Bytes &c)
{
    if (c.size() < 2)
        return Reply::error(RegisterModel::BadFormat);
    // The second byte is a subcommand. Only 0x01 has a fixed length and leaves the streams alone:
    // it answers two zero bytes and the document type, low byte first. The others each use up one
    // queued answer.
    switch (c[1]) {
    case 0x00:
        return next(m, RegisterModel::JournalRange);
    case 0x01:
        if (c.size() != 8)
            return Reply::error(RegisterModel::BadFormat);
        return Reply::ok({0x00, 0x00, uint8_t(m.state().documentType), uint8_t(m.state().documentType >> 8)});
    default:
        return next(m, RegisterModel::DocumentRecords);
    }
}

// Requests other than KpkNext are just acknowledged. KpkNext first answers as still searching,
// once for each of the kpkSearchReads left, and then with the number: with 2 left, the third call
// finds it.
Reply kpk(RegisterModel &m, const Bytes &c)
{
    RegisterModel::State &s = m.state();
    if (c.size() < 2 || c[1] != KpkNext)
        return Reply::ok();
    if (s.kpkSearchReads > 0) {
        --s.kpkSearchReads;
        return Reply::ok({0x00, 0x01});
    }
    Bytes d{0x00, KpkFound, 0, 0, 0, 0};
    const Bytes number = toBcd(s.kpk, 3);
    d.insert(d.end(), number.begin(), number.end());
    return Reply::ok(d);
}

}  // namespace

void addDataCommands(RegisterModel &model)
{
    model.on(Cmd::ReadField, readField);
    model.on(Cmd::WriteField, writeField);
    model.on(Cmd::FirmwareSize, firmwareSize);
    model.on(Cmd::UnitFirmwareSize, firmwareSize);
    model.on(Cmd::FirmwareData, firmwareData);
    model.on(Cmd::JournalLine, journalLine);
    model.on(Cmd::DocumentRecords, documentRecords);
    model.on(Cmd::EklzKpk, kpk);
    model.on(Cmd::DeviceMetrics, metrics);
    // These commands have nothing but a stored answer, looked up by their own code.
    for (uint8_t code : {Cmd::UnitVersion, Cmd::LastSummary, Cmd::FiscalRange, Cmd::EklzStatus, Cmd::SetDateTime})
        model.on(code, fixed);
}

}  // namespace regnemu
