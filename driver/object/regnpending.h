#pragma once
// The operations of the public interface that are not built yet. Each answers
// the shared "not yet built" result (Regn::notYetBuilt). When one is built,
// remove its line here and declare and define it with the object.

// X(name, (argument types))
#define REGN_PENDING_OPERATIONS(X) \
    X(ShowProperties, ()) \
    X(SetCaption, ()) \
    X(GetCaption, ()) \
    X(SetValue, ()) \
    X(GetValue, ()) \
    X(Report, ()) \
    X(get_ClsPtr, (void **)) \
    X(SetTableField, ()) \
    X(GetTableField, ()) \
    X(RunCommand, ()) \
    X(BeginReport, ()) \
    X(GetRecord, ()) \
    X(EndReport, ()) \
    X(WriteData, ()) \
    X(OpenDirectory, ()) \
    X(ReadDirectory, ()) \
    X(CloseDirectory, ()) \
    X(OpenFile, ()) \
    X(CloseFile, ()) \
    X(DeleteFileFromSD, ()) \
    X(WriteFileToSD, ()) \
    X(ReadFile, ()) \
    X(get_ScannerPortHandler, (void **)) \
    X(WritePinPad, ()) \
    X(ReadPinPad, ()) \
    X(PowerOnPinPad, ()) \
    X(PowerOffPinPad, ()) \
    X(WriteModem, ()) \
    X(ReadModem, ()) \
    X(PowerOnModem, ()) \
    X(PowerOffModem, ()) \
    X(OpenPinPad, ()) \
    X(ClosePinPad, ()) \
    X(OpenModem, ()) \
    X(CloseModem, ()) \
    X(GetModemStatus, ()) \
    X(GetPinPadStatus, ()) \
    X(WriteFiscalProperty, ()) \
    X(ReadFiscalProperty, ()) \
    X(RunFNCommand, ()) \
    X(AddFiscalProperty, ()) \
    X(ResetFiscalProperties, ()) \
    X(WriteWiFi, ()) \
    X(ReadWiFi, ()) \
    X(PowerOnWiFi, ()) \
    X(PowerOffWiFi, ()) \
    X(GetWiFiStatus, ()) \
    X(OpenWiFi, ()) \
    X(CloseWiFi, ()) \
    X(BeginFormFiscalProperty, ()) \
    X(EndFormFiscalProperty, ())
