#pragma once
// The operations of the public interface that are not built yet. Each answers
// the shared "not yet built" result (Regn::notYetBuilt). When one is built,
// remove its line here and declare and define it with the object.

// X(name, (argument types))
#define REGN_PENDING_OPERATIONS(X) \
    X(ShowProperties, ()) \
    X(get_ClsPtr, (void **)) \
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
    X(WriteWiFi, ()) \
    X(ReadWiFi, ()) \
    X(PowerOnWiFi, ()) \
    X(PowerOffWiFi, ()) \
    X(GetWiFiStatus, ()) \
    X(OpenWiFi, ()) \
    X(CloseWiFi, ())
