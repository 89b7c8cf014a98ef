#include <gtest/gtest.h>

#include <functional>

#include "plugintestbed.h"

using vavizaemu::Fault;
using vavizaemu::FaultKind;

namespace {

using Codes = std::vector<uint16_t>;
using Call = std::function<QDomDocument(KkmPluginDevice &)>;

const char *const ExchangeFailed = "Ошибка исполнения команды";

struct OperationCase {
    const char *name;
    Call call;
    Codes frames;            // in order, as the register records them
    const char *element;
    QStringList attributes;  // present in success and refusal answers
    int refusedId = -1;      // when the last frame is refused with 0x4F; -1: 0x4F
    int noLinkId = 255;
    const char *noLinkText = ExchangeFailed;
};

void PrintTo(const OperationCase &c, std::ostream *os)
{
    *os << c.name;
}

class Operations : public ::testing::TestWithParam<OperationCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bed.initOnPty()) << bed.emu.error();
        // A session is open, so that reports and documents can run.
        bed.emu.update([](vavizaemu::RegisterState &s) {
            s.sessionOpen = true;
            s.sessionNumber = 1;
        });
        bed.emu.clearJournal();
    }
    PluginTestBed bed;
};

TEST_P(Operations, FramesAndAnswers)
{
    const OperationCase &c = GetParam();

    // Success (or the register's own verdict): the answer carries the code
    // the register gave the last frame.
    Answered a = answered(c.call(bed.device));
    EXPECT_EQ(bed.codes(), c.frames);
    EXPECT_EQ(a.element, c.element);
    if (!c.frames.empty()) {
        const uint8_t code = bed.emu.commands().back().error;
        EXPECT_EQ(a.id, code) << bed.emu.commands().back().answer.size();
        EXPECT_EQ(a.text, QKkmVaviza_State::getErrorText(code));
    }
    for (const QString &key : c.attributes)
        EXPECT_TRUE(a.values.contains(key)) << key.toStdString();

    // Refusal of the last frame.
    bed.emu.clearJournal();
    if (!c.frames.empty()) {
        Fault refusal;
        refusal.kind = FaultKind::DeviceError;
        refusal.command = c.frames.back();
        refusal.code = 0x4F;
        bed.emu.addFault(refusal);
    }
    a = answered(c.call(bed.device));
    const int refusedId = c.refusedId < 0 ? 0x4F : c.refusedId;
    EXPECT_EQ(a.id, refusedId);
    if (refusedId == 0x4F) {
        EXPECT_EQ(a.text, "Неверный пароль");
    }
    EXPECT_EQ(a.element, c.element);
    for (const QString &key : c.attributes)
        EXPECT_TRUE(a.values.contains(key)) << key.toStdString();
    bed.emu.clearFaults();

    // No link.
    bed.emu.setSilent(true);
    bed.emu.clearJournal();
    a = answered(c.call(bed.device));
    EXPECT_EQ(a.id, c.noLinkId);
    EXPECT_EQ(a.text, c.noLinkText);
    EXPECT_EQ(a.element, c.element);
    EXPECT_TRUE(bed.emu.commands().empty());
}

using namespace QKkmDefines;

const QByteArray row(40, '\x18');

OperationCase op(const char *name, Call call, Codes frames, const char *element,
                 QStringList attributes = {})
{
    OperationCase c;
    c.name = name;
    c.call = std::move(call);
    c.frames = std::move(frames);
    c.element = element;
    c.attributes = std::move(attributes);
    return c;
}

OperationCase with(OperationCase c, int refusedId, int noLinkId, const char *noLinkText)
{
    c.refusedId = refusedId;
    c.noLinkId = noLinkId;
    c.noLinkText = noLinkText;
    return c;
}

const char *const Interface = "Ошибка интерфейса";

INSTANTIATE_TEST_SUITE_P(
    Vaviza, Operations,
    ::testing::Values(
        with(op("GetStatus", [](auto &d) { return d.GetStatus(); }, {0x11}, "getDeviceStatus",
                {"isOnline", "modeFR", "statusMessageHTML"}),
             255, 255, Interface),
        op("Beep", [](auto &d) { return d.Beep(); }, {0x13}, "Beep"),
        op("getMoneyReg", [](auto &d) { return d.getMoneyReg(241); }, {0x1A}, "getMoneyReg", {"Value", "idReg"}),
        op("getOperReg", [](auto &d) { return d.getOperReg(148); }, {0x1B}, "getOperReg", {"Value", "idReg"}),
        op("CutCheck", [](auto &d) { return d.CutCheck(true); }, {0x25}, "CutCheck"),
        op("FeedDocument", [](auto &d) { return d.FeedDocument(2, docCheck); }, {0x29}, "FeedDocument"),
        op("XReport", [](auto &d) { return d.XReport(); }, {0x11, 0x40}, "XReport"),
        op("ZReport", [](auto &d) { return d.ZReport(); }, {0x11, 0x41}, "ZReport"),
        op("SectionReport", [](auto &d) { return d.SectionReport(); }, {0x42}, "SectionsReport"),
        op("CashIn", [](auto &d) { return d.CashIn(10000); }, {0x50}, "CashIn", {"DocNum"}),
        op("CashOut", [](auto &d) { return d.CashOut(1); }, {0x51}, "CashOut", {"DocNum"}),
        op("GetNotClearedSumma", [](auto &d) { return d.GetNotClearedSumma(); }, {0x62}, "GetNotClearedSumma", {"Value"}),
        op("CloseCheck", [](auto &d) { return d.CloseCheck(100, "", 0, 0, 0, 0, 0, 0, 0, 0); }, {0x85}, "CloseCheck", {"Money"}),
        op("CloseCheckV2", [](auto &d) { return d.CloseCheckV2("", 1, 0, 100, 0, 0, 0, 0); }, {0xFF45}, "CloseCheckV2"),
        op("DiscountCheck", [](auto &d) { return d.DiscountCheck(1, "", 0, 0, 0, 0); }, {0x86}, "DiscountCheck"),
        op("ChancelCheck", [](auto &d) { return d.ChancelCheck(); }, {0x88}, "ChancelCheck"),
        op("SubTotal", [](auto &d) { return d.SubTotal(); }, {0x89}, "SubTotal", {"Money"}),
        op("RepeatDocument", [](auto &d) { return d.RepeatDocument(); }, {0x8C}, "RepeatDocument"),
        op("ContinuePrint", [](auto &d) { return d.ContinuePrint(); }, {0xB0}, "ContinuePrint"),
        op("PrintTextLineBold", [](auto &d) { return d.PrintTextLineBold("Итог", docCheck); }, {0x12}, "PrintTextLineBold"),
        op("PrintTextLine", [](auto &d) { return d.PrintTextLine("Спасибо", docControl); }, {0x17}, "PrintTextLine"),
        with(op("PrintTextLineLong", [](auto &d) { return d.PrintTextLineLong("a#kkm_br##kkm_br#b", docCheck); },
                {0x11, 0x17, 0x17, 0x17}, "PrintTextLineLong"),
             -1, 255, "Нет связи с устройством"),
        op("OpenCashBox", [](auto &d) { return d.OpenCashBox(0); }, {0x28}, "OpenCashBox"),
        op("PrintTextLineFont", [](auto &d) { return d.PrintTextLineFont("x", docCheck, 2); }, {0x13, 0x2F}, "PrintTextLineFont"),
        op("LoadImageLine", [](auto &d) { return d.LoadImageLine(3, row); }, {0xC0}, "LoadImageLine"),
        op("PrintImage", [](auto &d) { return d.PrintImage(0, 3); }, {0xC1}, "PrintImage"),
        op("OpenSession", [](auto &d) { return d.OpenSession(); }, {0x11, 0xE0}, "OpenSession"),
        op("OpenSessionFN", [](auto &d) { return d.OpenSessionFN(); }, {0xFF0B}, "OpenSessionFN",
           {"newSessionFNId", "numberFD", "fiskalMark"}),
        op("SetTLV", [](auto &d) { return d.SetTLV(1008, 5, "a@b.ru"); }, {0xFF0C}, "SetTLV"),
        op("StartDoCorrectionCheck", [](auto &d) { return d.StartDoCorrectionCheck(); }, {0xFF35}, "StartDoCorrectionCheck"),
        op("CorrectionCheck", [](auto &d) { return d.CorrectionCheck(500, docIn); }, {0xFF36}, "CorrectionCheck",
           {"checkNumber", "numberFD", "fiskalMark"}),
        op("OpenCheck", [](auto &d) { return d.OpenCheck("Иванова", docSale, true); }, {0x1E, 0x8D}, "OpenCheck"),
        op("GetLastFiscalDocID", [](auto &d) { return d.GetLastFiscalDocID(); }, {0x11, 0xFF01}, "GetLastFdId", {"id"}),
        op("GetFiskalMarkById last", [](auto &d) { return d.GetFiskalMarkById(0); }, {0x11, 0xFF01, 0xFF0A},
           "GetFiskalMarkById", {"fiskalMark", "fiskalDocId"}),
        op("GetFiskalMarkById 57", [](auto &d) { return d.GetFiskalMarkById(57); }, {0xFF0A}, "GetFiskalMarkById",
           {"fiskalMark", "fiskalDocId"}),
        op("Get_num_sale_check", [](auto &d) { return d.Get_num_sale_check(); }, {0x1B}, "GetNumSaleCheck", {"value", "session"}),
        op("Get_num_returnsale_check", [](auto &d) { return d.Get_num_returnsale_check(); }, {0x1B}, "GetNumReturnSaleCheck",
           {"value", "session"}),
        op("Get_num_buy_check", [](auto &d) { return d.Get_num_buy_check(); }, {0x1B}, "GetNumBuyCheck", {"value", "session"}),
        op("Get_num_returnbuy_check", [](auto &d) { return d.Get_num_returnbuy_check(); }, {0x1B}, "GetNumReturnBuyCheck",
           {"value", "session"}),
        op("PrintClishe", [](auto &d) { return d.PrintClishe(); }, {0x52}, "PrintClishe"),
        op("PrintReklama", [](auto &d) { return d.PrintReklama(); }, {0x54}, "PrintReklama"),
        with(op("PrintQR", [](auto &d) { return d.PrintQR("https://example.org/q"); }, {}, "PrintQR"),
             0x37, 0x37, "Команда не поддерживается"),
        op("FiskalOperation sale", [](auto &d) { return d.FiskalOperation(KkmPlugin::opSale, "Чай", 1000, 100, 1, 1, 1, 4); },
           {0xFF46}, "Sale"),
        op("FiskalOperation return", [](auto &d) { return d.FiskalOperation(KkmPlugin::opReturnSale, "Чай", 1000, 100, 1, 1, 1, 4); },
           {0xFF46}, "ReturnSale"),
        op("FiskalOperation buy", [](auto &d) { return d.FiskalOperation(KkmPlugin::opBuy, "Чай", 1000, 100, 1, 1, 1, 4); },
           {0xFF46}, "Buy"),
        op("FiskalOperation return of buy",
           [](auto &d) { return d.FiskalOperation(KkmPlugin::opReturnBuy, "Чай", 1000, 100, 1, 1, 1, 4); }, {0xFF46}, "ReturnBuy")),
    [](const ::testing::TestParamInfo<OperationCase> &info) {
        std::string name;
        for (const char *p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

} // namespace
