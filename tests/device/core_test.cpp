// The register driver's core: slot order, the exchange with its retries and
// recoveries, register reads, modes, the wait for the end of a report.
#include "devicetest.h"

#include "driverlog.h"
#include "ovraregnport.h"
#include "propertyid.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Nox::Regn;
using Nox::Regn::Ovra::OvraDrv;
namespace Result = Nox::Result;

namespace {

// Itanium ABI: a pointer to a virtual member holds 1 + its offset in the table.
template <class M>
long slotOf(M member)
{
    // Mirrors the two words of a member pointer, so that the first can be read as a number. memcpy
    // does the copy because C++ has no cast from a member pointer to an integer.
    struct Raw {
        long ptr;
        long adj;
    } raw;
    static_assert(sizeof(member) == sizeof(raw), "pointer to member layout");
    std::memcpy(&raw, &member, sizeof raw);
    // With 8-byte pointers, ptr = 17 gives (17 - 1) / 8 = 2, the first slot after the two
    // destructors.
    return (raw.ptr - 1) / long(sizeof(void *));
}

// The name is kept beside the slot so that a failure tells which operation has moved.
struct Slot {
    const char *name;
    long slot;
};
// Taking the address without a cast works as long as the interface has a single member of that
// name; an overloaded one has to be picked by type, as is done for discount below.
#define SLOT(name) {#name, slotOf(&AbstractRegnDriver::name)}

}  // namespace

// Callers built against the interface reach an operation by its place in the table. An operation
// inserted or moved in the middle shifts those behind it, and such callers would silently run the
// wrong one.
TEST(RegisterDriverInterface, OperationsStandInTheirSlotOrder)
{
    // After the destructor pair, in the order callers of the interface rely on.
    const Slot slots[] = {
    SLOT(enabledProtocols),
    SLOT(setErrorHandler),
    SLOT(isFlag),
    SLOT(isModel),
    SLOT(canPrintTextDblWidth),
    SLOT(enable),
    SLOT(isEnable),
    SLOT(state),
    SLOT(info),
    SLOT(setSettings),
    SLOT(beep),
    SLOT(sound),
    SLOT(openDrawer),
    SLOT(advancedOpenDrawer),
    SLOT(cut),
    SLOT(testConnector),
    SLOT(resetMode),
    SLOT(setMode),
    SLOT(setDate),
    SLOT(setTime),
    SLOT(setSerialNumber),
    SLOT(summ),
    SLOT(moveCash),
    SLOT(payment),
    SLOT(stornoPayment),
    SLOT(beginDocument),
    SLOT(openSession),
    SLOT(getRegister),
    SLOT(registration),
    SLOT(registrationTest),
    SLOT(cancelCheque),
    SLOT(report),
    SLOT(openCheque),
    SLOT(closeCheque),
    SLOT(discount),
    SLOT(printHeader),
    SLOT(printFooter),
    SLOT(printText),
    SLOT(printPicture),
    SLOT(printBarcode),
    SLOT(printSoftBarcode),
    SLOT(setValue),
    SLOT(value),
    SLOT(isValueSupported),
    SLOT(valueMapping),
    SLOT(setCaption),
    SLOT(caption),
    SLOT(isCaptionSupported),
    SLOT(setPointPosition),
    SLOT(summTax),
    SLOT(stornoTax),
    SLOT(fiscalization),
    SLOT(techZero),
    SLOT(resetSummary),
    SLOT(setTableField),
    SLOT(tableField),
    SLOT(runCommand),
    SLOT(resetLastDiscount),
    SLOT(initTables),
    SLOT(eklzStatus),
    SLOT(eklzActivate),
    SLOT(eklzCloseArchive),
    SLOT(fiscalRange),
    SLOT(beginReport),
    SLOT(uploadPicture),
    SLOT(downloadPicture),
    SLOT(printPictureFromMemory),
    SLOT(printBarcodeFromMemory),
    SLOT(pictureArrayStatus),
    SLOT(pictureStatus),
    SLOT(deleteLastPicture),
    SLOT(clearPictureArray),
    SLOT(clearBarcodeArray),
    SLOT(deleteLastBarcode),
    SLOT(downloadBarcode),
    SLOT(addTextField),
    SLOT(printFormattedText),
    SLOT(writeRawData),
    SLOT(updateChequeLineWidth),
    SLOT(updateChequeState),
    SLOT(updatePointPosition),
    SLOT(lastError),
    SLOT(demoPrint),
    SLOT(poweroff),
    SLOT(openDirectory),
    SLOT(readDirectory),
    SLOT(closeDirectory),
    SLOT(openFile),
    SLOT(closeFile),
    SLOT(deleteFile),
    SLOT(writeFile),
    SLOT(readFile),
    SLOT(printLastChequeCopy),
    SLOT(setScannerMode),
    SLOT(setPinPadMode),
    SLOT(setModemMode),
    SLOT(setScannerEventHandler),
    SLOT(pinPadDevice),
    SLOT(modemDevice),
    SLOT(powerPinPad),
    SLOT(powerModem),
    SLOT(writeToPinPad),
    SLOT(writeToModem),
    SLOT(readFromPinPad),
    SLOT(readFromModem),
    SLOT(openModem),
    SLOT(closeModem),
    SLOT(openPinPad),
    SLOT(closePinPad),
    SLOT(modemStatus),
    SLOT(pinPadStatus),
    SLOT(deviceMetrics),
    SLOT(currentStatus),
    SLOT(currentMode),
    SLOT(lastSummary),
    SLOT(eklzKpk),
    SLOT(writeFiscalProperty),
    SLOT(readFiscalProperty),
    SLOT(runFNCommand),
    SLOT(uploadBarcode),
    SLOT(barcodeArrayStatus),
    SLOT(newSpeed),
    SLOT(getUnitVersion),
    SLOT(addFiscalProperty),
    SLOT(resetFiscalProperties),
    SLOT(setWiFiMode),
    SLOT(wiFiDevice),
    SLOT(writeToWiFi),
    SLOT(readFromWiFi),
    SLOT(wiFiStatus),
    SLOT(openWiFi),
    SLOT(closeWiFi),
    SLOT(powerWiFi),
    SLOT(setDateTime),
    SLOT(continuePrint),
    SLOT(addTextAttribute),
    SLOT(addFormattedTextAttribute),
    SLOT(systemOperation),
    SLOT(getJournalStatus),
    };
    // Slots 0 and 1 belong to the destructor pair, so the first operation stands at 2.
    long expected = 2;
    for (const Slot &s : slots)
        EXPECT_EQ(s.slot, expected++) << s.name;
    using Discount = int (OvraDrv::*)(int, int, long long, DestinationType, DiscountType, Properties &);
    // After the loop expected is one past the interface's last slot, where the driver's own
    // virtual methods begin. An operation appended to the interface moves these along with it.
    const long own = expected;
    EXPECT_EQ(slotOf(&OvraDrv::modemMode), own);
    EXPECT_EQ(slotOf(&OvraDrv::pinPadMode), own + 1);
    EXPECT_EQ(slotOf(&OvraDrv::getOFDExchangeStatus), own + 2);
    // OvraDrv has two overloads of discount; the cast picks the one that takes the destination,
    // which is not the one in the interface.
    EXPECT_EQ(slotOf(static_cast<Discount>(&OvraDrv::discount)), own + 3);
    EXPECT_EQ(slotOf(&OvraDrv::discountByType), own + 4);
}

class DriverCore : public ::testing::TestWithParam<Wire>
{
};

INSTANTIATE_TEST_SUITE_P(Wires, DriverCore, ::testing::ValuesIn(bothWires()),
                         [](const ::testing::TestParamInfo<Wire> &i) { return wireTestName(i.param); });

TEST_P(DriverCore, BusyRegisterIsAskedAgainEverySecondWithTheCallersFlagsAndTimeout)
{
    DeviceRig rig(GetParam());
    // Three busy answers and then a real one: four exchanges with three pauses between them.
    rig.model.busy(3);
    const CmdBuf answer = rig.drv->query(bytes({Cmd::PrintHeader}), 5, 7000);
    EXPECT_EQ(answer[0], 'U');
    EXPECT_EQ(rig.clock.slept(), 3 * OvraDrv::kBusyPauseMs);
    const std::vector<Asked> asked = rig.asked();
    ASSERT_EQ(asked.size(), 4u);
    // A retry has to be the same request again; a lost flag or a default timeout would change how
    // the repeated command is carried out.
    for (const Asked &a : asked) {
        EXPECT_EQ(a.command, Bytes{Cmd::PrintHeader});
        EXPECT_EQ(a.flags, 5);
        EXPECT_EQ(a.timeout, 7000);
    }
}

TEST_P(DriverCore, BusyRegisterIsGivenUpAfterAMinute)
{
    DeviceRig rig(GetParam());
    // Far more busy answers than fit into the limit, so it is the limit that ends the loop, after
    // exactly kBusyLimitMs of pauses.
    rig.model.busy(1000);
    EXPECT_EQ(rig.run([&] { rig.drv->query(bytes({Cmd::PrintHeader})); }), Result::PreviousNotFinished);
    EXPECT_EQ(rig.clock.slept(), OvraDrv::kBusyLimitMs);
}

TEST_P(DriverCore, InterruptedZReportIsContinuedThenPrintedAgainThenGivenUp)
{
    DeviceRig rig(GetParam());
    // Three refusals use up each stage: the command as first sent, again after the continued
    // print, and again after the report has been printed anew.
    rig.model.failNext(Cmd::PrintHeader, regnemu::RegisterModel::ZReportInterrupted, 3);
    EXPECT_EQ(rig.run([&] { rig.drv->query(bytes({Cmd::PrintHeader})); }), Result::ZReportInterrupted);
    // Status and register reads are left out, since how many there are depends on the waiting and
    // not on the recovery.
    std::vector<int> main;
    for (int code : rig.codes())
        if (code != Cmd::ShortStatus && code != Cmd::ReadRegister)
            main.push_back(code);
    // The first recovery is a single ContinuePrint. The second leaves the current mode, enters the
    // report mode, prints the report and leaves that mode again, before the header is tried for
    // the last time.
    EXPECT_EQ(main, (std::vector<int>{Cmd::PrintHeader, Cmd::ContinuePrint, Cmd::PrintHeader, Cmd::ResetMode,
                                      Cmd::EnterMode, Cmd::ZReport, Cmd::ResetMode, Cmd::PrintHeader}));
    std::vector<int> flags;
    for (const Asked &a : rig.asked())
        if (a.command == Bytes{Cmd::PrintHeader})
            flags.push_back(a.flags);
    // The caller's 0x05 is kept and a bit is added for each recovery already tried: 0x80 after the
    // continued print, 0x100 after the report printed again. With both set, the next refusal goes
    // to the caller.
    EXPECT_EQ(flags, (std::vector<int>{0x05, 0x85, 0x185}));
    EXPECT_EQ(rig.model.mode(), 0);
}

TEST(DriverCoreLink, LostAnswerAfterARefusalStartsNoRecovery)
{
    DeviceRig rig(Wire::V3Tcp);
    // Leaves a refusal behind as the last thing the register said, which the silent exchange below
    // must not take for its own answer.
    rig.model.failNext(Cmd::PrintHeader, regnemu::RegisterModel::ZReportInterrupted, 3);
    EXPECT_EQ(rig.run([&] { rig.drv->query(bytes({Cmd::PrintHeader})); }), Result::ZReportInterrupted);
    rig.commands();
    // From here the emulator gives no reply. Injecting this belongs to the V3 emulator, so the
    // test runs on that wire alone.
    static_cast<regnemu::V3Emulator &>(*rig.emulator).inject(regnemu::V3Emulator::SilentReply, 1000);
    // Which error is reported is left open; what counts is that the call fails.
    EXPECT_NE(rig.run([&] { rig.drv->query(bytes({Cmd::PrintFooter}), 5, 300); }), 0);
    // Repeats of the footer are allowed. A ContinuePrint or a mode change here would mean that the
    // old refusal had started a recovery.
    for (int code : rig.codes())
        EXPECT_EQ(code, Cmd::PrintFooter);
}

TEST_P(DriverCore, RecoveredZReportLetsTheCommandThrough)
{
    DeviceRig rig(GetParam());
    // One refusal fewer than above: the third attempt, after the report has been printed again, is
    // accepted.
    rig.model.failNext(Cmd::PrintHeader, regnemu::RegisterModel::ZReportInterrupted, 2);
    EXPECT_EQ(rig.run([&] { rig.drv->query(bytes({Cmd::PrintHeader})); }), 0);
}

TEST_P(DriverCore, StorageErrorsAreReadFromTheStorageState)
{
    // storageCode is what register 55 reports after a StorageError, and byte6 tells the
    // interrupted documents of 0x0301 apart. A code outside the known ones, such as 0x0999,
    // becomes Unknown.
    struct Case {
        int storageCode;
        int byte6;
        int expected;
    } cases[] = {
        {0x0101, 0, Result::TooManyRegistrations}, {0x0102, 0, Result::TooManyRegistrations},
        {0x0103, 0, Result::BadTaxSystem},         {0x010A, 0, Result::BadTaxSystem},
        {0x0104, 0, Result::BadTaxRate},           {0x0105, 0, Result::BadPaymentType},
        {0x0106, 0, Result::BadGoodsCodeType},     {0x0107, 0, Result::ExciseNotAllowed},
        {0x0108, 0, Result::DiscountNotAllowed},   {0x0109, 0, Result::DiscountNotAllowed},
        {0x020B, 0, Result::FiscalPropertyFailed}, {0x0301, 3, Result::ChequeCloseInterrupted},
        {0x0302, 0, Result::StorageFatal},         {0x0303, 0, Result::DocumentReadInterrupted},
        {0x0999, 0, Result::Unknown},
    };
    DeviceRig rig(GetParam());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.storageCode);
        // Armed for one refusal per row, so that nothing is left over for the next row on the same
        // rig.
        rig.model.failNext(Cmd::PrintHeader, regnemu::RegisterModel::StorageError);
        // The code stands in the third and fourth byte, high byte first: 0x020B is stored as 02
        // 0B, with byte6 right behind it.
        rig.model.setRegister(55, {0, 0, uint8_t(c.storageCode >> 8), uint8_t(c.storageCode), uint8_t(c.byte6), 0});
        EXPECT_EQ(rig.run([&] { rig.drv->query(bytes({Cmd::PrintHeader})); }), c.expected);
    }
}

TEST_P(DriverCore, FiscalPropertyErrorNamesTheTagOfTheWriteCommand)
{
    DeviceRig rig(GetParam());
    rig.model.failNext(Cmd::WriteFiscalProperty, regnemu::RegisterModel::StorageError);
    rig.model.setRegister(55, {0, 0, 0x02, 0x03, 0x00, 0x00});
    std::wstring text;
    try {
        // The tag is in the command, low byte first: 0A 04 is 0x040A, or 1034. The storage state
        // holds just the error 0x0203, so the number in the message has to come from the command
        // that failed.
        rig.drv->query(bytes({Cmd::WriteFiscalProperty, 0x00, 0x00, 0x00, 0x0A, 0x04, 0x01, 0x00, 0x31}));
        ADD_FAILURE() << "no error";
    } catch (const Nox::Exception &e) {
        EXPECT_EQ(e.code(), Result::FiscalPropertyFailed);
        text = e.codeDescription();
    }
    EXPECT_EQ(text, L"Ошибка программирования реквизита (1034)");
}

TEST_P(DriverCore, UnreadableStorageStateIsAnUnknownError)
{
    DeviceRig rig(GetParam());
    rig.model.failNext(Cmd::PrintHeader, regnemu::RegisterModel::StorageError);
    // Refuses the read of the storage state with the same error that made it necessary. The driver
    // must come back with Unknown instead of looking up the reason for the failed lookup.
    rig.model.failNext(Cmd::ReadRegister, regnemu::RegisterModel::StorageError, 5);
    EXPECT_EQ(rig.run([&] { rig.drv->query(bytes({Cmd::PrintHeader})); }), Result::Unknown);
}

TEST_P(DriverCore, PrinterFaultsAreFollowedByDiagnosticReadsThenReported)
{
    DeviceRig rig(GetParam());
    rig.model.failNext(Cmd::PrintHeader, 213);
    // The 3 in the second byte comes back as the last parameter of the two reads that follow, so
    // those depend on this answer.
    rig.model.setRegister(50, {0, 3, 0, 0});
    EXPECT_EQ(rig.run([&] { rig.drv->query(bytes({Cmd::PrintHeader})); }), Result::StorageFatal);
    // The reads come after the refusal and leave its result alone: the caller still gets the error
    // of the header command.
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{Cmd::PrintHeader},
                                                  {Cmd::ReadRegister, 64, 0, 0},
                                                  {Cmd::ReadRegister, 50, 0, 0},
                                                  {Cmd::ReadRegister, 50, 1, 3},
                                                  {Cmd::ReadRegister, 50, 2, 3}}));
}

TEST_P(DriverCore, DiagnosticReadsThatFailToo)
{
    // A register that refuses the reads as well: no endless chain of reads.
    DeviceRig rig(GetParam());
    rig.model.failNext(Cmd::PrintHeader, 213);
    rig.model.failNext(Cmd::ReadRegister, 213, 10);
    EXPECT_EQ(rig.run([&] { rig.drv->query(bytes({Cmd::PrintHeader})); }), Result::StorageFatal);
    // The first refused read ends the series. The other nine refusals stay unused, and the caller
    // sees the error of the header.
    EXPECT_EQ(rig.codes(), (std::vector<int>{Cmd::PrintHeader, Cmd::ReadRegister}));
}

TEST_P(DriverCore, ModeChanges)
{
    DeviceRig rig(GetParam());
    rig.props[PropertyId::UserPassword] = 30;
    // Going to ModeSelect is done by the reset alone; no mode is entered and no password is sent.
    rig.drv->setMode(ModeSelect, rig.props);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{Cmd::ResetMode}}));

    // The way into the fiscal memory mode has to stay open on a locked register, so this refusal
    // of the reset is passed over and the entry follows.
    rig.model.failNext(Cmd::ResetMode, regnemu::RegisterModel::FiscalMemoryLocked);
    rig.drv->setMode(ModeFiscalMemory, rig.props);
    // The password is four bytes of packed decimal, so 30 goes out as 00 00 00 30.
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{Cmd::ResetMode}, {Cmd::EnterMode, 5, 0x00, 0x00, 0x00, 0x30}}));
    EXPECT_EQ(rig.model.mode(), 5);

    // Elsewhere a locked register refuses the change.
    rig.model.failNext(Cmd::ResetMode, regnemu::RegisterModel::FiscalMemoryLocked);
    // For another mode the same refusal ends the change: no entry is sent after the reset.
    EXPECT_EQ(rig.run([&] { rig.drv->setMode(ModeRegistration, rig.props); }), Result::FiscalMemoryLocked);
    EXPECT_EQ(rig.codes(), std::vector<int>{Cmd::ResetMode});

    // Given as text, the password is taken for its digits; it is the register that turns it down.
    rig.props[PropertyId::UserPassword] = L"12";
    EXPECT_EQ(rig.run([&] { rig.drv->setMode(ModeRegistration, rig.props); }), Result::WrongPassword);
    // A password the entry cannot carry is refused, never cut to its low digits.
    rig.commands();
    // Four packed bytes hold eight digits, so nine cannot be sent. The check comes before the
    // reset, which keeps the register in its mode.
    rig.props[PropertyId::UserPassword] = L"123456789";
    EXPECT_EQ(rig.run([&] { rig.drv->setMode(ModeRegistration, rig.props); }), Result::BadValue);
    EXPECT_TRUE(rig.commands().empty());
}

TEST(DriverCoreLog, ModePasswordNeverReachesTheLog)
{
    for (Wire wire : bothWires()) {
        SCOPED_TRACE(wireName(wire));
        DeviceRig rig(wire);
        rig.model.setPassword(4321);
        // In the entry command this password would appear as the bytes 43 21, the pattern searched
        // for below.
        rig.props[PropertyId::UserPassword] = 4321;
        // Created before the mode change, so that what the change logs is caught.
        const DriverLog log;
        rig.drv->setMode(ModeXReport, rig.props);
        EXPECT_EQ(rig.model.mode(), 2);
        const std::string text = log.text();
        // Shows that the log did record something; an empty one would pass the two checks that
        // follow.
        EXPECT_NE(text.find("56"), std::string::npos);
        // Looked for in both shapes: as the bytes of the command and, below, as plain digits.
        EXPECT_EQ(text.find("43 21"), std::string::npos) << text;
        EXPECT_EQ(text.find("4321"), std::string::npos);
    }
}

TEST_P(DriverCore, RegisterReadsWaitByRegister)
{
    DeviceRig rig(GetParam());
    // The calls come in two groups, and the indices below follow that order: 26 and 54 get 5000,
    // then 24 and 55 get 45000.
    for (int number : {26, 54})
        rig.drv->getReg(number, 1, 2);
    for (int number : {24, 55})
        rig.drv->getReg(number, 0, 0);
    const std::vector<Asked> asked = rig.asked();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].command, (Bytes{Cmd::ReadRegister, 26, 1, 2}));
    EXPECT_EQ(asked[0].timeout, 5000);
    EXPECT_EQ(asked[1].timeout, 5000);
    EXPECT_EQ(asked[2].timeout, 45000);
    EXPECT_EQ(asked[3].timeout, 45000);
    EXPECT_EQ(asked[3].flags, 5);
}

TEST(ReportRuns, ModeBytesWhileRunning)
{
    // running lists the mode bytes that mean the report is still printing; type 1 has two of them,
    // 0x23 and 0x17.
    const struct {
        int type;
        std::vector<int> running;
    } cases[] = {
        {0, {0x23}}, {36, {0x23}}, {1, {0x23, 0x17}}, {2, {0x22}}, {49, {0x22}}, {3, {0x25}},
        {6, {0x25}}, {22, {0x26}}, {33, {0x26}}, {-2, {0x26}}, {-1, {0x71}}, {12, {0x27}}, {50, {0x27}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // Each type is tried against the whole set of bytes, so a byte belonging to another
        // report, or 0x00, must give false.
        for (int byte : {0x00, 0x17, 0x22, 0x23, 0x25, 0x26, 0x27, 0x71})
            EXPECT_EQ(OvraDrv::isReportInProgress(c.type, byte),
                      std::find(c.running.begin(), c.running.end(), byte) != c.running.end())
                << byte;
    }
}

TEST_P(DriverCore, EndOfReportWait)
{
    DeviceRig rig(GetParam());
    // The run ends in the expected mode.
    rig.model.setMode(2);
    // Three readings show the running report, and after them the model's own mode, 2, comes
    // through.
    rig.model.holdModeByte(0x22, 3);
    EXPECT_EQ(rig.drv->waitEOR(2, 10000, 2), 0);
    // One pause for each reading that still showed the report; the reading that ends the wait adds
    // none.
    EXPECT_EQ(rig.clock.slept(), 3 * OvraDrv::kEndOfReportPollMs);
    // ... or in another one.
    EXPECT_EQ(rig.run([&] { rig.drv->waitEOR(2, 10000, 3); }), Result::ReportInterrupted);
    // Time is up while the report still runs: not reported as done.
    rig.model.holdModeByte(0x22, 1000);
    EXPECT_EQ(rig.run([&] { rig.drv->waitEOR(2, 2000, -1); }), Result::ReportInterrupted);
    // The byte held is itself the awaited mode here, so the same report type gives success instead
    // of an error.
    EXPECT_EQ(rig.run([&] { rig.drv->waitEOR(2, 2000, 0x22); }), 0);
}

TEST(DriverCorePrinter, PrinterFaultsInFlagOrder)
{
    // Rows with two flags fix the order: 0x03 is reported as no paper although the link flag is
    // set too, 0x06 as no link before printer failure, and 0x30 as overheating before the empty
    // buffer. 0x20 and 0x40 are faults on model 27 and are ignored on model 14.
    const struct {
        int flags;
        int model;
        int expected;
    } cases[] = {
        {0x01, 14, Result::NoPaper},           {0x03, 14, Result::NoPaper},
        {0x02, 14, Result::NoPrinterLink},     {0x06, 14, Result::NoPrinterLink},
        {0x04, 14, Result::PrinterFailure},    {0x08, 14, Result::CutterFailure},
        {0x10, 14, Result::PrintHeadOverheat}, {0x30, 27, Result::PrintHeadOverheat},
        {0x20, 27, Result::DocPrinterBufferEmpty}, {0x40, 27, Result::DocPrinterBufferFull},
        {0x20, 14, 0},                         {0x40, 14, 0},
        {0x00, 27, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flags << " on " << c.model);
        DeviceRig rig(Wire::V2Pty, c.model);
        rig.model.setPrinterFlags(c.flags);
        // The faults come to light in the wait for the end of a report: a report that has left its
        // running mode is not yet a printed one.
        EXPECT_EQ(rig.run([&] { rig.drv->waitEOR(42, 2000, 0); }), c.expected);
    }
}

TEST_P(DriverCore, EnablingAnEnabledDriverSendsNothing)
{
    DeviceRig rig(GetParam());
    // Measured on the link itself, so traffic that belongs to no command would be noticed too.
    const size_t before = rig.link->received().size();
    // The result tells whether this call has switched the driver on, so it is false for a driver
    // already enabled and for switching off, and true at the end.
    EXPECT_FALSE(rig.drv->enable(1));
    EXPECT_TRUE(rig.drv->isEnable());
    EXPECT_EQ(rig.link->received().size(), before);
    EXPECT_FALSE(rig.drv->enable(0));
    EXPECT_FALSE(rig.drv->isEnable());
    EXPECT_TRUE(rig.drv->enable(1));
}

TEST_P(DriverCore, LaterOperationsAreNotSupportedAndSendNothing)
{
    DeviceRig rig(GetParam());
    EXPECT_EQ(rig.run([&] { rig.drv->writeFiscalProperty(rig.props); }), Result::NotSupported);
    EXPECT_EQ(rig.run([&] { rig.drv->getOFDExchangeStatus(rig.props); }), Result::NotSupported);
    EXPECT_TRUE(rig.commands().empty());
}

TEST(DriverLifeCycle, DeletedWhilePollThreadDeliversTunnelData)
{
    // The moment of deletion against the arriving data differs from run to run; several rounds
    // give an overlap more chances to occur.
    for (int round = 0; round < 3; ++round) {
        DeviceRig rig(Wire::V3Tcp);
        rig.drv->setModemMode(ModemAsync);
        auto *modem = static_cast<Ovra::OvraRegnPort *>(rig.drv->modemDevice());
        // The port is put into the open state directly, with no command to the register.
        modem->setState(Ovra::OvraRegnPort::Open);
        // As opening the tunnel will.
        rig.drv->protocol()->startWaitAsync();
        // Twenty packets that nobody asked for, enough that some can still be under way after the
        // first has been read.
        for (int i = 0; i < 20; ++i)
            rig.emulator->push({0xE3, 0x01, 0x00, 'm', uint8_t(i)});
        // Waiting for the first bytes makes sure that the polling has really begun. Deleting the
        // driver earlier would pass without testing anything.
        ASSERT_TRUE(waitUntil([&] {
            unsigned char b[4];
            return modem->read(b, sizeof b) > 0;
        }));
        // The rest may still be on its way while the driver goes.
        rig.drv.reset();
    }
}

TEST(TunnelPort, BufferReadPurge)
{
    DeviceRig rig(Wire::V2Pty);
    Ovra::OvraRegnPort *port = static_cast<Ovra::OvraRegnPort *>(rig.drv->pinPadDevice());
    EXPECT_EQ(port->state(), Ovra::OvraRegnPort::Closed);
    EXPECT_EQ(port->maxBlockSize(), 1024);
    EXPECT_EQ(static_cast<Ovra::OvraRegnPort *>(rig.drv->wiFiDevice())->port(), 2);
    const unsigned char data[] = {1, 2, 3, 4};
    unsigned char out[10] = {};
    port->addData(data, 4);
    // A null block is ignored whatever its length: the reads below find four bytes, not seven.
    port->addData(nullptr, 3);
    EXPECT_EQ(port->read(out, 3), 3);
    // A read returns what there is, here the one byte left of four, without waiting for the ten
    // asked for.
    EXPECT_EQ(port->read(out, 10), 1);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(port->read(out, 10), 0);
    port->addData(data, 4);
    // After the purge the four bytes just added are gone, and the next read finds an empty buffer.
    port->purge();
    EXPECT_EQ(port->read(out, 10), 0);
}

TEST_P(DriverCore, InterruptedStorageDocumentsArePrintedAgainInTheirMode)
{
    // A fix runs after the continued print failed to help; the print alone is tried once.
    const struct {
        // byte6 names the interrupted document and failures is how often the header is refused.
        // Two refusals get as far as printing the document again; the third in the fifth row gives
        // the error to the caller. For byte6 4 there is nothing beyond the continued print, so its
        // second refusal is already final.
        int byte6;
        int failures;
        int expected;
        int mode;  // the mode the fix runs in (-1: no mode change)
        Bytes fix; // the command that prints the document again
    } cases[] = {
        {1, 2, 0, 6, {0xA6}},
        {2, 2, 0, 1, {0x9A, 0x00}},
        {5, 2, 0, 6, {0xA7}},
        {6, 2, 0, 2, {0x67, 0x09}},
        {1, 3, Result::RegistrationReportInterrupted, 6, {0xA6}},
        {4, 1, 0, -1, {Cmd::ContinuePrint}},
        {4, 2, Result::ReportInterrupted, -1, {Cmd::ContinuePrint}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.byte6 << " failing " << c.failures);
        DeviceRig rig(GetParam());
        // Code 0x0301 in the third and fourth byte, followed by the number of the document.
        rig.model.setRegister(55, {0, 0, 0x03, 0x01, uint8_t(c.byte6), 0});
        rig.model.failNext(Cmd::PrintHeader, regnemu::RegisterModel::StorageError, c.failures);
        EXPECT_EQ(rig.run([&] { rig.drv->query(bytes({Cmd::PrintHeader})); }), c.expected);
        const std::vector<Bytes> sent = rig.commands();
        // The first match is enough, since the checks below ask what came before it.
        const auto fix = std::find(sent.begin(), sent.end(), c.fix);
        ASSERT_NE(fix, sent.end());
        if (c.mode >= 0) {
            // No password is set in this test, and the entry carries 30.
            const Bytes entry{Cmd::EnterMode, uint8_t(c.mode), 0, 0, 0, 0x30};
            // The search stops at the printing command and returns that position when nothing is
            // found, so a mode entered too late fails here.
            EXPECT_NE(std::find(sent.begin(), fix, entry), fix);
        }
        if (c.expected == 0) {
            // After a successful recovery the caller's own command goes out again, and goes last.
            EXPECT_EQ(sent.back(), Bytes{Cmd::PrintHeader});
        }
        // The register is back in mode 0 even where the recovery did not help.
        EXPECT_EQ(rig.model.mode(), 0);
    }
}

TEST_P(DriverCore, ShortAnswersAreInvalidData)
{
    DeviceRig rig(GetParam());
    // One byte cannot hold the widths for receipt, journal and slip.
    rig.model.setRegister(24, {0x42});
    EXPECT_EQ(rig.run([&] { rig.drv->updateChequeLineWidth(rig.props); }), Result::BadDeviceData);
    // The answer is checked before anything is stored. A half-filled set of widths would be taken
    // as known by later prints, which read them just once.
    EXPECT_FALSE(rig.props[PropertyId::CharLineLength].isSet());
    rig.model.on(Cmd::ShortStatus, [](regnemu::RegisterModel &, const Bytes &) {
        regnemu::Reply r;
        // Long enough to look like a good answer, but it ends before the state the caller needs.
        r.bytes = {'U', 0x00};
        return r;
    });
    EXPECT_EQ(rig.run([&] { rig.drv->getState(); }), Result::BadDeviceData);
}

TEST(DriverTables, CaptionsAndValuesAreLookedUpInTheModelsLists)
{
    // A row with -1 ends each list, here and in the two tables below; a search has no other way to
    // know the length.
    static const ValueMapEntry choices[] = {{0, L"нет"}, {1, L"да"}, {-1, nullptr}};
    static const Trfk captions[] = {{0, 6, 1, 1, 9, 0, nullptr}, {-1, 0, 0, 0, 0, 0, nullptr}};
    // Number 2 stands here twice with different tables, 2 and 9, to show which row a lookup takes.
    static const Trfk values[] = {{2, 2, 1, 3, 2, 0, choices},
                                  {2, 9, 9, 9, 2, 0, nullptr},
                                  {-1, 0, 0, 0, 0, 0, nullptr}};
    // Two of the four lists are left null, as for a model without them; a lookup in such a list
    // has to find nothing.
    static const Tables tables{nullptr, captions, nullptr, values};
    // 0x1D9 has the bit 0x40 set and 0x200 clear, which the flag checks at the end rely on.
    OvraDrv drv(27, 0x1D9, &tables, new Ovra::Ovra20Protocol);
    Properties p;
    EXPECT_TRUE(drv.isCaptionSupported(0, p));
    EXPECT_FALSE(drv.isCaptionSupported(2, p));
    EXPECT_TRUE(drv.isValueSupported(2, p));
    EXPECT_FALSE(drv.isValueSupported(0, p));
    // The first row of a number counts.
    EXPECT_EQ(drv.getTrfk(3, 2)->table, 2);
    // Lists are counted from 0, so 3 is the values and 2 is one of the null ones.
    EXPECT_EQ(drv.getTrfk(2, 2), nullptr);
    EXPECT_TRUE(drv.isFlag(0x40));
    EXPECT_FALSE(drv.isFlag(0x200));
    EXPECT_TRUE(drv.isModel(27));
}
