// The fiscal-storage models: fiscal properties written and read in blocks,
// positions of the newer (0xEA/0xEB) and the older (0xE6/0xE7) commands.
#include "registermodel.h"

#include <algorithm>

namespace regnemu {

namespace {

enum { BlockBytes = 100, TlvHeader = 4, BadData = 0x01, NoSuchTag = 0x02 };

// 0xE8: flags, block count, block index, then the block.
Reply writeProperty(RegisterModel &m, const Bytes &c)
{
    if (c.size() < 5 || c[3] >= c[2])
        return Reply::error(BadData);
    RegisterModel::State &s = m.state();
    if (c[3] == 0)
        s.propertyBlocks.clear();
    s.propertyBlocks.insert(s.propertyBlocks.end(), c.begin() + 4, c.end());
    if (c[3] + 1 == c[2] && s.propertyBlocks.size() >= TlvHeader) {
        const int tag = s.propertyBlocks[0] | s.propertyBlocks[1] << 8;
        s.fiscalProperties[tag] = s.propertyBlocks;
        s.propertyFlags[tag] = c[1];
    }
    return Reply::ok();
}

// 0xE9: tag (2, low byte first), block index; answers the block count and the block.
Reply readProperty(RegisterModel &m, const Bytes &c)
{
    if (c.size() < 4)
        return Reply::error(BadData);
    const auto found = m.state().fiscalProperties.find(c[1] | c[2] << 8);
    if (found == m.state().fiscalProperties.end())
        return Reply::error(NoSuchTag);
    const Bytes &record = found->second;
    const size_t count = (record.size() + BlockBytes - 1) / BlockBytes;
    if (c[3] >= count)
        return Reply::error(BadData);
    Bytes d{uint8_t(count)};
    const size_t from = size_t(c[3]) * BlockBytes;
    d.insert(d.end(), record.begin() + from, record.begin() + std::min(record.size(), from + BlockBytes));
    return Reply::ok(d);
}

// 0xEB: the position's sum in bytes 14-20; a check (flags bit 0) books nothing.
Reply position(RegisterModel &m, const Bytes &c)
{
    if (c.size() < 42)
        return Reply::error(BadData);
    RegisterModel::State &s = m.state();
    if (!(c[1] & 1)) {
        if (s.chequeState == 0) {
            s.chequeState = 1;
            s.chequeItems.clear();
        }
        s.chequeItems.push_back(fromBcd(c, 14, 7));
        s.chequeTotal += s.chequeItems.back();
    }
    return Reply::ok();
}

// 0xA4: the fiscal storage's own commands, answered from their stream; 0x20 only
// wakes it; 0x3A tells the documents not yet delivered to the operator: their
// count (2 bytes) and the first one's number (4 bytes), low bytes first.
Reply storageCommand(RegisterModel &m, const Bytes &c)
{
    enum : uint8_t { Wake = 0x20, Undelivered = 0x3A };
    if (c.size() < 2)
        return Reply::error(BadData);
    if (c[1] == Wake)
        return Reply::ok();
    if (c[1] == Undelivered) {
        uint32_t count = 0, first = 0;
        for (const auto &d : m.state().relay.documents)
            if (!d.delivered && count++ == 0)
                first = d.number;
        return Reply::ok({uint8_t(count), uint8_t(count >> 8), uint8_t(first), uint8_t(first >> 8),
                          uint8_t(first >> 16), uint8_t(first >> 24)});
    }
    const std::deque<Bytes> &answers = m.state().streams[Cmd::StorageCommand];
    return Reply::ok(answers.empty() ? Bytes() : answers.front());
}

// 0xE6 and 0xE7: always 104 bytes.
Reply oldPosition(RegisterModel &, const Bytes &c)
{
    return c.size() == 104 ? Reply::ok() : Reply::error(BadData);
}

}  // namespace

void addStorageCommands(RegisterModel &model)
{
    model.on(Cmd::WriteFiscalProperty, writeProperty);
    model.on(Cmd::ReadFiscalProperty, readProperty);
    model.on(Cmd::Position, position);
    model.on(Cmd::OldPosition, oldPosition);
    model.on(Cmd::OldStorno, oldPosition);
    model.on(Cmd::StorageCommand, storageCommand);
}

}  // namespace regnemu
