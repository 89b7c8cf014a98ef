#pragma once

#include "iregn.h"
#include "qnoxregn.h"
#include "regndevicelist.h"
#include "scannereventhandler.h"

#include <QFuture>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QScopedPointer>

#include <functional>

class QCloseEvent;
class QComboBox;
class Ui_RegnMainWindow;

// The driver bench's window: every operation of the driver interface from a
// button, on the current device of the device list.
//
// A button handler reads the form into driver properties, runs one command,
// reads the results back and refreshes the device panel, all inside guard():
//
//   void RegnMainWindow::on_pbtnCashIncome_clicked()
//   {
//       guard([this] {
//           ScopedLocker locker(this, true);   // long commands only
//           setDouble(&Regn::put_Summ, ui->spinCashSumm->value());
//           execMethodAsync(&Regn::CashIncome);
//           updateDeviceInfo();
//           resetError();
//       });
//   }
//
// Every call function throws DeviceNotFoundException without a current
// device (or one without a driver object) and Exception("[code] text") for a
// failed setter or command; getters are not checked (0 or an empty text).
class RegnMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    using Regn = Nox::Regn::IRegn;
    using IntGetter = int (Regn::*)(int *);
    using DoubleGetter = int (Regn::*)(double *);
    using TextGetter = int (Regn::*)(wchar_t *, int);
    using IntSetter = int (Regn::*)(int);
    using DoubleSetter = int (Regn::*)(double);
    using TextSetter = int (Regn::*)(const wchar_t *);
    using Command = int (Regn::*)();

    // The pages of stackedWidgetMain, in the order of the section buttons.
    enum SectionIndex {
        SectionDevices,
        SectionOperations,
        SectionPrint,
        SectionFP,
        SectionFN,
        SectionProgramming,
        SectionRegisters,
        SectionQueries,
        SectionDataReports,
        SectionLowLevel,
        SectionService,
        SectionControl,
        SectionSD,
        SectionExternalDevices,
    };

    explicit RegnMainWindow(QWidget *parent = nullptr);
    ~RegnMainWindow() override;

    void setSection(SectionIndex section);

    // --- driver calls; a null `dev` is the current device
    QNoxRegn *device() const;
    int getInt(IntGetter getter, QNoxRegn *dev = nullptr) const;
    double getDouble(DoubleGetter getter, QNoxRegn *dev = nullptr) const;
    QString getBuff(TextGetter getter, QNoxRegn *dev = nullptr) const;
    QString getSetting(const QString &name, QNoxRegn *dev = nullptr) const;
    QDate getDate(QNoxRegn::DateGetter getter, QNoxRegn *dev = nullptr) const;
    QTime getTime(QNoxRegn::DateGetter getter, QNoxRegn *dev = nullptr) const;
    int setInt(IntSetter setter, int value, QNoxRegn *dev = nullptr);
    int setDouble(DoubleSetter setter, double value, QNoxRegn *dev = nullptr);
    int setBuff(TextSetter setter, const QString &text, QNoxRegn *dev = nullptr);
    int setSetting(const QString &name, const QString &value, QNoxRegn *dev = nullptr);
    int setDate(QNoxRegn::DateSetter setter, const QDate &date, QNoxRegn *dev = nullptr);
    int setTime(QNoxRegn::DateSetter setter, const QTime &time, QNoxRegn *dev = nullptr);
    // On the GUI thread.
    int execMethod(Command command, QNoxRegn *dev = nullptr);
    // On a worker thread; the GUI thread keeps handling events until it has
    // ended. Callers hold a ScopedLocker, so that nothing else starts.
    int execMethodAsync(Command command, QNoxRegn *dev = nullptr);
    int raiseError(int result, QNoxRegn *dev = nullptr) const;

    // --- the status bar's error label
    void setError(const QString &text);
    void setError(const char *utf8Text);
    void resetError();

    // Runs a handler's body: a missing device shows its text; any other
    // failure runs `cleanUp` (emptying result fields) and shows its text.
    void guard(const std::function<void()> &body, const std::function<void()> &cleanUp = {});

    // --- driver codes as texts; "" for a code not listed
    static QString mode(int mode);
    static QString chequeState(int state);
    static QString modemState(int state);
    static QString wiFiState(int state);
    static QString yesNo(int value);
    // The label of `key` in a vocabulary text; "" when the key is absent.
    static QString valueFromMapping(const QString &vocabulary, int key);
    // Control characters 9, 10, 11 as the form's markers, and back.
    static QString driverText(const QString &text);
    static QString ecrText(const QString &text);

    // Refreshes the device panel (mode, enable switch, session, receipt and
    // line width) from the current device.
    void updateDeviceInfo();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void updateSectionButtons();
    void on_pbtnSectionDevices_clicked();
    void on_pbtnSectionOperations_clicked();
    void on_pbtnSectionPrint_clicked();
    void on_pbtnSectionFP_clicked();
    void on_pbtnSectionFN_clicked();
    void on_pbtnSectionProgramming_clicked();
    void on_pbtnSectionRegisters_clicked();
    void on_pbtnSectionQueries_clicked();
    void on_pbtnSectionDataReports_clicked();
    void on_pbtnSectionLowLevel_clicked();
    void on_pbtnSectionService_clicked();
    void on_pbtnSectionControl_clicked();
    void on_pbtnSectionSD_clicked();
    void on_pbtnSectionExternalDevices_clicked();

    void on_cbEnable_toggled(bool checked);
    void on_cbScannerEnabled_toggled(bool checked);
    void onScannerDataEvent(const QString &data);
    void on_pbtnProperties_clicked();

    // --- devices (regnmainwindow_devices.cpp; each group of slots has a
    // regnmainwindow_<group>.cpp of its own)
    void on_pbtnAddECR_clicked();
    void on_pbtnAddPrinter_clicked();
    void on_pbtnRemoveDevice_clicked();
    void on_pbtnRenameDevice_clicked();
    void on_cmbDeviceList_currentIndexChanged(int index);

    // --- status and register queries, receipts and registration
    // (regnmainwindow_queries.cpp, regnmainwindow_receipts.cpp)
    void on_pbtnGetStatus_clicked();
    void on_pbtnQueryGetStatus_clicked();
    void on_pbtnGetRegister_clicked();
    void on_pbtnOpenSession_clicked();
    void on_pbtnOpenCheque_clicked();
    void on_pbtnCloseCheque_clicked();
    void on_pbtnCancelCheque_clicked();
    void on_pbtnNewDocument_clicked();
    void on_pbtnSell_clicked();
    void on_pbtnSellReturn_clicked();
    void on_pbtnBuy_clicked();
    void on_pbtnBuyReturn_clicked();
    void on_pbtnStorno_clicked();
    void on_pbtnCorrection_clicked();
    void on_pbtnReturnCorrection_clicked();
    void on_pbtnBuyCorrection_clicked();
    void on_pbtnBuyReturnCorrection_clicked();
    void on_pbtnSellAnnulate_clicked();
    void on_pbtnBuyAnnulate_clicked();
    void on_spinQuantity_valueChanged(double quantity);
    void on_spinPrice_valueChanged(double price);
    void on_pbtnPayment_clicked();
    void on_pbtnStornoPayment_clicked();
    void on_pbtnDiscount_clicked();
    void on_pbtnCharge_clicked();
    void on_pbtnTax_clicked();
    void on_pbtnStornoTax_clicked();
    void on_pbtnResetChargeDiscount_clicked();
    void on_pbtnCashIncome_clicked();
    void on_pbtnCashOutcome_clicked();
    void on_pbtnCashGetSumm_clicked();
    void on_pbtnQueryGetSumm_clicked();
    void on_pbtnAddFiscalProperty_clicked();
    void on_pbtnRecWriteFiscalProperty_clicked();
    void on_pbtnResetFiscalProperties_clicked();
    void on_pbtnWriteFiscalProperty_clicked();
    void on_pbtnReadFiscalProperty_clicked();

    // --- reports, programming, modes and service commands
    // (regnmainwindow_reports.cpp, regnmainwindow_service.cpp)
    void on_pbtnRegistrationReport_clicked();
    void on_pbtnFPReport_clicked();
    void on_pbtnGetRange_clicked();
    void on_pbtnPrintFNReport_clicked();
    void on_pbtnPrintInfo_clicked();
    void on_pbtnTestDevice_clicked();
    void on_pbtnBeginReport_clicked();
    void on_pbtnGetRecord_clicked();
    void on_pbtnGetAllRecords_clicked();
    void on_pbtnEndReport_clicked();
    void on_pbtnGetField_clicked();
    void on_pbtnSetField_clicked();
    void on_pbtnGetCaption_clicked();
    void on_pbtnSetCaption_clicked();
    void on_pbtnGetValue_clicked();
    void on_pbtnSetValue_clicked();
    void on_pbtnSetMode_clicked();
    void on_pbtnResetMode_clicked();
    void on_pbtnPrintHeader_clicked();
    void on_pbtnPrintFooter_clicked();
    void on_pbtnContinuePrint_clicked();
    void on_pbtnPrintLastCheckCopy_clicked();
    void on_pbtnSetDate_clicked();
    void on_pbtnGetSystemDateTime_clicked();
    void on_pbtnSetPointPosition_clicked();
    void on_pbtnInitTables_clicked();
    void on_pbtnResetSummary_clicked();
    void on_pbtnTechZero_clicked();
    void on_pbtnDemoPrint_clicked();
    void on_pbtnTestConnector_clicked();
    void on_pbtnSetSerialNumber_clicked();
    void on_pbtnFiscalization_clicked();
    void on_pbtnEKLZActivation_clicked();
    void on_pbtnEKLZClose_clicked();
    void on_pbtnFNActivation_clicked();
    void on_pbtnFNClose_clicked();
    void on_pbtnEKLZStatus_clicked();
    void on_pbtnEKLZGetKPK_clicked();
    void on_pbtnGetUnitVersion_clicked();
    void on_pbtnRunCommand_clicked();
    void on_pbtnWriteData_clicked();
    void on_pbtnRunFNCommand_clicked();
    void on_pbtnBeep_clicked();
    void on_pbtnSound_clicked();
    void on_pbtnOpedDrawer_clicked();
    void on_pbtnAdvancedOpenDrawer_clicked();
    void on_pbtnFullCut_clicked();
    void on_pbtnPartialCut_clicked();
    void on_pbtnPowerOff_clicked();

    // --- printing, device memory, SD card and tunnelled ports
    // (regnmainwindow_print.cpp: text, barcodes and pictures on paper)
    void on_pbtnPrintText_clicked();
    void on_pbtnAddField_clicked();
    void on_pbtnPrintFormattedText_clicked();
    void on_pbtnPrintBarcode_clicked();
    void on_pbtnPrintBarcodeByNumber_clicked();
    void on_cmbBarcodeType_currentIndexChanged(int index);
    void on_pbtnPrintPictureFromFile_clicked();
    void on_pbtnPrintPictureFromDevice_clicked();
    void on_toolbtnPictureFileNameDialog_clicked();
    // (regnmainwindow_pictures.cpp: picture and barcode memory)
    void on_pbtnLoadPictureFromFile_clicked();
    void on_pbtnLoadPictureFromBuffer_clicked();
    void on_pbtnSavePictureToBuffer_clicked();
    void on_pbtnSavePictureToFile_clicked();
    void on_pbtnGetPictureStatus_clicked();
    void on_pbtnGetPictureArrayStatus_clicked();
    void on_pbtnRemoveLastPicture_clicked();
    void on_pbtnClearPictureArray_clicked();
    void on_toolbtnPictureMemFileDialog_clicked();
    void on_lePictureMemFilename_textChanged(const QString &text);
    void on_pbtnGetBarcode_clicked();
    void on_pushGetBarcodeArrayStatus_clicked();
    void on_pbtnDeleteBarcode_clicked();
    void on_pbtnClearBarcodeArray_clicked();
    // (regnmainwindow_ports.cpp: SD card, scanner list, pin pad, modem, Wi-Fi)
    void on_pbtnOpenDirectory_clicked();
    void on_pbtnReadDirectory_clicked();
    void on_pbtnCloseDirectory_clicked();
    void on_pbtnOpenFile_clicked();
    void on_pbtnReadFile_clicked();
    void on_pbtnWriteFile_clicked();
    void on_pbtnRemoveFile_clicked();
    void on_pbtnCloseFile_clicked();
    void on_pbtnClearScanData_clicked();
    void on_pbtnOpenPinPad_clicked();
    void on_pbtnClosePinPad_clicked();
    void on_pbtnPowerOnPinPad_clicked();
    void on_pbtnPowerOffPinPad_clicked();
    void on_pbtnWritePinPad_clicked();
    void on_pbtnReadPinPad_clicked();
    void on_pbtnOpenModem_clicked();
    void on_pbtnCloseModem_clicked();
    void on_pbtnPowerOnModem_clicked();
    void on_pbtnPowerOffModem_clicked();
    void on_pbtnWriteModem_clicked();
    void on_pbtnReadModem_clicked();
    void on_pbtnGetModemStatus_clicked();
    void on_pbtnOpenWiFi_clicked();
    void on_pbtnCloseWiFi_clicked();
    void on_pbtnPowerOnWiFi_clicked();
    void on_pbtnPowerOffWiFi_clicked();
    void on_pbtnWriteWiFi_clicked();
    void on_pbtnReadWiFi_clicked();
    void on_pbtnGetWiFiStatus_clicked();

private:
    void fillComboBoxes();
    void setDefaultContent();
    void loadStyleSheet();
    // Waits, handling events, until the worker's command has ended.
    void waitForCommand();
    int doExecMethod(Command command, QNoxRegn &dev) const;
    QNoxRegn *resolve(QNoxRegn *dev) const;

    // --- devices (regnmainwindow_devices.cpp)
    void loadLibraries();
    void initDevice(QNoxRegn *dev);
    void loadSettings(const QString &path);
    void saveSettings(const QString &path);
    void createDefaultDevice();
    void addDevice(RegnFactory::PrinterDevice kind);
    // Asks for the library of `kind` until one loads; false when the user gives up.
    bool locateLibrary(RegnFactory::PrinterDevice kind);
    // Adds a prepared device and appends its item, named by `name` or else by
    // the device's default name; `select` makes it the current device.
    void appendDevice(RegnFactory::PrinterDevice kind, QNoxRegn *dev, const QString &name, bool select);
    QString deviceFilePath() const;

    // --- helpers of the query and receipt slots
    // The power-supply state's text: battery or mains, and whether it prints.
    static QString powerSupply(int state);
    // The text of register `number` after GetRegister; "" for a number
    // without one, which reads nothing.
    QString registerText(int number) const;
    QString statusReport() const;
    // The position table's columns: which of its properties a slot puts.
    enum PositionKind { SalePosition, StornoPosition, CorrectionPosition, AnnulmentPosition };
    void putPosition(PositionKind kind);
    void registerPosition(PositionKind kind, Command command);
    // GetStatus, then the device panel.
    void refreshDevice();
    // The shared scripts of the two payment, two discount and two cash slots.
    void payment(Command command);
    void discount(Command command);
    void cash(Command command);

    // --- helpers of the report and service slots
    // Runs one command without arguments on the GUI thread.
    void runCommand(Command command);
    // Runs one command on a worker thread with the window locked.
    void runLocked(Command command, bool printing);
    // The table, row, field and field type of the table slots.
    void putTableField();
    // The protected journal's state after EKLZGetStatus, as text.
    QString eklzStatusText() const;

    // --- helpers of the printing and port slots
    // A picture crosses to and from the driver as Width, Height and the dot
    // text in Caption; see regnmainwindow_pictures.cpp.
    void uploadImage(const QPixmap &pixmap);
    QPixmap downloadImage();
    // Runs GetPicture for spinPictureMemNumber and builds its picture.
    QPixmap readStoredPicture();
    void showInBuffer(const QPixmap &picture);
    // The picture file the user picks; empty when the dialog is cancelled.
    QString askPictureFile();
    QString barcodeDescription();
    QString modemStatusText();

    Ui_RegnMainWindow *ui;
    QScopedPointer<RegnDeviceList> deviceList_;
    QLabel *errorLabel_ = nullptr;
    ScannerEventHandler scanner_;
    QFuture<int> future_;
};

// While it lives, on a handler's stack: the window is disabled and its status
// bar shows a busy bar and "Идет печать..." (printing) or "Подождите...".
class ScopedLocker : public QObject
{
    Q_OBJECT
public:
    explicit ScopedLocker(RegnMainWindow *window, bool printing = false);
    ~ScopedLocker() override;

private:
    RegnMainWindow *window_;
    QProgressBar progress_;
    QLabel label_;
};
