// The fiscal-storage driver's receipts: the two registration command sets,
// receipt opening, taxes and discounts.
#include "ovradrvnew.h"

#include "answer.h"
#include "noxerror.h"
#include "number.h"
#include "ovracodes.h"
#include "propertyid.h"
#include "strutils.h"
#include "encodings.h"

#include <algorithm>

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {

constexpr int kOneResultModel = 77;  // answers registration commands without a result
constexpr int kPositionMs = 50000;
constexpr int kStorageCommandMs = 1000;
// Name limits of the newer command, in characters before conversion; canPrintLongName chooses
// between them.
constexpr int kLongName = 128;
constexpr int kShortName = 64;
// The older command has a fixed layout, so the name fills exactly this many bytes and the whole
// command has the length below.
constexpr int kOldNameBytes = 64;
constexpr int kOldCommandBytes = 104;
constexpr int kNameTag = 1008;  // the buyer's address: must precede the position
// Lengths of packed decimal fields at two digits a byte: 7 bytes hold 14 digits, 5 hold 10 and 3
// hold 6.
constexpr int kSummBytes = 7;
constexpr int kDiscountSummBytes = 5;
constexpr int kDiscountPercentBytes = 3;
// Bits of the flags byte in the newer position command. The older one takes just the first two.
enum Flag { FlagTest = 1, FlagNoSumCheck = 2, FlagTaxMode = 4, FlagOnlyTaxNumber = 8, FlagQuantityType = 16 };

// Types not listed here go to the older commands, even when the register is known to accept the
// newer ones.
bool isNewerSetType(RegistrationType type)
{
    switch (type) {
    case RegSale: case RegReturn: case RegBuy: case RegBuyReturn: case RegCorrection: case RegReturnCorrection:
    case RegBuyCorrection: case RegBuyReturnCorrection:
        return true;
    default:
        return false;
    }
}

// Text that is not a whole number counts as 0, so an unset property does not stop the
// registration.
int decimalInt(Value &value)
{
    bool ok = false;
    const int number = Utils::String::fromWString<int>(value.toWString(), &ok);
    return ok ? number : 0;
}

// An unreadable decimal counts as 0, because a null number would be of no use in the sums that
// follow.
Number decimalOf(Value &value)
{
    const Number number = Number::fromString(Utils::Encodings::wstr_to_utf8(value.toWString()));
    return number.isNull() ? Number(0) : number;
}

}  // namespace

// The position's values read from the properties once, in the form in which both command builders
// take them.
struct OvraDrvNew::Position {
    std::wstring name;
    long long positionSum;
    long long taxSum;
    long long sum;
    // Kept apart from the sum because the packed decimal field has no place for a sign.
    bool sumNotPositive;
    int tax;
    int department;
    int positionType;
    int paymentType;
};

// The mode contributes its two lowest bits and no others, so it cannot set the bits that come from
// properties. Test mode with tax mode 1 and quantity type 1 gives 1 | 4 | 16 = 21.
int OvraDrvNew::registrationFlags(Properties &p) const
{
    const int mode = modeFlags(p);
    return (mode & (FlagTest | FlagNoSumCheck)) | (decimalInt(p[PropertyId::TaxMode]) == 1 ? FlagTaxMode : 0) |
           (p[PropertyId::UseOnlyTaxNumber].toBool() ? FlagOnlyTaxNumber : 0) |
           (p[PropertyId::PositionQuantityType].toInt() == 1 ? FlagQuantityType : 0);
}

OvraDrvNew::Position OvraDrvNew::position(Properties &p) const
{
    // The same scale turns the three decimal sums into integers.
    const int scale = p[PropertyId::SummPointPosition].toInt();
    const Number sum = decimalOf(p[PropertyId::Summ]);
    Position pos;
    pos.name = p[PropertyId::Name].toWString();
    pos.positionSum = decimalOf(p[PropertyId::PositionSum]).toInt64(scale);
    pos.taxSum = decimalOf(p[PropertyId::TaxSum]).toInt64(scale);
    pos.sum = sum.toInt64(scale);
    // Decided on the decimal value, before scaling. Zero counts as not positive, and so does a
    // missing sum.
    pos.sumNotPositive = !(sum > Number(0));
    // Raises an error for a tax number out of range. The callers run updateDeviceFfd first, since
    // the conversion depends on the numbering it finds.
    pos.tax = convertTaxNumber(decimalInt(p[PropertyId::TaxNumber]));
    pos.department = p[PropertyId::Department].toInt();
    pos.positionType = p[PropertyId::PositionType].toInt();
    pos.paymentType = p[PropertyId::PositionPaymentType].toInt();
    return pos;
}

// The map is left alone so that a refused position can be repeated with its properties;
// registration clears it after success.
void OvraDrvNew::writePending()
{
    for (const auto &entry : fiscalProperties_)
        doWriteFiscalProperty(entry.second);
}

// The test flag is set whatever the mode says. Besides testing the position, this method settles
// which command set is used from then on.
int OvraDrvNew::registrationTest(RegistrationType type, long long price, long long quantity, Properties &p)
{
    updateDeviceFfd(false);
    const int flags = registrationFlags(p) | FlagTest;
    const Position pos = position(p);
    // Storno and annulments exist in the older set only: that position alone goes there.
    if (isNewerSetType(type) && regCommandSet_ != RegSetOlder) {
        // Set before the attempt, so an error other than NotSupported, such as a bad price, is
        // passed on and leaves the newer set chosen.
        regCommandSet_ = RegSetNewer;
        try {
            executeNewRegCommand(type, flags, pos.name, price, quantity, pos.positionSum, pos.tax, pos.taxSum,
                                 pos.department, pos.positionType, pos.paymentType, pos.sumNotPositive, pos.sum);
            return 0;
        } catch (const Nox::Exception &e) {
            // NotSupported means that the register does not know the newer commands: the older set
            // is remembered and the same position is tested again below.
            if (e.code() != Result::NotSupported)
                throw;
            regCommandSet_ = RegSetOlder;
        }
    }
    // Reached by types outside the newer set, by registers known to use the older one, and after
    // the fallback above. A storno leaves regCommandSet_ unchanged.
    executeOldRegCommand(type, flags, pos.name, price, quantity, pos.positionSum, pos.tax, pos.department);
    return 0;
}

int OvraDrvNew::registration(RegistrationType type, long long price, long long quantity, Properties &p)
{
    // With no set chosen yet, a test position goes first. If it fails, the error ends the call
    // before the real position is sent.
    if (regCommandSet_ == RegSetUnknown)
        registrationTest(type, price, quantity, p);
    updateDeviceFfd(false);
    const int flags = registrationFlags(p);
    const Position pos = position(p);
    if (regCommandSet_ == RegSetNewer && isNewerSetType(type)) {
        // The address is sent ahead of everything else and taken out of the map, so that
        // writePending does not send it a second time within the position.
        const auto address = fiscalProperties_.find(kNameTag);
        if (address != fiscalProperties_.end()) {
            doWriteFiscalProperty(address->second);
            fiscalProperties_.erase(address);
        }
        executeNewRegCommand(type, flags, pos.name, price, quantity, pos.positionSum, pos.tax, pos.taxSum,
                             pos.department, pos.positionType, pos.paymentType, pos.sumNotPositive, pos.sum);
    } else {
        // The older commands carry no properties: they go first, and stay
        // pending when the register refuses them.
        writePending();
        executeOldRegCommand(type, flags, pos.name, price, quantity, pos.positionSum, pos.tax, pos.department);
    }
    // Skipped when an error is raised, so properties still in the map wait for the next attempt.
    // After success they must go, or they would be attached to the next position too.
    fiscalProperties_.clear();
    return 0;
}

// Sends the position in three steps: a command that begins it, the collected properties, then the
// position itself. A test leaves out the middle step.
void OvraDrvNew::executeNewRegCommand(RegistrationType type, int flags, const std::wstring &name, long long price,
                                      long long quantity, long long positionSum, int tax, long long taxSum,
                                      int department, int positionType, int paymentType, bool sumNotPositive,
                                      long long sum)
{
    if (!isNewerSetType(type))
        raiseError(Result::NotSupported, Param::None, L"");
    // Built whole before anything is sent: a value the command cannot carry
    // leaves the receipt untouched.
    CmdBuf command = commandOf({Command::Position});
    appendByte(command, flags, Param::None);
    // The fields follow in a fixed order and width, and the Param value names the one at fault if
    // a number cannot be packed.
    appendBcd(command, price, kSummBytes, Param::Price);
    appendBcd(command, quantity, 5, Param::Quantity);
    appendBcd(command, positionSum, kSummBytes, Param::Summ);
    appendBcd(command, tax, 1, Param::TaxNumber);
    appendBcd(command, taxSum, kSummBytes, Param::Summ);
    appendBcd(command, department, 1, Param::Department);
    appendBcd(command, positionType, 1, Param::None);
    appendBcd(command, paymentType, 1, Param::None);
    // This byte carries the sign and the next field the size: a sum of -500 goes as 1 and 500.
    // Zero also goes with 1.
    command.push_back(sumNotPositive ? 1 : 0);
    appendBcd(command, sum < 0 ? -sum : sum, kSummBytes, Param::Summ);
    command.push_back(0);
    command.push_back(0);
    // The name is cut by characters before conversion and comes last, so it needs neither padding
    // nor a length.
    const int limit = canPrintLongName() ? kLongName : kShortName;
    command.append(toOvra(name.substr(0, size_t(limit))));

    // This model is asked with RaiseError alone in place of the default flags, for both the begin
    // and the position command.
    const int queryFlags = model_ == kOneResultModel ? int(RaiseError) : kDefaultFlags;
    // Of the flags, the opening command takes just the test bit.
    query(commandOf({Command::BeginPosition, (unsigned char)(flags & FlagTest), 1, 0}), queryFlags);
    // A test must not leave properties behind in the register, so they are sent for a real
    // position only.
    if (!(flags & FlagTest))
        writePending();
    query(command, queryFlags, kPositionMs);
}

// Builds the fixed 104-byte command. Storno has its own code, while the types of the newer set
// share one and the type itself is not sent.
void OvraDrvNew::executeOldRegCommand(RegistrationType type, int flags, const std::wstring &name, long long price,
                                      long long quantity, long long positionSum, int tax, int department)
{
    unsigned char code = 0;
    if (type == RegStorno)
        code = Command::OldStorno;
    else if (isNewerSetType(type))
        code = Command::OldPosition;
    else
        raiseError(Result::NotSupported, Param::None, L"");

    // The discount the register is to book: the full price less the position's sum, to the kopeck.
    Number full = Number(price) / Number(100) * Number(quantity) / Number(1000);
    // Price and sums are in hundredths and quantity in thousandths. Price 10000 and quantity 2000
    // make 200.00; a position sum of 19000 is 190.00, so the discount is 10.00 and 1000 units are
    // sent.
    Number given = Number(positionSum) / Number(100);
    const Number discount = full.round(2) - given.round(2);
    // The absolute value is taken because the direction travels in a byte of its own.
    const long long discountUnits = Number::floor((discount * Number(100)).abs()).toInt64();

    CmdBuf command = commandOf({code});
    // The other flags have no place in the older command and are dropped.
    command.push_back((unsigned char)(flags & (FlagTest | FlagNoSumCheck)));
    // Cut by characters first, then brought to exactly 64 bytes after conversion, padded with
    // zeros if short. The fields behind the name depend on that length.
    CmdBuf nameBytes = toOvra(name.substr(0, kOldNameBytes));
    nameBytes.resize(kOldNameBytes, 0);
    command.append(nameBytes);
    appendBcd(command, price, 6, Param::Price);
    appendBcd(command, quantity, 5, Param::Quantity);
    command.push_back(1);
    // 0 marks a discount and 1 a surcharge, where the position's sum exceeds the full price; no
    // difference at all also sends 1.
    command.push_back(discount > Number(0) ? 0 : 1);
    appendBcd(command, discountUnits, 6, Param::Summ);
    appendBcd(command, tax, 1, Param::TaxNumber);
    appendBcd(command, department, 1, Param::Department);
    // The fields above take 87 bytes. The filler is the character '0', not a zero byte, up to 103
    // bytes, and one zero byte then completes the 104.
    command.resize(kOldCommandBytes - 1, '0');
    command.push_back(0);
    query(command, kDefaultFlags, kPositionMs);
}

int OvraDrvNew::cancelCheque(Properties &p)
{
    // Cleared before the base is called, so that properties of the cancelled receipt cannot reach
    // the next one even if the cancelling fails.
    resetFiscalProperties(p);
    return OvraDrv::cancelCheque(p);
}

// Prepares the storage, the session and the format version, in that order, before the base opens
// the receipt.
int OvraDrvNew::openCheque(int flags, ChequeType type, Properties &p)
{
    try {
        query(commandOf({Command::StorageCommand, 0x20}), kDefaultFlags, kStorageCommandMs);
    } catch (const Nox::Exception &) {
        // Only wakes the fiscal storage up; the receipt does not depend on it.
    }
    // A closed session is opened here, so the caller need not do it beforehand.
    if (!isSessionOpened())
        openSession(0, std::wstring(), p);
    // The version is read afresh for each receipt, except on this one model, where a version
    // already known is kept.
    updateDeviceFfd(model_ != kOneResultModel);
    return OvraDrv::openCheque(flags, type, p);
}

// Tax can be given for the whole receipt only. The number is converted by the numbering last read,
// which openCheque refreshes, and the mode contributes just its test bit.
int OvraDrvNew::summTax(long long sum, DestinationType destination, int taxNumber, Properties &p)
{
    if (destination != DestinationCheque)
        raiseError(Result::NotSupported, Param::None, L"");
    CmdBuf command = commandOf({Command::SummTax});
    command.push_back((unsigned char)(modeFlags(p) & FlagTest));
    command.push_back(0);
    appendBcd(command, convertTaxNumber(taxNumber), 1, Param::TaxNumber);
    appendBcd(command, sum, kSummBytes, Param::Summ);
    query(command);
    return 0;
}

int OvraDrvNew::discount(int flags, int sign, long long sum, DestinationType destination, DiscountType type,
                         Properties &)
{
    // A discount on a position is a known request that is not supported, while an unknown
    // destination is a bad value; the two codes keep these cases apart.
    if (destination == DestinationPosition)
        raiseError(Result::NotSupported, Param::None, L"");
    if (destination != DestinationCheque)
        raiseError(Result::BadValue, Param::Destination, L"");
    CmdBuf command = commandOf({Command::Discount});
    appendByte(command, flags, Param::None);
    command.push_back(0);
    // The byte before the sign tells the register how to read the amount: 1 for a sum of five
    // packed bytes, 0 for a percentage of three.
    if (type == DiscountSumm) {
        command.push_back(1);
        appendByte(command, sign, Param::None);
        appendBcd(command, sum, kDiscountSummBytes, Param::Summ);
    } else if (type == DiscountPercent) {
        command.push_back(0);
        appendByte(command, sign, Param::None);
        appendBcd(command, sum, kDiscountPercentBytes, Param::Summ);
    } else {
        // The command is still unsent at this point, so a bad type leaves the receipt as it was.
        raiseError(Result::BadValue, Param::DiscountType, L"");
    }
    query(command);
    return 0;
}

// Refused whatever the arguments are; the return only completes the signature.
int OvraDrvNew::discountByType(int, long long, int, DestinationType, Properties &)
{
    raiseError(Result::NotSupported, Param::None, L"");
    return 0;
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
