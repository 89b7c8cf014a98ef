#include "registermodels.h"


namespace regnemu {

namespace {

enum { ClassicModel = 27, FiscalStorageModel = 61 };

const ServedModel models[] = {
    {ClassicModel, false},
    {FiscalStorageModel, true},
};

// What the fiscal-storage register holds when the program starts: the
// documents of earlier sessions, the session under way and the sales before
// it (1234.56), the taxpayer and registration numbers, the serial number.
constexpr uint32_t FirstDocument = 42;
constexpr int Session = 12;
constexpr long long PriorSales = 123456;
constexpr int TaxpayerTag = 1018;
constexpr int RegistrationTag = 1037;
constexpr const char *Taxpayer = "7701234567";
constexpr const char *Registration = "0000000001012345";
enum { SerialNumberRegister = 22 };
const Bytes serialNumber{0x00, 0x00, 0x00, 0x00, 0x12, 0x34, 0x56};

// The device-metrics answer: kind, model, version, build and the name in code
// page 866.
Bytes metrics(const ServedModel &served)
{
    if (!served.fiscalStorage)  // version 3.1, build 346
        return {0x01, 0x00, uint8_t(served.number), 0x00, 0x00, 0x03, 0x01, 0x00, 0x03, 0x46, 0x8C, 0xA5, 0xE0};
    // Version 4.2, build 512, "ККТ-ФН".
    return {0x01, 0x00, uint8_t(served.number), 0x00, 0x00, 0x04, 0x02, 0x00, 0x05, 0x12, 0x8A, 0x8A, 0x92, 0x2D, 0x94, 0x8D};
}

// A fiscal property as the fiscal storage keeps it: tag and length (low
// bytes first), then the text.
Bytes textProperty(int tag, const std::string &text)
{
    Bytes record{uint8_t(tag), uint8_t(tag >> 8), uint8_t(text.size()), uint8_t(text.size() >> 8)};
    for (const char c : text)
        record.push_back(uint8_t(c));
    return record;
}

}  // namespace

const ServedModel *servedModel(int number)
{
    for (const ServedModel &m : models)
        if (m.number == number)
            return &m;
    return nullptr;
}

std::string servedModelNumbers()
{
    std::string text;
    for (const ServedModel &m : models)
        text += (text.empty() ? "" : ", ") + std::to_string(m.number);
    return text;
}

void serveModel(RegisterModel &model, const ServedModel &served)
{
    model.setStream(Cmd::DeviceMetrics, {metrics(served)});
    if (!served.fiscalStorage)
        removeStorageCommands(model);
    model.edit([&](RegisterModel::State &s) {
        s.model = served.number;
        if (!served.fiscalStorage)
            return;
        s.hostClock = true;
        s.storage.present = true;
        s.storage.nextDocument = FirstDocument;
        s.storage.session = Session;
        s.storage.priorSales = PriorSales;
        s.fiscalProperties[TaxpayerTag] = textProperty(TaxpayerTag, Taxpayer);
        s.fiscalProperties[RegistrationTag] = textProperty(RegistrationTag, Registration);
        s.registers[SerialNumberRegister] = serialNumber;
    });
}

}  // namespace regnemu
