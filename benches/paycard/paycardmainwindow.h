#pragma once

#include "ipaycard.h"
#include "iregn.h"
#include "paycarddevicelist.h"
#include "regndevicelist.h"

#include <QMainWindow>
#include <QScopedPointer>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QTextEdit;
class Ui_PayCardMainWindow;

// The payment-card bench's one window: the payment devices, each paired with
// the register of the same id, and the sections that drive them. Every driver
// call goes through the wrappers below, which check setters and commands and
// leave getters unchecked.
class PayCardMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    using PayCard = Nox::PayCard::IPayCard;
    using Regn = Nox::Regn::IRegn;
    // Operations the base interface declares are named through these types,
    // so the call picks its family: getInt(PayCardIntGetter(&PayCard::get_DeviceEnabled)).
    using PayCardIntGetter = int (PayCard::*)(int *);
    using PayCardIntSetter = int (PayCard::*)(int);
    using PayCardTextGetter = int (PayCard::*)(wchar_t *, int);
    using PayCardTextSetter = int (PayCard::*)(const wchar_t *);
    using PayCardCommand = int (PayCard::*)();
    using RegnIntGetter = int (Regn::*)(int *);
    using RegnIntSetter = int (Regn::*)(int);
    using RegnTextGetter = int (Regn::*)(wchar_t *, int);
    using RegnTextSetter = int (Regn::*)(const wchar_t *);
    using RegnCommand = int (Regn::*)();

    explicit PayCardMainWindow(QWidget *parent = nullptr);
    ~PayCardMainWindow() override;

    void setError(const QString &text);
    void setError(const char *utf8Text);
    void resetError();

protected:
    // The current devices; DeviceNotFoundException when there is none.
    QNoxPaycard *device() const;
    // The register paired with the current payment device.
    QNoxRegn *ecrDevice() const;
    bool isWorkingWithECR() const;
    bool isNeedEcr() const;
    // The current payment device's "Protocol" setting; a text that is no number counts as 0.
    int protocol() const;
    QString defaultPaycardDeviceName(QNoxPaycard *device) const;

    void initDevice(QNoxPaycard *device);
    void initECRDevice(QNoxRegn *device);
    void loadPaycardLibrary();
    void loadEcrLibrary();
    void updateDeviceInfo();
    // Lends the current register's pin pad and modem ports to the current
    // payment device; withdrawPorts lends null ports to every payment device,
    // before a step that may destroy the register's port objects.
    void updatePortsInterfaces();
    void withdrawPorts();

    // The current payment device's slip, laid out in lines of the width it reports.
    QString slip() const;
    // The result of the last authorization, laid out for the device's protocol;
    // Exception for a protocol without a layout, and the tab keeps its text.
    void showResult();
    // The response code alone.
    void showExecuteResult();

    void loadSettings(const QString &path);
    void saveSettings(const QString &path);
    void loadECRSettings(const QString &path);
    void saveECRSettings(const QString &path);

    int pinPadMode() const { return pinPadMode_; }
    int modemMode() const { return modemMode_; }
    PaycardDeviceList *paycards() const { return paycards_.data(); }
    RegnDeviceList *registers() const { return registers_.data(); }

    // The wrappers; a null device stands for the current one.
    int getInt(PayCardIntGetter getter, QNoxPaycard *device = nullptr) const;
    int getInt(RegnIntGetter getter, QNoxRegn *device = nullptr) const;
    double getDouble(int (PayCard::*getter)(double *), QNoxPaycard *device = nullptr) const;
    void *getPtr(int (Regn::*getter)(void **), QNoxRegn *device = nullptr) const;
    QString getBuff(PayCardTextGetter getter, QNoxPaycard *device = nullptr) const;
    QString getBuff(RegnTextGetter getter, QNoxRegn *device = nullptr) const;
    QString getSetting(const QString &name, QNoxPaycard *device = nullptr) const;
    int setInt(PayCardIntSetter setter, int value, QNoxPaycard *device = nullptr) const;
    int setInt(RegnIntSetter setter, int value, QNoxRegn *device = nullptr) const;
    int setDouble(int (PayCard::*setter)(double), double value, QNoxPaycard *device = nullptr) const;
    int setPtr(int (PayCard::*setter)(void *), void *value, QNoxPaycard *device = nullptr) const;
    void setBuff(PayCardTextSetter setter, const QString &value, QNoxPaycard *device = nullptr) const;
    void setBuff(RegnTextSetter setter, const QString &value, QNoxRegn *device = nullptr) const;
    void setSetting(const QString &name, const QString &value, QNoxPaycard *device = nullptr) const;
    int execMethod(PayCardCommand command, QNoxPaycard *device = nullptr) const;
    int execMethod(RegnCommand command, QNoxRegn *device = nullptr) const;

    // Runs a handler's work; an exception ends it and its text goes to the
    // error label. No exception may reach Qt's event loop. False after a failure.
    bool guarded(const std::function<void()> &work);
    // Runs the work and hands the text of any exception that ends it to `report`.
    static bool runReporting(const std::function<void()> &work, const std::function<void(const QString &)> &report);

    // The current item's data as an integer; -1 without a box or an item.
    int cmbData(const QComboBox *box) const;

    Ui_PayCardMainWindow *ui() const { return ui_; }

protected slots:
    void updateSectionButtons();

    void on_pbtnSectionDevices_clicked();
    void on_pbtnSectionAuthorization_clicked();
    void on_pbtnSectionReports_clicked();
    void on_pbtnClearAuthResult_clicked();
    void on_pbtnClearAuthSlip_clicked();
    void on_pbtnClearReportSlip_clicked();

    void on_pbtnAdd_clicked();
    void on_pbtnRemove_clicked();
    void on_pbtnRename_clicked();
    void on_cmbDevices_currentIndexChanged(int index);
    void on_cbPaycardEnable_toggled(bool on);
    void on_pbtnShowPaycardProperties_clicked();
    void on_pbtnShowEcrProperties_clicked();

    void on_pbtnEcrPortModeSync_clicked();
    void on_pbtnEcrPortModeAsync_clicked();
    void on_pbtnEcrPortOn_clicked();
    void on_pbtnEcrPortOff_clicked();
    void on_pbtnEcrPortGetStatus_clicked();

    void on_pbtnAuthorization_clicked();
    void on_pbtnFillAuthorizationFields_clicked();
    void on_pbtnExecute_clicked();
    void on_pbtnReportBegin_clicked();
    void on_pbtnReportAdd_clicked();
    void on_pbtnReportEnd_clicked();
    void on_pbtnReportReset_clicked();
    void on_pbtnReportFillFields_clicked();
    void on_pbtnAuthPrintSlip_clicked();
    void on_pbtnReportPrintSlip_clicked();

private:
    void loadStyleSheet();
    void fillComboBoxes();
    void setDefaultContent();
    void showSection(int index);
    void createDevices();
    void saveDevices();
    void createDefaultDevice();
    void matchRegisters();
    void addDevice();
    void searchPaycardLibrary();
    void selectDevice(int index);
    // Writes the enabled state in order: on, the register (when the device
    // needs it), its port modes when asked, the lent ports, the payment device;
    // off, the other way round.
    void applyEnabled(bool on, bool withPortModes);
    void setPortMode(int mode);
    void powerPort(bool on);
    QString portStatus(int kind);
    // The port buttons' common frame: nothing without the register side.
    void portAction(const std::function<void(int kind)> &action);
    // A read after a handler's guarded part (the result, the slip): its own
    // failure joins the error label once, and the handler goes on.
    void followUp(const std::function<void()> &work);
    void addError(const QString &text);
    // One step of a report: its calls, then the report's slip in any case.
    void reportStep(const std::function<void()> &calls);
    void showSlip(QTextEdit *box);
    // Prints a slip box on the current register, enabled for the print when it is not.
    void printSlip(const QTextEdit *box);
    void printSlipLines(const QString &text);

    Ui_PayCardMainWindow *ui_;
    QLabel *errorLabel_ = nullptr;
    // The port modes last set by the port buttons, 0 before any.
    int pinPadMode_ = 0;
    int modemMode_ = 0;
    // The register list goes after the payment devices that may hold its ports.
    QScopedPointer<RegnDeviceList> registers_;
    QScopedPointer<PaycardDeviceList> paycards_;
};
