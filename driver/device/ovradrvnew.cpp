// The fiscal-storage driver: construction, fiscal properties, the fiscal data
// format version and the tax-rate numbering.
#include "ovradrvnew.h"

#include "answer.h"
#include "encodings.h"
#include "noxerror.h"
#include "ovracodes.h"
#include "ovraofdsoftport.h"
#include "ovraofdusbport.h"
#include "ovraprotocol.h"
#include "propertyid.h"
#include "strutils.h"

#include <algorithm>

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {

// Bytes of a property's encoded form carried by one write command.
constexpr int kBlockBytes = 100;
// The largest count one byte can hold, which limits a property to 255 * 100 = 25500 encoded bytes.
constexpr int kMaxBlocks = 255;
// Bits of the flags byte in the write command; a property that is both user and printed sends 3.
constexpr int kFlagUser = 2;
constexpr int kFlagPrint = 1;
// Bytes in front of the value in a record that has been read and joined.
constexpr int kTlvHeader = 4;
// Bytes in front of the data in each block's answer; the last of them is the block count.
constexpr int kReadAnswerHeader = 3;
// Compared as a plain number in year, month, day order; the firmware must be later than this, not
// equal to it.
constexpr int kLongNameFirmware = 20170320;
constexpr int kLastTaxNumber = 6;
// The register's tax-rate number of each driver tax number when it numbers them the newer way.
constexpr int kNewTaxNumbers[kLastTaxNumber + 1] = {0, 5, 2, 1, 6, 4, 3};
// A mask, not a bit position: it tests the bit worth 4.
enum { NewTaxNumberingBit = 4 };

// The value type of a property as the caller gave it; 0 when it holds no number.
FiscalPropertyType typeOf(Value &value)
{
    bool ok = false;
    const int type = Utils::String::fromWString<int>(value.toWString(), &ok);
    return FiscalPropertyType(ok ? type : 0);
}

// Either code is taken to mean that the firmware does not have the register, which updateDeviceFfd
// treats as an answer in itself. Other errors are real failures and are passed on.
bool isUnknownRegister(int code)
{
    return code == Result::NotSupported || code == Result::BadRegister;
}

// Two decimal digits in one byte: 0x17 is read as 17.
int bcdByte(const Answer &a, int pos)
{
    return int(a.bcd(pos, 1));
}

}  // namespace

OvraDrvNew::OvraDrvNew(Model model, int flags, const Tables *tables, OvraProtocol *protocol)
    : OvraDrv(model, flags, tables, protocol)
{
    protocol_->setDriverType(OvraProtocol::FiscalStorage);
}

OvraDrvNew::~OvraDrvNew()
{
    // The relay is stopped before its path to the register goes.
    ofd_.stop();
    // The protocol holds a plain pointer to the proxy, so it is cleared before the proxy is
    // destroyed on the next line.
    protocol_->setOfdProxy(nullptr);
    ofdProxy_.reset();
}

// A positive value starts the relay unless it is running, zero stops it, and a negative value
// leaves it as it is. The base goes first, so an error raised there leaves the relay untouched.
bool OvraDrvNew::enable(int how)
{
    const bool result = OvraDrv::enable(how);
    if (how > 0 && !ofd_.isRunning())
        ofd_.start();
    else if (how == 0)
        ofd_.stop();
    return result;
}

int OvraDrvNew::setSettings(const Settings &settings)
{
    const std::wstring port = settings.value(L"OfdPort").toWString();
    // USB gives the relay a port of its own built from the settings, while the next three names
    // share the register's protocol object. Another value creates nothing and leaves the present
    // path in place.
    std::unique_ptr<IOvraOfdProxy> proxy;
    if (port == L"USB")
        proxy.reset(new OvraOfdUsbPort(settings));
    else if (port == L"COM" || port == L"BLUETOOTH" || port == L"PROTO")
        proxy.reset(new OvraOfdSoftPort(protocol_.get()));
    if (proxy) {
        // Nothing may use the old path while it is replaced.
        ofd_.stop();
        ofd_.setTransport(nullptr);
        protocol_->setOfdProxy(nullptr);
        // This assignment destroys the old proxy, which is why the relay and the protocol had to
        // let go of it first.
        ofdProxy_ = std::move(proxy);
    }
    const int result = OvraDrv::setSettings(settings);
    ofd_.configure(settings);
    // The path is connected once the base has accepted the settings. If it refuses them, a newly
    // made proxy is kept but stays unconnected.
    if (result == 0 && ofdProxy_) {
        ofd_.setTransport(ofdProxy_->proxyDevice());
        protocol_->setOfdProxy(ofdProxy_.get());
    }
    return result;
}

// Fiscal properties --------------------------------------------------------------

int OvraDrvNew::addFiscalProperty(Properties &p)
{
    const FiscalProperty property(p[PropertyId::FiscalPropertyNumber].toInt(), typeOf(p[PropertyId::FiscalPropertyType]),
                                  p[PropertyId::FiscalPropertyValue].toWString(),
                                  p[PropertyId::FiscalPropertyPrint].toBool(),
                                  p[PropertyId::FiscalPropertyUser].toBool());
    // The tag is the key, so adding the same tag again replaces the earlier value. Nothing is sent
    // here; the registration methods send the collected properties.
    fiscalProperties_[property.number] = property;
    return 0;
}

int OvraDrvNew::resetFiscalProperties(Properties &)
{
    fiscalProperties_.clear();
    return 0;
}

// Sends the property at once and leaves the collected ones alone.
int OvraDrvNew::writeFiscalProperty(Properties &p)
{
    doWriteFiscalProperty(FiscalProperty(p[PropertyId::FiscalPropertyNumber].toInt(),
                                         p[PropertyId::FiscalPropertyType].toInt<FiscalPropertyType>(FiscalHex),
                                         p[PropertyId::FiscalPropertyValue].toWString(),
                                         p[PropertyId::FiscalPropertyPrint].toBool(),
                                         p[PropertyId::FiscalPropertyUser].toBool()));
    return 0;
}

int OvraDrvNew::readFiscalProperty(Properties &p)
{
    p[PropertyId::FiscalPropertyValue] =
        doReadFiscalProperty(p[PropertyId::FiscalPropertyNumber].toInt(), typeOf(p[PropertyId::FiscalPropertyType]));
    return 0;
}

// The caption goes out at once as a string property with both the print and the user flag, so its
// flags byte is 3.
int OvraDrvNew::addTextAttribute(Properties &p)
{
    doWriteFiscalProperty(FiscalProperty(p[PropertyId::CheckAttributeNumber].toInt(), FiscalString,
                                         p[PropertyId::Caption].toWString(), true, true));
    return 0;
}

// Cuts the encoded property into blocks, each behind four bytes: the code, the flags, the number
// of blocks and the block's index from 0.
void OvraDrvNew::doWriteFiscalProperty(const FiscalProperty &property)
{
    const CmdBuf bytes = property.toArrayOvra();
    // Rounds up: 250 bytes give (250 + 99) / 100 = 3 blocks, of 100, 100 and 50 bytes.
    const int blocks = (bytes.size() + kBlockBytes - 1) / kBlockBytes;
    // The block count travels in one byte: a longer value cannot be sent whole.
    if (blocks > kMaxBlocks)
        raiseError(Result::BadValue, Param::None, L"");
    const unsigned char flags = (property.user ? kFlagUser : 0) | (property.print ? kFlagPrint : 0);
    for (int i = 0; i < blocks; ++i) {
        CmdBuf command = commandOf({Command::WriteFiscalProperty, flags, (unsigned char)blocks, (unsigned char)i});
        // The last block takes just what is left, without padding.
        command.append(bytes.mid(i * kBlockBytes, std::min(kBlockBytes, bytes.size() - i * kBlockBytes)));
        query(command);
    }
}

// The first answer tells how many blocks there are; the others are asked for by index and joined
// before the value is taken out. The type plays no part in the request and decides only how the
// bytes become text.
std::wstring OvraDrvNew::doReadFiscalProperty(int tag, FiscalPropertyType type)
{
    CmdBuf command = commandOf({Command::ReadFiscalProperty});
    // The tag goes low byte first: 1008 is 0x03F0 and is sent as F0 03.
    appendByte(command, tag & 0xFF, Param::None);
    appendByte(command, (tag >> 8) & 0xFF, Param::None);
    command.push_back(0);
    CmdBuf first = query(command);
    // A count of 0 or 1 means that the first answer already holds the whole record.
    const int blocks = Answer(first).byte(2);
    CmdBuf record = first.mid(kReadAnswerHeader, first.size() - kReadAnswerHeader);
    for (int i = 1; i < blocks; ++i) {
        // Byte 3, after the code and the two tag bytes, is the block index; the rest of the
        // command is reused.
        command[3] = (unsigned char)i;
        const CmdBuf next = query(command);
        record.append(next.mid(kReadAnswerHeader, next.size() - kReadAnswerHeader));
    }
    // The record's own header is cut once, after joining, because the later blocks merely continue
    // the record.
    const CmdBuf value = record.mid(kTlvHeader, record.size() - kTlvHeader);
    switch (unsigned(type)) {
    case FiscalHex: {
        std::wstring text;
        Utils::String::buffToHexString(std::vector<unsigned char>(value.begin(), value.end()), text, L" ");
        return text;
    }
    case FiscalByte:
    case FiscalWord:
    case FiscalDword:
    case FiscalUnixTime: {
        unsigned long long number = 0;
        // The value is stored least significant byte first, so it is read from the end: 2C 01
        // gives 300. At most eight bytes are used, as many as the result can hold.
        for (int i = std::min(value.size(), 8) - 1; i >= 0; --i)
            number = number << 8 | value[i];
        return std::to_wstring(number);
    }
    case FiscalString:
        return Utils::Encodings::to_wchar(std::string(value.begin(), value.end()), Utils::Encodings::CP866);
    default:
        raiseError(Result::BadValue, Param::None, L"");
        return std::wstring();
    }
}

// Format version and tax numbering -----------------------------------------------

void OvraDrvNew::updateDeviceFfd(bool force)
{
    // Positions within the version answer. The date needs bytes 5 to 7, so an answer shorter than
    // eight bytes yields kNoFirmwareDate; bytes 05 11 18 give 2018 * 10000 + 11 * 100 + 5 =
    // 20181105.
    enum { VersionByte = 2, DateDay = 5, DateMonth = 6, DateYear = 7, DatedAnswer = 8, FlagsByte = 2 };
    // The version is asked for once and remembered; force asks again, for example when a receipt
    // is opened.
    if (!force && deviceFfd_ != FfdUnknown)
        return;
    try {
        const CmdBuf answer = getReg(Register::FfdVersions, 0, 0);
        const Answer a(answer);
        const int version = a.byte(VersionByte);
        // Version bytes other than 1 and 2 are treated as 1.10.
        deviceFfd_ = version == 1 ? Ffd100 : version == 2 ? Ffd105 : Ffd110;
        // Day, month and two-digit year, each one BCD byte.
        firmwareDate_ = a.size() >= DatedAnswer ? (2000 + bcdByte(a, DateYear)) * 10000 +
                                                      bcdByte(a, DateMonth) * 100 + bcdByte(a, DateDay)
                                                : kNoFirmwareDate;
    } catch (const Nox::Exception &e) {
        // Firmware without the register is taken as format 1.00. After another error the
        // remembered version stays as it was.
        if (!isUnknownRegister(e.code()))
            throw;
        deviceFfd_ = Ffd100;
        firmwareDate_ = kNoFirmwareDate;
    }
    // Later formats imply the newer tax numbering, so only 1.00 goes on to ask the register for
    // it.
    if (deviceFfd_ != Ffd100) {
        newTaxNumbering_ = true;
        return;
    }
    // Set first, so that a register without the numbering flag ends up with the older numbering.
    newTaxNumbering_ = false;
    try {
        const CmdBuf answer = getReg(Register::TaxNumbering, 0, 0);
        newTaxNumbering_ = (Answer(answer).byte(FlagsByte) & NewTaxNumberingBit) != 0;
    } catch (const Nox::Exception &e) {
        if (!isUnknownRegister(e.code()))
            throw;
    }
}

bool OvraDrvNew::canPrintLongName() const
{
    // Either condition is enough: 105 and 110 pass the first one whatever the date. Before
    // updateDeviceFfd has run, both fail and the short limit applies.
    return unsigned(deviceFfd_) > 104u || unsigned(firmwareDate_) > unsigned(kLongNameFirmware);
}

int OvraDrvNew::convertTaxNumber(int taxNumber) const
{
    // The range is checked for both numberings, and it also guards the table index below.
    if (taxNumber < 0 || taxNumber > kLastTaxNumber)
        raiseError(Result::BadValue, Param::TaxNumber, L"");
    // In the newer numbering 1 becomes 5 and 4 becomes 6, while 0 and 2 stay the same; in the
    // older one the number passes unchanged.
    return newTaxNumbering_ ? kNewTaxNumbers[taxNumber] : taxNumber;
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
