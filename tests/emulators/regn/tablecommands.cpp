// The settings tables: fields of fixed widths, read and written by address.
#include "registermodel.h"

namespace regnemu {

namespace {

using Cmd::ReadField;
using Cmd::WriteField;
enum TableError { BadCommand = 0x01, NoSuchField = 0x02, WrongWidth = 0x03 };
constexpr size_t kAddressBytes = 5;
// The first port's speed: where the register keeps it and the speed each
// code stands for.
const std::tuple<int, int, int> kPortSpeedField{20, 1, 35};
const int kPortSpeeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};

std::tuple<int, int, int> addressOf(const Bytes &c)
{
    return std::make_tuple(int(c[1]), (int(c[2]) << 8) | c[3], int(c[4]));
}

Reply readField(RegisterModel &m, const Bytes &c)
{
    if (c.size() != kAddressBytes)
        return Reply::error(BadCommand);
    auto field = m.state().fields.find(addressOf(c));
    if (field == m.state().fields.end())
        return Reply::error(NoSuchField);
    return Reply::ok(field->second);
}

// A reference written as 0x0A (picture: number, offset) or 0x0B (barcode:
// number) is kept in the form the register reads it back in: 0xFD or 0xF8.
void storeReferences(Bytes &field)
{
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == 0x0A && i + 3 < field.size()) {
            field[i] = 0xFD;
            i += 3;
        } else if (field[i] == 0x0B && i + 1 < field.size()) {
            field[i] = 0xF8;
            i += 1;
        }
    }
}

// A write must bring exactly the field's width.
Reply writeField(RegisterModel &m, const Bytes &c)
{
    if (c.size() < kAddressBytes)
        return Reply::error(BadCommand);
    auto field = m.state().fields.find(addressOf(c));
    if (field == m.state().fields.end())
        return Reply::error(NoSuchField);
    if (c.size() - kAddressBytes != field->second.size())
        return Reply::error(WrongWidth);
    field->second.assign(c.begin() + kAddressBytes, c.end());
    storeReferences(field->second);
    if (field->first == kPortSpeedField && m.state().portSpeed) {
        const long long code = fromBcd(field->second, 0, field->second.size());
        if (code >= 0 && code < (long long)(sizeof kPortSpeeds / sizeof kPortSpeeds[0]))
            m.state().portSpeed(kPortSpeeds[code]);
    }
    return Reply::ok();
}

}  // namespace

void addTableCommands(RegisterModel &model)
{
    model.on(ReadField, readField);
    model.on(WriteField, writeField);
}

}  // namespace regnemu
