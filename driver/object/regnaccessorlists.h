#pragma once
// The text, amount and status accessors of the driver object, one row each.
// The lists declare the members in Regn and drive their definitions; the
// members that differ from their row's form are declared by hand beside them.

// Text getters: X(name, property)
#define REGN_TEXT_GETTERS(X) \
    X(get_Caption, Caption) \
    X(get_SerialNumber, SerialNumber) \
    X(get_UserPassword, UserPassword) \
    X(get_Barcode, Barcode) \
    X(get_Name, Name) \
    X(get_FileName, FileName) \
    X(get_INN, INN) \
    X(get_MachineNumber, MachineNumber) \
    X(get_CommandBuffer, CommandBuffer) \
    X(get_AnswerBuffer, AnswerBuffer) \
    X(get_VerHi, VerHi) \
    X(get_VerLo, VerLo) \
    X(get_Build, Build) \
    X(get_Directory, Directory) \
    X(get_ModemAddress, ModemAddress) \
    X(get_ModemOperator, ModemOperator) \
    X(get_ModemError, ModemError) \
    X(get_DeviceDescription, DeviceDescription) \
    X(get_TaxPassword, TaxPassword) \
    X(get_Classifier, Classifier) \
    X(get_FiscalPropertyValue, FiscalPropertyValue) \
    X(get_ErrorData, ErrorData) \
    X(get_SystemOperationResult, SystemOperationResult)

// Text setters whose entry line shows the text: X(name, property). The
// serial number waits in its property for the command that sends it.
#define REGN_TEXT_SETTERS(X) \
    X(put_SerialNumber, SerialNumber) \
    X(put_Barcode, Barcode) \
    X(put_Name, Name) \
    X(put_FileName, FileName) \
    X(put_INN, INN) \
    X(put_MachineNumber, MachineNumber) \
    X(put_CommandBuffer, CommandBuffer) \
    X(put_Directory, Directory) \
    X(put_ModemAddress, ModemAddress) \
    X(put_Classifier, Classifier) \
    X(put_FiscalPropertyValue, FiscalPropertyValue) \
    X(put_WiFiAddress, WiFiAddress) \
    X(put_SystemOperationData, SystemOperationData)

// Amount getters: X(name, property)
#define REGN_AMOUNT_GETTERS(X) \
    X(get_Value, Value) \
    X(get_Scale, Scale) \
    X(get_Summ, Summ) \
    X(get_Price, Price) \
    X(get_Quantity, Quantity) \
    X(get_Remainder, Remainder) \
    X(get_Change, Change) \
    X(get_PowerSupplyValue, PowerSupplyValue) \
    X(get_DiscountInSession, DiscountInSession) \
    X(get_ChargeInSession, ChargeInSession) \
    X(get_TaxSum, TaxSum) \
    X(get_PositionSum, PositionSum)

// Amount setters that take any finite number:
// X(name, property, bad-parameter number of a value that is not one)
#define REGN_FINITE_AMOUNT_SETTERS(X) \
    X(put_Value, Value, Value) \
    X(put_Scale, Scale, Scale) \
    X(put_TaxSum, TaxSum, None)

// Amount setters within what the register holds:
// X(name, property, decimal places (two fixed, of amounts or of quantities),
//   result code of a value outside)
#define REGN_BOUNDED_AMOUNT_SETTERS(X) \
    X(put_Summ, Summ, Two, BadPrice) \
    X(put_Price, Price, OfAmounts, BadPrice) \
    X(put_Quantity, Quantity, OfQuantities, BadQuantity) \
    X(put_PositionSum, PositionSum, OfAmounts, BadPrice)

// One bit of a flags word: X(name, property, bit, 1 when the bit is clear)
#define REGN_BIT_GETTERS(X) \
    X(get_Fiscal, StatusFlags, StatusFiscal, false) \
    X(get_TestMode, ModeFlags, ModeFlagTest, false) \
    X(get_EnableCheckSumm, ModeFlags, ModeFlagNoSumCheck, true) \
    X(get_DrawerOpened, StatusFlags, StatusDrawerClosed, true) \
    X(get_CoverOpened, StatusFlags, StatusCoverOpened, false) \
    X(get_BatteryLow, StatusFlags, StatusBatteryLow, false)

// The paper sensors, reported only where the model has them: X(name, bit)
#define REGN_PAPER_GETTERS(X) \
    X(get_CheckPaperPresent, StatusCheckPaper) \
    X(get_ControlPaperPresent, StatusControlPaper)

// One bit of the mode flags: X(name, bit, set when the value is 0)
#define REGN_MODE_BIT_SETTERS(X) \
    X(put_TestMode, ModeFlagTest, false) \
    X(put_EnableCheckSumm, ModeFlagNoSumCheck, true)

// Flag getters: X(name, property)
#define REGN_STATUS_FLAG_GETTERS(X) \
    X(get_SessionOpened, SessionOpened) \
    X(get_OutOfPaper, OutOfPaper) \
    X(get_PrinterConnectionFailed, PrinterConnectionFailed) \
    X(get_PrinterMechanismError, PrinterMechanismError) \
    X(get_PrinterCutMechanismError, PrinterCutMechanismError) \
    X(get_PrinterOverheatError, PrinterOverheatError) \
    X(get_FiscalPropertyPrint, FiscalPropertyPrint) \
    X(get_PrintCheck, PrintCheck) \
    X(get_FiscalPropertyUser, FiscalPropertyUser)

// Integer getters of the Wi-Fi channel: X(name, property)
#define REGN_WIFI_GETTERS(X) \
    X(get_WiFiMode, WiFiMode) \
    X(get_WiFiConnectionType, WiFiConnectionType) \
    X(get_WiFiPort, WiFiPort)
