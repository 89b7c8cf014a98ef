// The integer getters and their few special members, over the property table.
#include "driverlog.h"
#include "objecttest.h"
#include "propertyid.h"
#include "scripteddriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using Nox::Regn::IRegn;
using Nox::Regn::PropertyId;
using Nox::Regn::Regn;

namespace {

// The initialiser is called for its effect and runs during static initialisation, so the log
// folder is chosen before gtest builds the first fixture and before a DriverLog in these tests
// reads anything.
const std::string logFolder = logIntoTempFolder(3);

// The fixture registers its script under this model number.
constexpr int kScripted = 27;
// The support queries must answer 0 for this model even when asked about a number that
// kListedModel does list.
constexpr int kNoDriverModel = 66;
// A model whose real register driver knows its caption and value lists; it is
// made, never linked.
constexpr int kListedModel = 24;
// A caption and value number no model lists.
constexpr int kUnlistedNumber = 9999;

// One row ties a getter to the table entry it must read. The name does double duty: it labels a
// failure and it is the text expected in the driver log, so it has to match the method's logged
// name exactly.
struct Getter {
    const char *name;
    // The int returned is the call's result, 0 or -1; the property's value comes back through the
    // pointer.
    int (IRegn::*get)(int *);
    // Index into the table that testProperties() returns. A wrong index here fails the first test,
    // because there each entry holds a number of its own.
    unsigned property;
};

// Inputs the caller set and outputs of the commands.
const Getter inputGetters[] = {
    {"get_Model", &IRegn::get_Model, 0},
    {"get_BarcodeProportions", &IRegn::get_BarcodeProportions, 5},
    {"get_TextWrap", &IRegn::get_TextWrap, 9},
    {"get_Alignment", &IRegn::get_Alignment, 10},
    {"get_CaptionPurpose", &IRegn::get_CaptionPurpose, 11},
    {"get_DocNumber", &IRegn::get_DocNumber, 12},
    {"get_PrintBarcodeText", &IRegn::get_PrintBarcodeText, 13},
    {"get_SlipDocOrientation", &IRegn::get_SlipDocOrientation, 14},
    {"get_TypeClose", &IRegn::get_TypeClose, 15},
    {"get_CheckType", &IRegn::get_CheckType, 16},
    {"get_CheckNumber", &IRegn::get_CheckNumber, 17},
    {"get_CheckState", &IRegn::get_CheckState, 18},
    {"get_RegisterNumber", &IRegn::get_RegisterNumber, 19},
    {"get_ValuePurpose", &IRegn::get_ValuePurpose, 21},
    {"get_PLUNumber", &IRegn::get_PLUNumber, 22},
    {"get_Department", &IRegn::get_Department, 23},
    {"get_DiscountType", &IRegn::get_DiscountType, 24},
    {"get_ReportType", &IRegn::get_ReportType, 25},
    {"get_Mode", &IRegn::get_Mode, 27},
    {"get_BarcodeType", &IRegn::get_BarcodeType, 28},
    {"get_Height", &IRegn::get_Height, 29},
    {"get_Session", &IRegn::get_Session, 31},
    {"get_CharLineLength", &IRegn::get_CharLineLength, 36},
    {"get_SlipCharLineLength", &IRegn::get_SlipCharLineLength, 37},
    {"get_JrnCharLineLength", &IRegn::get_JrnCharLineLength, 38},
    {"get_PixelLineLength", &IRegn::get_PixelLineLength, 39},
    {"get_SlipPixelLineLength", &IRegn::get_SlipPixelLineLength, 40},
    {"get_JrnPixelLineLength", &IRegn::get_JrnPixelLineLength, 41},
    {"get_Count", &IRegn::get_Count, 53},
    {"get_PrintPurpose", &IRegn::get_PrintPurpose, 58},
    {"get_Codepage", &IRegn::get_Codepage, 60},
    {"get_ClearFlag", &IRegn::get_ClearFlag, 63},
    {"get_BarcodeRows", &IRegn::get_BarcodeRows, 65},
    {"get_BarcodeColumns", &IRegn::get_BarcodeColumns, 66},
    {"get_Table", &IRegn::get_Table, 70},
    {"get_Row", &IRegn::get_Row, 71},
    {"get_Field", &IRegn::get_Field, 72},
    {"get_FieldType", &IRegn::get_FieldType, 73},
    {"get_FileSize", &IRegn::get_FileSize, 76},
    {"get_SessionEnd", &IRegn::get_SessionEnd, 82},
    {"get_UnitType", &IRegn::get_UnitType, 83},
    {"get_Width", &IRegn::get_Width, 84},
    {"get_PictureNumber", &IRegn::get_PictureNumber, 85},
    {"get_LeftMargin", &IRegn::get_LeftMargin, 86},
    {"get_PictureState", &IRegn::get_PictureState, 87},
    {"get_Memory", &IRegn::get_Memory, 88},
    {"get_Operator", &IRegn::get_Operator, 89},
    {"get_FontBold", &IRegn::get_FontBold, 91},
    {"get_FontItalic", &IRegn::get_FontItalic, 92},
    {"get_FontNegative", &IRegn::get_FontNegative, 93},
    {"get_FontUnderline", &IRegn::get_FontUnderline, 94},
    {"get_FontDblWidth", &IRegn::get_FontDblWidth, 96},
    {"get_ReceiptFont", &IRegn::get_ReceiptFont, 97},
    {"get_ReceiptFontHeight", &IRegn::get_ReceiptFontHeight, 98},
    {"get_ReceiptBrightness", &IRegn::get_ReceiptBrightness, 99},
    {"get_ReceiptLinespacing", &IRegn::get_ReceiptLinespacing, 100},
    {"get_JournalFont", &IRegn::get_JournalFont, 101},
    {"get_JournalFontHeight", &IRegn::get_JournalFontHeight, 102},
    {"get_JournalBrightness", &IRegn::get_JournalBrightness, 103},
    {"get_JournalLinespacing", &IRegn::get_JournalLinespacing, 104},
    {"get_Destination", &IRegn::get_Destination, 105},
    {"get_TaxNumber", &IRegn::get_TaxNumber, 106},
    {"get_BarcodePrintType", &IRegn::get_BarcodePrintType, 108},
    {"get_BarcodeControlCode", &IRegn::get_BarcodeControlCode, 109},
    {"get_BarcodeCorrection", &IRegn::get_BarcodeCorrection, 110},
    {"get_BarcodeEncoding", &IRegn::get_BarcodeEncoding, 111},
    {"get_BarcodeEncodingMode", &IRegn::get_BarcodeEncodingMode, 112},
    {"get_FeedValue", &IRegn::get_FeedValue, 113},
    {"get_RcpCharLineLength", &IRegn::get_RcpCharLineLength, 114},
    {"get_RcpPixelLineLength", &IRegn::get_RcpPixelLineLength, 115},
    {"get_SlotNumber", &IRegn::get_SlotNumber, 117},
    {"get_LogicalNumber", &IRegn::get_LogicalNumber, 118},
    {"get_OperationType", &IRegn::get_OperationType, 119},
    {"get_DiscountNumber", &IRegn::get_DiscountNumber, 121},
    {"get_CounterType", &IRegn::get_CounterType, 122},
    {"get_PowerSupplyState", &IRegn::get_PowerSupplyState, 123},
    {"get_BarcodePixelProportions", &IRegn::get_BarcodePixelProportions, 125},
    {"get_BarcodePackingMode", &IRegn::get_BarcodePackingMode, 126},
    {"get_BarcodeUseProportions", &IRegn::get_BarcodeUseProportions, 127},
    {"get_BarcodeUseRows", &IRegn::get_BarcodeUseRows, 128},
    {"get_BarcodeUseColumns", &IRegn::get_BarcodeUseColumns, 129},
    {"get_BarcodeUseCorrection", &IRegn::get_BarcodeUseCorrection, 130},
    {"get_BarcodeUseCodeWords", &IRegn::get_BarcodeUseCodeWords, 131},
    {"get_BarcodeInvert", &IRegn::get_BarcodeInvert, 132},
    {"get_BarcodeNumber", &IRegn::get_BarcodeNumber, 134},
    {"get_DrawerOnTimeout", &IRegn::get_DrawerOnTimeout, 135},
    {"get_DrawerOffTimeout", &IRegn::get_DrawerOffTimeout, 136},
    {"get_DrawerOnQuantity", &IRegn::get_DrawerOnQuantity, 137},
    {"get_Frequency", &IRegn::get_Frequency, 138},
    {"get_Duration", &IRegn::get_Duration, 139},
    {"get_FileOpenMode", &IRegn::get_FileOpenMode, 141},
    {"get_FileOpenType", &IRegn::get_FileOpenType, 142},
    {"get_FileOffset", &IRegn::get_FileOffset, 143},
    {"get_FileReadSize", &IRegn::get_FileReadSize, 144},
    {"get_PowerSupplyType", &IRegn::get_PowerSupplyType, 145},
    {"get_StepCounterType", &IRegn::get_StepCounterType, 146},
    {"get_BarcodeDeferredPrint", &IRegn::get_BarcodeDeferredPrint, 147},
    {"get_ScannerMode", &IRegn::get_ScannerMode, 148},
    {"get_PinPadMode", &IRegn::get_PinPadMode, 149},
    {"get_ModemMode", &IRegn::get_ModemMode, 150},
    {"get_ReadSize", &IRegn::get_ReadSize, 151},
    {"get_NeedResultFlag", &IRegn::get_NeedResultFlag, 152},
    {"get_WriteSize", &IRegn::get_WriteSize, 153},
    {"get_ModemConnectionType", &IRegn::get_ModemConnectionType, 154},
    {"get_ModemPort", &IRegn::get_ModemPort, 156},
    {"get_ModemStatus", &IRegn::get_ModemStatus, 157},
    {"get_ModemSignal", &IRegn::get_ModemSignal, 158},
    {"get_WiFiStatus", &IRegn::get_WiFiStatus, 201},
    {"get_FNFiscal", &IRegn::get_FNFiscal, 202},
    {"get_ENVDMode", &IRegn::get_ENVDMode, 203},
    {"get_ENVDEnabled", &IRegn::get_ENVDEnabled, 206},
    {"get_TaxNumeration", &IRegn::get_TaxNumeration, 207},
    {"get_DocNumberEnd", &IRegn::get_DocNumberEnd, 208},
    {"get_BarcodeOverlay", &IRegn::get_BarcodeOverlay, 209},
    {"get_PositionQuantityType", &IRegn::get_PositionQuantityType, 210},
    {"get_BatteryCharge", &IRegn::get_BatteryCharge, 211},
    {"get_UseOnlyTaxNumber", &IRegn::get_UseOnlyTaxNumber, 212},
    {"get_CheckAttributeNumber", &IRegn::get_CheckAttributeNumber, 213},
};

// Results of the register reads and fiscal-storage inputs read back.
const Getter resultGetters[] = {
    {"get_EKLZFlags", &IRegn::get_EKLZFlags, 77},
    {"get_EKLZKPKNumber", &IRegn::get_EKLZKPKNumber, 78},
    {"get_SummPointPosition", &IRegn::get_SummPointPosition, 26},
    {"get_AdvancedMode", &IRegn::get_AdvancedMode, 55},
    {"get_BottomMargin", &IRegn::get_BottomMargin, 167},
    {"get_EKLZKPK", &IRegn::get_EKLZKPK, 168},
    {"get_BarcodeVersion", &IRegn::get_BarcodeVersion, 169},
    {"get_FiscalPropertyNumber", &IRegn::get_FiscalPropertyNumber, 173},
    {"get_FiscalPropertyType", &IRegn::get_FiscalPropertyType, 175},
    {"get_CounterDimension", &IRegn::get_CounterDimension, 177},
    {"get_NetworkError", &IRegn::get_NetworkError, 178},
    {"get_OFDError", &IRegn::get_OFDError, 179},
    {"get_FNError", &IRegn::get_FNError, 180},
    {"get_TimeoutACK", &IRegn::get_TimeoutACK, 183},
    {"get_TimeoutENQ", &IRegn::get_TimeoutENQ, 184},
    {"get_FNState", &IRegn::get_FNState, 171},
    {"get_TaxMode", &IRegn::get_TaxMode, 186},
    {"get_PositionType", &IRegn::get_PositionType, 187},
    {"get_PositionPaymentType", &IRegn::get_PositionPaymentType, 188},
    {"get_FfdVersion", &IRegn::get_FfdVersion, 189},
    {"get_DeviceFfdVersion", &IRegn::get_DeviceFfdVersion, 190},
    {"get_FNFfdVersion", &IRegn::get_FNFfdVersion, 191},
    {"get_CommandCode", &IRegn::get_CommandCode, 192},
    {"get_ErrorCode", &IRegn::get_ErrorCode, 193},
    {"get_JournalDataType", &IRegn::get_JournalDataType, 220},
    {"get_JournalAttributesType", &IRegn::get_JournalAttributesType, 221},
    {"get_JournalDocumentType", &IRegn::get_JournalDocumentType, 222},
};

// Base of the tests below. They write the property table directly and read it back through the
// public getters, so no setter stands between the value stored and the value expected. No test
// here enables the device, which is why a command such as Beep can be used to leave a known
// failure in the result record.
class IntegerAccessors : public ::testing::Test
{
protected:
    IntegerAccessors() : model(script, kScripted), regn(new Regn) {}

    // Hands out a reference into the live table, so an assignment to it changes what the next
    // getter call sees.
    Value &property(unsigned id) { return regn->testProperties()(id); }
    // Reads the result record through the object's own getter. get_ResultCode is deliberately
    // absent from both tables, as it reports the record that the other getters must leave alone.
    int resultCode()
    {
        int code = 0;
        regn->get_ResultCode(&code);
        return code;
    }
    // Visits the input getters and then the result getters, 118 + 27 = 145 in all. The callable is
    // passed by value for each table entry and gets a reference to the static row.
    template <class F>
    void forEachGetter(F f)
    {
        for (const Getter &g : inputGetters)
            f(g);
        for (const Getter &g : resultGetters)
            f(g);
    }

    // Declaration order matters: the model is constructed from the script, so the script comes
    // first, and the object under test comes last so that it is destroyed before either of them.
    Script script;
    ScriptedModel model;
    std::unique_ptr<Regn> regn;
};

// Checks four things for each row: the value comes from the right entry, a null pointer is
// accepted, each call is logged once, and a successful getter does not clear the error left by an
// earlier command.
TEST_F(IntegerAccessors, EveryGetterReadsItsOwnPropertyAndKeepsTheRecord)
{
    // The counts are pinned, so a row dropped by accident fails here instead of silently shrinking
    // the coverage. Adding or removing a getter means changing the number too.
    EXPECT_EQ(sizeof inputGetters / sizeof *inputGetters, 118u);
    EXPECT_EQ(sizeof resultGetters / sizeof *resultGetters, 27u);
    // Every entry distinct, so that a getter reading another entry shows.
    for (unsigned id = 0; id < Nox::Regn::kPropertyCount; ++id)
        property(id) = int(1000 + id);
    // The command has to fail first: with a record of 0, the check at the end could not tell a
    // getter that resets the record from one that keeps it.
    ASSERT_EQ(regn->Beep(), -1);
    forEachGetter([&](const Getter &g) {
        // Made anew for each getter, so the lines compared below belong to this getter's two calls
        // and not to those of the previous rows.
        const DriverLog log;
        int value = -1;
        EXPECT_EQ((regn.get()->*g.get)(&value), 0) << g.name;
        // For example get_Codepage is listed with 60, so it must give 1060; 1061 would mean that
        // it reads its neighbour.
        EXPECT_EQ(value, int(1000 + g.property)) << g.name;
        // A plain getter treats a null pointer as nothing to fill in and still succeeds, unlike
        // the support queries tested further down.
        EXPECT_EQ((regn.get()->*g.get)(nullptr), 0) << g.name;
        // Two lines, one for the call with a pointer and one for the null call, both of the form
        // ">> get_Model()". The log shows neither the argument nor the value.
        EXPECT_EQ(log.lines(), std::vector<std::string>(2, std::string(">> ") + g.name + "()"));
    });
    // After 290 successful calls, two for each of the 145 getters, the code is still the one Beep
    // left.
    EXPECT_EQ(resultCode(), -11);
}

// Entries can hold text, and a getter must turn it into an int without failing. The cases run over
// both tables, so the conversion has to be the same for each getter.
TEST_F(IntegerAccessors, GettersReadTheLeadingInteger)
{
    // Reading stops at the first character that cannot continue the integer: "12.500000" gives 12
    // and the sign of "-3" is kept. Text with no digits at the front, whether empty or "x5", gives
    // 0 and not an error.
    const struct {
        const wchar_t *text;
        int value;
    } cases[] = {{L"12.500000", 12}, {L"-3", -3}, {L"", 0}, {L"x5", 0}};
    for (const auto &c : cases) {
        forEachGetter([&](const Getter &g) {
            property(g.property) = c.text;
            // None of the cases expects -1, so a getter that leaves its output untouched is
            // caught.
            int value = -1;
            (regn.get()->*g.get)(&value);
            EXPECT_EQ(value, c.value) << g.name << " " << utf8(c.text);
        });
    }
    // An entry never written reads 0.
    int linespacing = -1;
    // Needs an object of its own: the loops above have already written text into this entry of the
    // fixture's object.
    EXPECT_EQ(Regn().get_JournalLinespacing(&linespacing), 0);
    EXPECT_EQ(linespacing, 0);
}

// Row for a getter that fills three outputs from three separate entries, used for dates and times.
struct TripleGetter {
    const char *name;
    int (IRegn::*get)(int *, int *, int *);
    // Listed in the order of the method's pointers, which is not always ascending: the first
    // pointer of get_Time is filled from entry 49 and the third from 47.
    unsigned properties[3];
};

// The dates take ascending entries only in get_Date; the other three rows count downwards, as with
// 216, 215, 214 for get_TimeEnd. Sorting the numbers would swap the first and third outputs and
// break the test.
const TripleGetter tripleGetters[] = {
    {"get_Date", &IRegn::get_Date, {50, 51, 52}},
    {"get_Time", &IRegn::get_Time, {49, 48, 47}},
    {"get_DateEnd", &IRegn::get_DateEnd, {81, 80, 79}},
    {"get_TimeEnd", &IRegn::get_TimeEnd, {216, 215, 214}},
};

// Each pointer is optional on its own, so a caller may ask for the month alone. The test covers
// all three pointers, each one by itself, and none.
TEST_F(IntegerAccessors, TripleGettersFillEachPointerGivenAlone)
{
    // Must run before the loop writes the entries: it checks the date a new object starts with, 1
    // January 1998.
    int day = 0, month = 0, year = 0;
    EXPECT_EQ(regn->get_Date(&day, &month, &year), 0);
    // The parts are folded into one number so that a single comparison covers them: 10000 + 100 +
    // 1998 = 12098.
    EXPECT_EQ(day * 10000 + month * 100 + year, 1 * 10000 + 1 * 100 + 1998);

    ASSERT_EQ(regn->Beep(), -1);
    for (const TripleGetter &g : tripleGetters) {
        // Three different values, so that swapped outputs show. They also prove that nothing is
        // range-checked: for get_Date the 59 sits in the month entry and must come back as it is.
        const int values[3] = {23, 59, 58};
        for (int i = 0; i < 3; ++i)
            property(g.properties[i]) = values[i];
        int out[3] = {-1, -1, -1};
        // Opened once per getter, outside the loop over single pointers, since the line count
        // below spans all the calls.
        const DriverLog log;
        EXPECT_EQ((regn.get()->*g.get)(&out[0], &out[1], &out[2]), 0) << g.name;
        EXPECT_EQ(std::vector<int>(out, out + 3), std::vector<int>(values, values + 3)) << g.name;
        // With alone = 1 only the middle pointer is given, and the array must end as -1, 59, -1:
        // the requested value is there and its neighbours are untouched.
        for (int alone = 0; alone < 3; ++alone) {
            int only[3] = {-1, -1, -1};
            int *pointers[3] = {nullptr, nullptr, nullptr};
            pointers[alone] = &only[alone];
            EXPECT_EQ((regn.get()->*g.get)(pointers[0], pointers[1], pointers[2]), 0) << g.name;
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(only[i], i == alone ? values[i] : -1) << g.name << " pointer " << alone;
        }
        EXPECT_EQ((regn.get()->*g.get)(nullptr, nullptr, nullptr), 0) << g.name;
        // One full call, three with a single pointer and one with none make five identical lines.
        EXPECT_EQ(log.lines(), std::vector<std::string>(5, std::string(">> ") + g.name + "()"));
    }
    EXPECT_EQ(resultCode(), -11);
}

// These two members compute an answer instead of reading an entry: they take the number stored in
// another property and look it up for the configured model. They also differ from the plain
// getters in refusing a null output.
TEST_F(IntegerAccessors, SupportQueriesAskTheModelsLists)
{
    struct Query {
        const char *name;
        int (IRegn::*get)(int *);
        // The entry that holds the number being asked about; the query itself takes no such
        // argument.
        PropertyId::Id number;
        int listed;  // a number the model lists
    };
    // Caption 0 is a listed number, so a zero in CaptionPurpose has to be looked up like any other
    // and not taken as "nothing asked".
    const Query queries[] = {
        {"get_ValueIsSupported", &IRegn::get_ValueIsSupported, PropertyId::ValuePurpose, 46},
        {"get_CaptionIsSupported", &IRegn::get_CaptionIsSupported, PropertyId::CaptionPurpose, 0},
    };
    ASSERT_EQ(regn->Beep(), -1);
    for (const Query &q : queries) {
        // Needed in each round, because the previous one ended with the model that has no driver.
        configure(*regn, kListedModel);
        // Repeated after configure, so that the record compared below is certain to come from this
        // failure.
        ASSERT_EQ(regn->Beep(), -1);
        int supported = -1;
        property(q.number) = q.listed;
        EXPECT_EQ((regn.get()->*q.get)(&supported), 0) << q.name;
        EXPECT_EQ(supported, 1) << q.name;
        property(q.number) = kUnlistedNumber;
        EXPECT_EQ((regn.get()->*q.get)(&supported), 0) << q.name;
        // An unlisted number is an answer and not an error: the call returns 0 and the output says
        // 0.
        EXPECT_EQ(supported, 0) << q.name;
        // A null out fails, leaving the record as it was.
        EXPECT_EQ((regn.get()->*q.get)(nullptr), -1) << q.name;
        EXPECT_EQ(resultCode(), -11) << q.name;

        configure(*regn, kNoDriverModel);
        property(q.number) = q.listed;
        // The output still holds 0 from the unlisted number, the very value expected next, so
        // without this reset a call that wrote nothing would pass.
        supported = -1;
        EXPECT_EQ((regn.get()->*q.get)(&supported), 0) << q.name;
        EXPECT_EQ(supported, 0) << q.name;
        EXPECT_EQ((regn.get()->*q.get)(nullptr), -1) << q.name;
    }
}

}  // namespace
