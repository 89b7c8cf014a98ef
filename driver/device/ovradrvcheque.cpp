// Receipts and documents: opening, positions, discounts, taxes, payments,
// closing, text lines, raw data, the receipt's line widths.
#include "ovradrv.h"

#include "answer.h"
#include "noxerror.h"
#include "noxlog.h"
#include "ovracodes.h"
#include "ovraprotocol.h"
#include "printtext.h"
#include "propertyid.h"

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {

// Bad-parameter numbers that only the receipt commands use.
enum BadParam {
    SecondParam = -12, MinuteParam = -13, HourParam = -14, DayParam = -15, MonthParam = -16,
    TypeCloseParam = -10, PointPositionParam = -46, CheckTypeParam = -80,
};

// Sums go as packed decimal, two digits to a byte: five bytes hold at most 9999999999.
constexpr int kSummBytes = 5;
// Percentages take three bytes, six digits, in place of the five of a sum.
constexpr int kPercentBytes = 3;
constexpr int kRawDataPiece = 38;
// One leading byte and the seven decimal bytes that summ() reads from position 1.
constexpr int kCashSummAnswer = 8;
constexpr int kPaymentWithoutResultModel = 77;
constexpr int kOpenChequeMs = 20000;
constexpr int kCloseChequeMs = 45000;
constexpr int kChequeCopyMs = 60000;
constexpr int kChequeCopyWaitMs = 10000;
constexpr int kChequeCopyReport = 42;
constexpr unsigned char kDoubleWidthMark = 0x09;
// Commands the register answers with nothing but its verdict: asked with a
// result all the same, since protocol 3 otherwise drops a refusal (no paper)
// and a lost line would be reported as printed.
constexpr int kVerdictFlags = Ovra::OvraDrv::kDefaultFlags;
// NoPrintFlag is the bit openCheque adds to its flags. FieldHeaderBytes is the head of the
// FormattedText command, after which the text is appended.
enum { NoPrintFlag = 4, FieldHeaderBytes = 12 };

// The register's tape code for a print purpose (0 → 1, 1 → 2, 2 → 3).
int tapeOf(int purpose)
{
    if (purpose < PrintReceipt || purpose > PrintBoth)
        raiseError(Result::BadValue, Param::PrintPurpose, L"");
    return purpose + 1;
}

int destinationByte(int destination)
{
    if (destination != DestinationCheque && destination != DestinationPosition)
        raiseError(Result::BadValue, Param::Destination, L"");
    return destination;
}

}  // namespace

int OvraDrv::modeFlags(Properties &properties) const
{
    // Returns the property unmasked. Each caller cuts out the bits its command takes: bit 0 for
    // taxes and text, the two low bits for a registration.
    return properties[PropertyId::ModeFlags].toInt();
}

// Simple commands -----------------------------------------------------------------

int OvraDrv::printHeader(Properties &)
{
    query(commandOf({Command::PrintHeader}));
    return 0;
}

int OvraDrv::printFooter(Properties &)
{
    query(commandOf({Command::PrintFooter}));
    return 0;
}

int OvraDrv::cancelCheque(Properties &)
{
    query(commandOf({Command::CancelCheque}));
    return 0;
}

int OvraDrv::resetLastDiscount(Properties &)
{
    query(commandOf({Command::ResetDiscount}));
    return 0;
}

int OvraDrv::beginDocument(Properties &)
{
    query(commandOf({Command::BeginDocument, 0x00, 0x04}), kVerdictFlags);
    return 0;
}

int OvraDrv::setPointPosition(int position, Properties &)
{
    CmdBuf command = commandOf({Command::SetPointPosition});
    appendByte(command, position, PointPositionParam);
    query(command);
    return 0;
}

int OvraDrv::setDate(int day, int month, int year, Properties &)
{
    CmdBuf command = commandOf({Command::SetDate});
    appendBcd(command, day, 1, DayParam);
    appendBcd(command, month, 1, MonthParam);
    // Keeps the last two digits: 2024 gives 24. The added 100 brings a negative remainder back
    // into range, so -1 gives 99 and the field cannot be out of bounds.
    appendBcd(command, ((year % 100) + 100) % 100, 1, Param::None);
    query(command);
    return 0;
}

int OvraDrv::setTime(int hour, int minute, int second, Properties &)
{
    CmdBuf command = commandOf({Command::SetTime});
    appendBcd(command, hour, 1, HourParam);
    appendBcd(command, minute, 1, MinuteParam);
    appendBcd(command, second, 1, SecondParam);
    query(command);
    return 0;
}

int OvraDrv::openCheque(int flags, ChequeType type, Properties &properties)
{
    CmdBuf command = commandOf({Command::OpenCheque});
    // With the property not set the receipt is printed; only an explicit false suppresses it.
    const bool print = properties[PropertyId::PrintCheck].isSet() ? properties[PropertyId::PrintCheck].toBool() : true;
    // The caller's flags are cut to bit 0 before NoPrintFlag is added, so the sum cannot carry
    // into other bits: flag 1 without printing gives 5.
    command.push_back((unsigned char)((flags & 1) + (print ? 0 : NoPrintFlag)));
    appendByte(command, type, CheckTypeParam);
    query(command, kDefaultFlags, kOpenChequeMs);
    return 0;
}

int OvraDrv::closeCheque(int flags, int paymentType, Properties &p)
{
    CmdBuf command = commandOf({Command::CloseCheque});
    appendByte(command, flags, Param::None);
    // Payment types count from 0 for the caller and from 1 in the command, as in paymentCommand.
    appendBcd(command, paymentType + 1, 1, TypeCloseParam);
    // The sum field keeps its five bytes although this call takes no sum from the caller.
    command.append(CmdBuf(kSummBytes));
    query(command, kDefaultFlags, kCloseChequeMs);
    // Reached only when the close command has returned without raising, so a refused close is not
    // journalled.
    journalLastDocument(p);
    return 0;
}

int OvraDrv::summTax(long long sum, DestinationType destination, int taxNumber, Properties &properties)
{
    CmdBuf command = commandOf({Command::SummTax});
    command.push_back((unsigned char)(modeFlags(properties) & 1));
    // The destination is checked while the command is being built, so a bad one raises before
    // anything is sent.
    command.push_back((unsigned char)destinationByte(destination));
    appendBcd(command, taxNumber, 1, Param::TaxNumber);
    appendBcd(command, sum, kSummBytes, Param::Summ);
    query(command);
    return 0;
}

int OvraDrv::stornoTax(long long sum, int taxNumber, Properties &properties)
{
    // Laid out as in summTax but without the destination byte, so the tax number follows the flags
    // directly.
    CmdBuf command = commandOf({Command::StornoTax});
    command.push_back((unsigned char)(modeFlags(properties) & 1));
    appendBcd(command, taxNumber, 1, Param::TaxNumber);
    appendBcd(command, sum, kSummBytes, Param::Summ);
    query(command);
    return 0;
}

// Text ---------------------------------------------------------------------------

int OvraDrv::printText(const std::wstring &text, Properties &properties)
{
    // Zero means the width has not been read yet. updateChequeLineWidth stores it, so later lines
    // normally skip this extra request.
    if (lineWidth_ == 0)
        updateChequeLineWidth(properties);
    // Text beyond the line width is dropped, not wrapped. Empty text becomes one space, so the
    // command still has a line to print. The max() keeps a negative width from turning into a huge
    // size_t.
    const std::wstring line = text.empty() ? std::wstring(L" ") : text.substr(0, size_t(std::max(lineWidth_, 0)));
    CmdBuf command = commandOf({Command::PrintLine});
    command.append(toOvra(line));
    query(command, kVerdictFlags);
    return 0;
}

int OvraDrv::addTextField(const std::wstring &text, Properties &properties)
{
    if (lineWidth_ == 0)
        updateChequeLineWidth(properties);
    // Fills only the flags, the tape and the style byte; fonts, heights, spacing and brightness
    // are not set here, unlike in doPrintFormattedText. The tape is always both, whatever the
    // print purpose property says.
    CmdBuf command(FieldHeaderBytes);
    command[0] = Command::FormattedText;
    command[1] = (unsigned char)(modeFlags(properties) & 1);
    command[2] = (unsigned char)tapeOf(PrintBoth);
    // Same bits as doPrintFormattedText puts in this byte: bold and negative together give 5.
    command[9] = (unsigned char)((properties[PropertyId::FontBold].toInt() ? 1 : 0) |
                                 (properties[PropertyId::FontUnderline].toInt() ? 2 : 0) |
                                 (properties[PropertyId::FontNegative].toInt() ? 4 : 0));
    command.append(toOvra(text.substr(0, size_t(std::max(lineWidth_, 0)))));
    query(command, kVerdictFlags);
    return 0;
}

int OvraDrv::printFormattedText(const std::wstring &text, Properties &p)
{
    // Gathers the whole style from the properties, so callers with a style of their own can use
    // doPrintFormattedText directly. The text is not cut to the line width on this path.
    doPrintFormattedText(text, modeFlags(p), p[PropertyId::FontDblWidth].toInt() != 0,
                         p[PropertyId::PrintPurpose].toInt(), p[PropertyId::ReceiptFont].toInt(),
                         p[PropertyId::JournalFont].toInt(), p[PropertyId::ReceiptFontHeight].toInt(),
                         p[PropertyId::JournalFontHeight].toInt(), p[PropertyId::ReceiptLinespacing].toInt(),
                         p[PropertyId::JournalLinespacing].toInt(), p[PropertyId::ReceiptBrightness].toInt(),
                         p[PropertyId::JournalBrightness].toInt(), p[PropertyId::FontNegative].toInt() != 0,
                         p[PropertyId::FontUnderline].toInt() != 0, p[PropertyId::FontBold].toInt() != 0);
    return 0;
}

void OvraDrv::doPrintFormattedText(const std::wstring &text, int flags, bool doubleWidth, int printPurpose,
                                   int receiptFont, int journalFont, int receiptFontHeight, int journalFontHeight,
                                   int receiptLinespacing, int journalLinespacing, int receiptBrightness,
                                   int journalBrightness, bool negative, bool underline, bool bold)
{
    // The double-width marks go in before toOvra converts the text, so they pass through the
    // conversion with it.
    const std::wstring sent = doubleWidth ? textDoubleWidth(text) : text.empty() ? std::wstring(L" ") : text;
    CmdBuf command(FieldHeaderBytes);
    command[0] = Command::FormattedText;
    command[1] = (unsigned char)(flags & 1);
    command[2] = (unsigned char)tapeOf(printPurpose);
    // Receipt font in the low four bits, journal font in the high four: fonts 2 and 3 give 0x32.
    command[3] = (unsigned char)(receiptFont | (journalFont << 4));
    // Height settings 0, 1 and 2 become codes 0, 1 and 3, for the journal shifted into the high
    // half. Receipt 2 with journal 1 gives 0x03 | 0x10 = 0x13.
    static const unsigned char receiptHeights[] = {0x00, 0x01, 0x03};
    static const unsigned char journalHeights[] = {0x00, 0x10, 0x30};
    // Both heights index the tables below, so these checks have to come before the lookup.
    if (receiptFontHeight < 0 || receiptFontHeight > 2)
        raiseError(Result::BadValue, Param::ReceiptFontHeight, L"");
    if (journalFontHeight < 0 || journalFontHeight > 2)
        raiseError(Result::BadValue, Param::JournalFontHeight, L"");
    command[4] = (unsigned char)(receiptHeights[receiptFontHeight] | journalHeights[journalFontHeight]);
    // Each value is paired with its own parameter number, so the error names the setting at fault.
    // With several bad values the first in this order is reported.
    const struct {
        int value, param;
    } nibbles[] = {
        {journalLinespacing, Param::JournalLinespacing}, {receiptLinespacing, Param::ReceiptLinespacing},
        {journalBrightness, Param::JournalBrightness},   {receiptBrightness, Param::ReceiptBrightness},
    };
    // Each value gets half a byte; without the check, 16 would lose its top bit and be sent as 0.
    for (const auto &n : nibbles)
        if (n.value < 0 || n.value > 15)
            raiseError(Result::BadValue, n.param, L"");
    // Receipt in the low half, journal in the high half: spacings 3 and 5 give 0x53.
    command[5] = (unsigned char)((receiptLinespacing & 0x0F) | (journalLinespacing << 4));
    command[6] = (unsigned char)((receiptBrightness & 0x0F) | (journalBrightness << 4));
    command[7] = 1;
    command[8] = 1;
    command[9] = (unsigned char)((bold ? 1 : 0) + (underline ? 2 : 0) + (negative ? 4 : 0));
    command.append(toOvra(sent));
    query(command, kVerdictFlags);
}

std::wstring OvraDrv::textDoubleWidth(const std::wstring &text)
{
    std::wstring out;
    // The mark goes before each character, not once for the line: "AB" becomes mark, A, mark, B,
    // twice the length.
    for (wchar_t c : text) {
        out += wchar_t(kDoubleWidthMark);
        out += c;
    }
    return out;
}

int OvraDrv::writeRawData(const unsigned char *data, int count, Properties &properties)
{
    // With nothing to send, the count goes back as it came and the register is not asked.
    if (count <= 0 || !data)
        return count;
    const int slot = properties[PropertyId::SlotNumber].toInt();
    // 100 bytes go as pieces of 38, 38 and 24, each in a command of its own with the slot number
    // repeated. If one raises, the pieces before it have already been sent.
    for (int done = 0; done < count; done += kRawDataPiece) {
        CmdBuf command = commandOf({Command::RawData});
        appendByte(command, slot, Param::None);
        command.append(data + done, unsigned(std::min(kRawDataPiece, count - done)));
        query(command);
    }
    return count;
}

// Sums and payments -----------------------------------------------------------

int OvraDrv::summ(long long &sum, Properties &)
{
    const CmdBuf answer = query(commandOf({Command::CashSumm}));
    // The length must match exactly: the seven bytes read below fill the rest of the answer, and a
    // shorter one would not hold them.
    if (answer.size() != kCashSummAnswer)
        raiseError(Result::BadDeviceData, Param::None, L"");
    sum = Answer(answer).bcd(1, 7);
    return 0;
}

namespace {
CmdBuf paymentCommand(unsigned char code, int flags, int type, long long sum)
{
    // Shared by payment and stornoPayment, whose commands differ only in the code. Type 0 is sent
    // as 1, and a sum has to fit ten digits.
    CmdBuf command = commandOf({code});
    appendByte(command, flags, Param::None);
    appendBcd(command, type + 1, 1, TypeCloseParam);
    appendBcd(command, sum, kSummBytes, Param::Summ);
    return command;
}

// An empty answer (no result asked for) leaves both as they were.
void readRemainderAndChange(const CmdBuf &answer, long long &remainder, long long &change)
{
    if (answer.is_empty())
        return;
    const Answer a(answer);
    // The remainder takes bytes 2 to 6 and the change bytes 7 to 11, both packed decimal.
    remainder = a.bcd(2, kSummBytes);
    change = a.bcd(7, kSummBytes);
}
}  // namespace

int OvraDrv::payment(int flags, int type, long long sum, long long &remainder, long long &change, Properties &)
{
    // This model is asked with RaiseError alone, without a result. The answer may then be empty,
    // in which case the caller's remainder and change stay untouched.
    const int queryFlags = model_ == kPaymentWithoutResultModel ? int(RaiseError) : kDefaultFlags;
    readRemainderAndChange(query(paymentCommand(Command::Payment, flags, type, sum), queryFlags), remainder, change);
    return 0;
}

int OvraDrv::stornoPayment(int flags, int type, long long sum, long long &remainder, long long &change,
                           Properties &)
{
    readRemainderAndChange(query(paymentCommand(Command::StornoPayment, flags, type, sum)), remainder, change);
    return 0;
}

int OvraDrv::discount(int flags, DiscountType type, int sign, long long sum, Properties &properties)
{
    const int number = properties[PropertyId::DiscountNumber].toInt();
    const DestinationType destination = DestinationType(properties[PropertyId::Destination].toInt());
    // A discount number other than 0 takes the numbered form, which uses neither type nor sign.
    // With 0 the discount is described in full by the overload below.
    if (number != 0)
        return discountByType(flags, sum, number, destination, properties);
    return discount(flags, sign, sum, destination, type, properties);
}

int OvraDrv::discount(int flags, int sign, long long sum, DestinationType destination, DiscountType type,
                      Properties &)
{
    CmdBuf command = commandOf({Command::Discount});
    appendByte(command, flags, Param::None);
    command.push_back((unsigned char)destinationByte(destination));
    // The byte after the destination tells the forms apart, 1 for a sum and 0 for a percentage. It
    // must agree with the length of the value that follows, five bytes or three.
    if (type == DiscountSumm) {
        command.push_back(1);
        // Any non-zero sign is sent as 1.
        command.push_back((unsigned char)(sign ? 1 : 0));
        appendBcd(command, sum, kSummBytes, Param::Summ);
    } else if (type == DiscountPercent) {
        command.push_back(0);
        command.push_back((unsigned char)(sign ? 1 : 0));
        appendBcd(command, sum, kPercentBytes, Param::Summ);
    } else {
        raiseError(Result::BadValue, Param::DiscountType, L"");
    }
    query(command);
    return 0;
}

int OvraDrv::discountByType(int flags, long long sum, int number, DestinationType destination, Properties &)
{
    enum { FirstDiscount = 1, LastDiscount = 16 };
    CmdBuf command = commandOf({Command::DiscountByNumber});
    appendByte(command, flags, Param::None);
    command.push_back((unsigned char)destinationByte(destination));
    // Numbers 1 to 16 are accepted. discount() does not pass 0 on to here, but a direct caller
    // could.
    if (number < FirstDiscount || number > LastDiscount)
        raiseError(Result::BadValue, Param::DiscountNumber, L"");
    command.push_back((unsigned char)number);
    appendBcd(command, sum, kSummBytes, Param::Summ);
    query(command);
    return 0;
}

// Positions ----------------------------------------------------------------------

void OvraDrv::executeRegCommand(RegistrationType type, int flags, long long price, long long quantity,
                                int department)
{
    // Types the switch does not name are sent with the Sale code.
    unsigned char code = Command::Sale;
    switch (type) {
    case RegStorno:
        code = Command::Storno;
        break;
    case RegReturn:
    case RegBuyReturn:
        code = Command::Return;
        break;
    case RegAnnulate:
    case RegBuyAnnulate:
        code = Command::Annulate;
        break;
    default:
        break;
    }
    // Returns and annulments carry no department: -1 makes the check below leave the field out, so
    // the command is one byte shorter.
    if (code == Command::Return || code == Command::Annulate)
        department = -1;
    CmdBuf command = commandOf({code});
    appendByte(command, flags, Param::None);
    // Price and quantity are five decimal bytes each, and their order here is the order in the
    // command.
    appendBcd(command, price, kSummBytes, Param::Price);
    appendBcd(command, quantity, kSummBytes, Param::Quantity);
    if (department >= 0)
        appendBcd(command, department, 1, Param::Department);
    query(command);
}

namespace {
// Bit added to the flags when a position is only to be tried, not booked.
constexpr int kCheckFlag = 1;
// Compared with `>`, so it has to remain the highest of the accepted types.
constexpr int kLastRegistrationType = RegBuyReturnCorrection;

// A return is first checked as the sale or purchase it returns.
RegistrationType checkedAs(RegistrationType type)
{
    // Only the two return types are mapped. For the others the result equals the input, which
    // checkRegistration takes as a sign that one check is enough.
    return type == RegReturn ? RegSale : type == RegBuyReturn ? RegBuy : type;
}

bool isReturnCheque(int chequeState, RegistrationType type)
{
    // Compares the state with the type directly, so it relies on an open return receipt's state
    // having the same number as its registration type.
    return (type == RegReturn || type == RegBuyReturn) && chequeState == type;
}
}  // namespace

// Returns the registration type the position is to be booked with.
int OvraDrv::checkRegistration(RegistrationType type, long long price, long long quantity, Properties &properties)
{
    // Of the caller's mode flags only the one that switches off the sum check goes into the trial.
    const int flags = kCheckFlag | (modeFlags(properties) & ModeFlagNoSumCheck);
    const int department = properties[PropertyId::Department].toInt();
    const RegistrationType asSale = checkedAs(type);
    if (asSale == type) {
        executeRegCommand(type, flags, price, quantity, department);
        return type;
    }
    try {
        executeRegCommand(asSale, flags, price, quantity, department);
    } catch (const Nox::Exception &e) {
        // Only this refusal leads to a second try, with the return's own type. Any other error
        // goes to the caller, as does a failure of the second try.
        if (e.code() != Result::ReturnChequeOpen)
            throw;
        executeRegCommand(type, flags, price, quantity, department);
        return type;
    }
    // The sale check passes on some registers even in a return receipt: book
    // it as a sale only when the open receipt is that return's own.
    Value &chequeState = properties[PropertyId::CheckState];
    // Asks the register only if the state is not known yet. chequeState is a reference to the
    // property, so the update is seen by the line below.
    if (!chequeState.isSet())
        updateChequeState(properties);
    // RegReturn with its own return receipt open is booked as RegSale; with another receipt state
    // it stays RegReturn.
    return isReturnCheque(chequeState.toInt(), type) ? asSale : type;
}

int OvraDrv::registrationTest(RegistrationType type, long long price, long long quantity, Properties &properties)
{
    if (type > kLastRegistrationType)
        raiseError(Result::BadValue, Param::None, L"");
    // The type it returns is not needed here: a refusal arrives as an exception, so coming back at
    // all means the position passed.
    checkRegistration(type, price, quantity, properties);
    return 0;
}

int OvraDrv::registration(RegistrationType type, long long price, long long quantity, Properties &properties)
{
    if (type > kLastRegistrationType)
        raiseError(Result::BadValue, Param::None, L"");
    // The check comes first so that a refused position leaves no name on the receipt. The name is
    // then printed ahead of the booking, line by line through printText. The type returned, not
    // the caller's, is the one to book.
    const RegistrationType booked = RegistrationType(checkRegistration(type, price, quantity, properties));
    const std::wstring name = properties[PropertyId::Name].toWString();
    if (!name.empty())
        PrintText(this, name, Param::Name, &AbstractRegnDriver::printText, false, properties);
    executeRegCommand(booked, modeFlags(properties) & 3, price, quantity,
                      properties[PropertyId::Department].toInt());
    return 0;
}

// Copies and widths ----------------------------------------------------------------

int OvraDrv::printLastChequeCopy(Properties &)
{
    // The mode is read before the copy starts, because waitEOR is given the mode the register was
    // in beforehand.
    const int mode = doGetCurrentMode();
    query(commandOf({Command::ChequeCopy}), kDefaultFlags, kChequeCopyMs);
    return waitEOR(kChequeCopyReport, kChequeCopyWaitMs, mode);
}

int OvraDrv::updatePointPosition(Properties &properties)
{
    // The sum's decimal places come from byte 28 of the status answer; the quantity's are fixed at
    // three and do not depend on the register.
    enum { PointPositionByte = 28, QuantityPlaces = 3 };
    const CmdBuf answer = query(commandOf({Command::Status}));
    properties[PropertyId::SummPointPosition] = Answer(answer).byte(PointPositionByte);
    properties[PropertyId::QuantityPointPosition] = int(QuantityPlaces);
    return 0;
}

int OvraDrv::updateChequeLineWidth(Properties &properties)
{
    const CmdBuf answer = getReg(Register::LineWidths, 0, 0);
    const Answer a(answer);
    // Receipt, journal and slip follow one another from byte 2, three bytes each: one for
    // characters, up to 99, and two for dots, up to 9999.
    const int receiptChars = int(a.bcd(2, 1));
    const int receiptPixels = int(a.bcd(3, 2));
    properties[PropertyId::RcpCharLineLength] = receiptChars;
    properties[PropertyId::RcpPixelLineLength] = receiptPixels;
    properties[PropertyId::JrnCharLineLength] = int(a.bcd(5, 1));
    properties[PropertyId::JrnPixelLineLength] = int(a.bcd(6, 2));
    properties[PropertyId::SlipCharLineLength] = int(a.bcd(8, 1));
    properties[PropertyId::SlipPixelLineLength] = int(a.bcd(9, 2));
    // The general line lengths are the receipt's. printSoftBarcode measures its picture against
    // this pixel length.
    properties[PropertyId::CharLineLength] = receiptChars;
    properties[PropertyId::PixelLineLength] = receiptPixels;
    // Kept for printText and addTextField, which cut their text to it and come here only while it
    // is 0.
    lineWidth_ = receiptChars;
    return 0;
}

// Graphic lines --------------------------------------------------------------------

void OvraDrv::doPrintLine(const CmdBuf &line, int repeat, int offset, bool last)
{
    // Repeat and offset go high byte first, unlike the barcode parameter block: an offset of 376
    // is sent as 01 78.
    CmdBuf command = commandOf({Command::PrintGraphicLine, 0x01, (unsigned char)(repeat >> 8), (unsigned char)repeat,
                            (unsigned char)(offset >> 8), (unsigned char)offset});
    command.append(line);
    // A picture's lines go without waiting; the last one brings the verdict.
    query(command, last ? kDefaultFlags : int(RaiseError));
}

void OvraDrv::doLoadLine(const CmdBuf &line, int index)
{
    CmdBuf command = commandOf({Command::LoadLine});
    // The index is a single byte; doPrintBuffer later names the lines to print by the same kind of
    // one-byte number.
    appendByte(command, index, Param::None);
    command.append(line);
    query(command, RaiseError);
}

void OvraDrv::doPrintBuffer(int first, int last, int alignment)
{
    CmdBuf command = commandOf({Command::PrintBuffer});
    appendByte(command, first, Param::None);
    appendByte(command, last, Param::None);
    // Alignments from AlignLeft to AlignRight are sent one higher than their value, and anything
    // outside that range as 0 instead of being refused.
    command.push_back((unsigned char)(alignment >= AlignLeft && alignment <= AlignRight ? alignment + 1 : 0));
    command.push_back(0x01);
    // Asked with the default flags, unlike doLoadLine, which asks for no result.
    query(command);
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
