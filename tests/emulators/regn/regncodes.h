#pragma once
// Codes of the register family as the emulators and the driver tests speak them.

#include <cstdint>

namespace regnemu {

// Register commands: the first byte of every command.
namespace Cmd {
enum : uint8_t {
    TestConnector = 0x01,
    Status = 0x3F,
    CashSumm = 0x4D,
    Discount = 0x43,
    Annulate = 0x41,
    ShortStatus = 0x45,
    NoAnswer = 0x47,  // the register sends nothing back
    ResetMode = 0x48,
    CloseCheque = 0x4A,
    SetTime = 0x4B,
    PrintLine = 0x4C,
    Storno = 0x4E,
    Sale = 0x52,
    EnterMode = 0x56,
    Return = 0x57,
    CancelCheque = 0x59,
    ZReport = 0x5A,
    SetDate = 0x64,
    SetPointPosition = 0x69,
    PrintHeader = 0x6C,
    PrintFooter = 0x73,
    ResetDiscount = 0x78,
    LoadLine = 0x7E,
    PrintBuffer = 0x7F,
    FormattedText = 0x87,
    PrintGraphicLine = 0x8E,
    RawData = 0x8F,
    ReadRegister = 0x91,
    OpenCheque = 0x92,
    ChequeCopy = 0x95,
    Payment = 0x99,
    StornoPayment = 0x9B,
    BeginDocument = 0xB0,
    SummTax = 0xB8,
    StornoTax = 0xB9,
    DiscountByNumber = 0xBA,
    WriteFiscalProperty = 0xE8,
    StorageCommand = 0xA4,
    OldPosition = 0xE6,
    OldStorno = 0xE7,
    ReadFiscalProperty = 0xE9,
    BeginPosition = 0xEA,
    Position = 0xEB,
    ContinuePrint = 0xEE,
    ReadField = 0x46,
    WriteField = 0x50,
    LastSummary = 0x58,
    FiscalRange = 0x63,
    FirmwareSize = 0x83,
    FirmwareData = 0x84,
    UnitFirmwareSize = 0x9C,
    UnitVersion = 0x9D,
    DeviceMetrics = 0xA5,
    EklzStatus = 0xAE,
    EklzKpk = 0xAF,
    JournalLine = 0xC3,
    SetDateTime = 0xED,
    DocumentRecords = 0xEF,
};
}

// Protocol version 3: the command buffer's commands and the statuses that answer them.
namespace V3 {
enum Command : uint8_t { Add = 0xC1, Ack = 0xC2, Req = 0xC3, Abort = 0xC4 };
enum Status : uint8_t {
    Pending = 0xA1,
    InProgress = 0xA2,
    Result = 0xA3,
    AsyncResult = 0xA4,
    Stopped = 0xA5,
    AsyncError = 0xA7,
    Waiting = 0xA8,
    Overflow = 0xB1,
    NoSuchTask = 0xB3,
    IllegalValue = 0xB4,
};
// Packet IDs: the two of the standing asynchronous task, and that of pushed packets.
enum PacketId : uint8_t { AsyncArmA = 0xDE, AsyncArmB = 0xDF, Pushed = 0xF0 };
}

}  // namespace regnemu
