// A register that answers wrongly: every command family through the object
// CreateRegnInterface makes, against the register model with a plan of faults,
// on both link protocols. Each fault ends the call with an error code and its
// text, nothing the register did not confirm is claimed, and the same call
// works once the register answers properly again.
#include "driverlog.h"
#include "hostileregister.h"
#include "noxerror.h"
#include "objecttest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Nox::Regn::IRegn;
using regnemu::Bytes;
using regnemu::FaultPlan;
using RM = regnemu::RegisterModel;
namespace Result = Nox::Result;

namespace {

const std::string logFolder = logIntoTempFolder(3);

// A two-byte register error code that no table of the driver holds.
constexpr int kUnlistedError = 0x7FFE;
// The register's error 1, as the driver names it: "Контрольная лента
// обработана без ошибок".
constexpr int kRegisterError1 = -3833;

std::wstring hex(const Bytes &bytes)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

int intOf(IRegn &regn, int (IRegn::*get)(int *))
{
    int value = -12345;
    (regn.*get)(&value);
    return value;
}

// One command family: the register it needs, the call, the command the fault
// is aimed at (after `skip` good answers of it: the middle of a multi-frame
// operation), and what a complete result looks like.
struct Family {
    const char *name;
    int model;
    uint8_t command;
    int skip;
    // A length that cuts into the answer's data; 0: the answer has none.
    int cutInto;
    // Whether the driver reads the aimed answer (else only silence and a
    // dropped line reach it).
    bool answerRead;
    std::function<void(HostileRegister &)> setUp;
    std::function<int(IRegn &)> call;
    // Whether the object and the register show the whole operation done.
    std::function<bool(HostileRegister &)> complete;
};

const Bytes kCardData(300, 0x5A);

// A picture of three rows, each unlike the others so that each goes up as a
// line of its own.
void pictureSetUp(HostileRegister &r)
{
    r.regn->put_Width(2);
    r.regn->put_Height(3);
    r.regn->put_Caption(L"000000FFFFFFFF00FFFFFF00000000FF000000FF000000FF");
    r.regn->put_PictureNumber(0);
}

int addPicture(IRegn &regn)
{
    return regn.AddPicture();
}

// An upload a fault left open is closed by the next one, so the number
// reported must be that of the register's last picture.
bool pictureStored(HostileRegister &r)
{
    size_t stored = 0;
    r.model.edit([&](RM::State &s) { stored = s.pictures.size(); });
    return stored >= 1 && intOf(*r.regn, &IRegn::get_PictureNumber) == int(stored);
}

std::vector<Family> families()
{
    return {
        {"Status", kPlainModel, 0x3F, 0, 20, true,
         [](HostileRegister &r) { r.model.setMode(1); },
         [](IRegn &regn) { return regn.GetCurrentStatus(); },
         [](HostileRegister &r) { return intOf(*r.regn, &IRegn::get_Mode) == 1; }},
        // A register of fixed layout: the sign, then six digits of money. A
        // register that may count long: its silent and dropped-line cases wait
        // out the 45 s answer time, over TCP twice (the driver reconnects and
        // asks again), so they take 45 s and 95 s; that wait is what they show.
        {"CashRegister", kPlainModel, 0x91, 0, 5, true,
         [](HostileRegister &r) {
             r.model.setRegister(11, {0x00, 0x00, 0x00, 0x00, 0x12, 0x34, 0x00});
             r.regn->put_RegisterNumber(11);
         },
         [](IRegn &regn) { return regn.GetRegister(); },
         [](HostileRegister &r) {
             double summ = 0;
             r.regn->get_Summ(&summ);
             return summ != 0;
         }},
        {"CashInDrawer", kPlainModel, 0x4D, 0, 3, true,
         [](HostileRegister &r) { r.model.setCashSumm(123456); },
         [](IRegn &regn) { return regn.GetSumm(); },
         [](HostileRegister &r) {
             double summ = 0;
             r.regn->get_Summ(&summ);
             return summ == 1234.56;
         }},
        // A field is as wide as the register answers: no length to check.
        {"TableField", kPlainModel, 0x46, 0, 0, true,
         [](HostileRegister &r) {
             r.model.setField(2, 1, 1, {0x12, 0x34});
             r.regn->put_Table(2);
             r.regn->put_Row(1);
             r.regn->put_Field(1);
             r.regn->put_FieldType(0);
         },
         [](IRegn &regn) { return regn.GetTableField(); },
         [](HostileRegister &r) {
             return textOf([&](wchar_t *b, int s) { return r.regn->get_Caption(b, s); }) == L"1234";
         }},
        {"JournalReport", kPlainModel, 0xC3, 1, 0, true,
         [](HostileRegister &r) {
             std::vector<Bytes> lines;
             for (const std::string l : {"one", "two", "three"})
                 lines.emplace_back(l.begin(), l.end());
             r.model.setStream(RM::JournalLines, lines);
             r.regn->put_ReportType(41);
         },
         [](IRegn &regn) { return regn.BeginReport(); },
         [](HostileRegister &r) {
             int records = 0;
             while (r.regn->GetRecord() == 0)
                 ++records;
             return records == 3 && outcomeOf(*r.regn).code == Result::NoMoreItems;
         }},
        // The lines go up without waiting for their answers; the close confirms.
        {"PictureUpload", kPlainModel, 0x9E, 0, 2, true, pictureSetUp, addPicture, pictureStored},
        {"PictureLines", kPlainModel, 0x8B, 1, 0, false, pictureSetUp, addPicture, pictureStored},
        {"CardFileWrite", kCardModel, 0xC8, 1, 0, true,
         [](HostileRegister &r) {
             r.model.edit([](RM::State &s) { s.cardFiles["/f"] = {}; });
             r.regn->put_FileName(L"/f");
             r.regn->put_FileOpenMode(2);
             r.regn->put_FileOpenType(1);
             ASSERT_EQ(r.regn->OpenFile(), 0);
             r.regn->put_Caption(hex(kCardData).c_str());
         },
         [](IRegn &regn) { return regn.WriteFileToSD(); },
         [](HostileRegister &r) {
             Bytes file;
             r.model.edit([&](RM::State &s) { file = s.cardFiles["/f"]; });
             return file == kCardData && intOf(*r.regn, &IRegn::get_FileOffset) == int(kCardData.size());
         }},
        {"FiscalDocument", kStorageModel, 0xEF, 1, 0, true,
         [](HostileRegister &r) {
             r.model.setStream(RM::DocumentRecords, {{0x23, 0x04, 0x02, 0x00, 0x41, 0x42}, {0x24, 0x04, 0x01, 0x00, 0x43}});
             r.regn->put_ReportType(52);
             r.regn->put_DocNumber(7);
         },
         [](IRegn &regn) { return regn.BeginReport(); },
         [](HostileRegister &r) {
             int records = 0;
             while (r.regn->GetRecord() == 0)
                 ++records;
             return records == 2;
         }},
    };
}

// How the register breaks the aimed answer.
struct Fault {
    const char *name;
    std::function<void(FaultPlan &, const Family &)> plan;
    // Only where the family's answer carries data past the confirmation.
    bool needsData;
    // Only where the driver reads the answer.
    bool needsAnswer;
    bool tcpOnly;
    // The code the caller gets; 0: any error.
    int code;
    // What the register holds for the fault, before the family's set-up.
    std::function<void(HostileRegister &, const Family &)> prepare;
};

// The status answer, or for the status the drawer's cash.
void otherAnswer(FaultPlan &p, const Family &f)
{
    p.add(f.command, FaultPlan::OtherAnswer, f.command == 0x3F ? 0x4D : 0x3F, f.skip);
}

// The other answer's second byte not 0: the status names cashier 1 (0x01),
// the drawer holds 10^10 roubles (BCD 0x01 first).
void secondByteOne(HostileRegister &r, const Family &f)
{
    if (f.command == 0x3F) {
        r.model.setCashSumm(1000000000000LL);
        return;
    }
    const RM::Handler status = r.model.handler(0x3F);
    r.model.on(0x3F, [status](RM &m, const Bytes &c) {
        regnemu::Reply reply = status(m, c);
        reply.bytes.at(1) = 0x01;
        return reply;
    });
}

const std::vector<Fault> &faults()
{
    static const std::vector<Fault> all = {
        {"CutBeforeItsErrorByte",
         [](FaultPlan &p, const Family &f) { p.add(f.command, FaultPlan::CutShort, 1, f.skip); }, false, true,
         false, Result::BadDeviceData, {}},
        {"CutInsideItsData",
         [](FaultPlan &p, const Family &f) { p.add(f.command, FaultPlan::CutShort, f.cutInto, f.skip); }, true,
         true, false, Result::BadDeviceData, {}},
        // The link layer reads the other answer's second byte as the
        // register's error first: only a 0 there leaves the answer to be
        // found wrong.
        {"AnotherCommandsAnswer", otherAnswer, false, true, false, Result::BadDeviceData, {}},
        {"AnotherCommandsAnswerWithItsSecondByteOne", otherAnswer, false, true, false, kRegisterError1, secondByteOne},
        {"UnlistedErrorCode",
         [](FaultPlan &p, const Family &f) { p.add(f.command, FaultPlan::ErrorCode, kUnlistedError, f.skip); },
         false, true, false, Result::Unknown, {}},
        {"SilentOnceTaken",
         [](FaultPlan &p, const Family &f) { p.add(f.command, FaultPlan::Silenced, 0, f.skip); }, false, false, false, 0, {}},
        {"LineDropped",
         [](FaultPlan &p, const Family &f) { p.add(f.command, FaultPlan::Unplugged, 0, f.skip); }, false, false, true, 0, {}},
    };
    return all;
}

struct Case {
    Wire wire;
    size_t family;
    size_t fault;
};

std::vector<Case> cases();
std::string caseName(const ::testing::TestParamInfo<Case> &info);

void PrintTo(const Case &c, std::ostream *out)
{
    *out << caseName(::testing::TestParamInfo<Case>(c, 0));
}

std::vector<Case> cases()
{
    std::vector<Case> out;
    const std::vector<Family> fs = families();
    for (Wire wire : {Wire::V2Pty, Wire::V3Tcp})
        for (size_t f = 0; f < fs.size(); ++f)
            for (size_t k = 0; k < faults().size(); ++k) {
                if ((faults()[k].needsData && fs[f].cutInto == 0) || (faults()[k].needsAnswer && !fs[f].answerRead))
                    continue;
                if (faults()[k].tcpOnly && wire != Wire::V3Tcp)
                    continue;
                out.push_back({wire, f, k});
            }
    return out;
}

std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    return std::string(info.param.wire == Wire::V2Pty ? "V2Pty_" : "V3Tcp_") + families()[info.param.family].name +
           "_" + faults()[info.param.fault].name;
}

class HostileAnswers : public ::testing::TestWithParam<Case>
{
};

}  // namespace

TEST_P(HostileAnswers, ErrorCodeNothingClaimedThenTheCallWorks)
{
    const Family family = families()[GetParam().family];
    const Fault &fault = faults()[GetParam().fault];
    HostileRegister r(GetParam().wire, family.model);
    ASSERT_TRUE(r.enabled) << utf8(outcomeOf(*r.regn).description);
    if (fault.prepare)
        fault.prepare(r, family);
    family.setUp(r);
    if (HasFatalFailure())
        return;

    fault.plan(r.plan, family);
    EXPECT_EQ(family.call(*r.regn), -1);
    EXPECT_GT(r.plan.broken(), 0) << "the fault never came";
    const Outcome failed = outcomeOf(*r.regn);
    EXPECT_NE(failed.code, 0);
    if (fault.code != 0) {
        EXPECT_EQ(failed.code, fault.code) << utf8(failed.description);
    }
    EXPECT_FALSE(failed.description.empty());
    EXPECT_FALSE(family.complete(r)) << "a broken operation shows as done";

    r.recover();
    family.setUp(r);
    ASSERT_EQ(family.call(*r.regn), 0) << outcomeOf(*r.regn).code << " " << utf8(outcomeOf(*r.regn).description);
    EXPECT_TRUE(family.complete(r));
}

INSTANTIATE_TEST_SUITE_P(Families, HostileAnswers, ::testing::ValuesIn(cases()), caseName);
