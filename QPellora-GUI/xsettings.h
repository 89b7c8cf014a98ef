#pragma once
// The settings window: the operator's editor of every setting of the operator
// program and the only writer of the device server's configuration file.
// Every control writes into the window's own settings object; the file is
// written only by Save, Restore Defaults, the device page's apply button and
// an accepted print dialog.

#include <QMainWindow>

#include <memory>

#include "osettings.h"

namespace Ui {
class XSettings;
}
class QAbstractButton;

class XSettings : public QMainWindow
{
    Q_OBJECT
public:
    explicit XSettings(QWidget *parent = nullptr);
    ~XSettings() override;

signals:
    void sigClearHistory();
    void sigRestartPellora();
    void sigShowInfoMessage(const QString &message);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_buttonBox_clicked(QAbstractButton *button);

    // core
    void on_cbIsUseKkm_clicked(bool checked);
    void on_leHost_editingFinished();
    void on_sbPort_editingFinished();
    void on_sbSections_editingFinished();
    void on_cbIsOldFR_clicked(bool checked);
    void on_cbAutoZReport_clicked(bool checked);
    void on_lePswd_editingFinished();
    void on_leDefSaleName_editingFinished();
    void on_cbNoTrayIcon_clicked(bool checked);
    void on_cbIsSingleApp_clicked(bool checked);
    void on_cbIsUsePrinter_clicked(bool checked);
    void on_cbIsDebugOn_clicked(bool checked);
    void on_btnSelectNonFiskalPrinter_clicked();
    void on_btnClearHistory_clicked();

    // device
    void on_cbKkmModel_currentIndexChanged(int index);
    void on_leIPAddress_textChanged(const QString &text);
    void on_btnApplyConfig_clicked();

    // task files
    void on_lePath_editingFinished();
    void on_cbIsControlFileNames_clicked(bool checked);
    void on_sbTimeOutScan_valueChanged(int value);

    // cloud
    void on_cbUseWebAPI_clicked(bool checked);
    void on_leHostTask_editingFinished();
    void on_cbResHandShake_clicked(bool checked);
    void on_leHostAnswer_editingFinished();
    void on_leHostLogin_editingFinished();
    void on_leTokenUser_editingFinished();
    void on_leTokenPswd_editingFinished();
    void on_leHostPriceList_editingFinished();
    void on_leFRId_editingFinished();
    void on_cbTimeOut_editingFinished();
    void on_cbRequestInterval_valueChanged(int value);
    void on_btnClearNetWork_clicked();

    // FTP
    void on_cbUseFtp_clicked(bool checked);
    void on_leFtpUser_editingFinished();
    void on_leFtpPswd_editingFinished();
    void on_leService_editingFinished();
    void on_cbIsUseMobile_clicked(bool checked);

    // local HTTP
    void on_cbEnableAjaxApi_clicked(bool checked);
    void on_sbAjaxPort_valueChanged(int value);
    void on_cbDoWebApiRequestAfterAjaxRequest_clicked(bool checked);

private:
    void fillFields();
    void fillKkmConfigPage();
    void fillPortList();
    void enableFtpControls();
    void restoreDefaults();
    void hideAndFree();

    std::unique_ptr<Ui::XSettings> ui;
    std::unique_ptr<OSettings> settings_;
};
