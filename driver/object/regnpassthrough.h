#pragma once
// Commands that, on an enabled device, hand the property table to one
// register-driver operation and do nothing more; the driver reads and writes
// the properties they concern. X(command, operation)
//
// Fiscalization clears the result record on entry like every other command:
// an earlier failure left readable after an irreversible success would invite
// a second fiscalization.
#define REGN_PASS_THROUGH_COMMANDS(X) \
    X(AddTextAttribute, addTextAttribute) \
    X(AddFormattedTextAttribute, addFormattedTextAttribute) \
    X(PrintHeader, printHeader) \
    X(PrintFooter, printFooter) \
    X(DeleteLastBarcode, deleteLastBarcode) \
    X(ClearBarcodeArray, clearBarcodeArray) \
    X(DeleteLastPicture, deleteLastPicture) \
    X(ClearPictureArray, clearPictureArray) \
    X(Fiscalization, fiscalization) \
    X(TechZero, techZero) \
    X(ResetSummary, resetSummary) \
    X(InitTables, initTables) \
    X(EKLZActivate, eklzActivate) \
    X(EKLZCloseArchive, eklzCloseArchive) \
    X(EKLZGetKPK, eklzKpk) \
    X(GetRange, fiscalRange) \
    X(DemoPrint, demoPrint) \
    X(PowerOff, poweroff) \
    X(ExecSystemOperation, systemOperation) \
    X(GetJournalStatus, getJournalStatus)
