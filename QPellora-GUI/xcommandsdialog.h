#pragma once
// The manual command window: each button writes one task file into the work
// folder, which the task engine runs like any other. It never waits for the
// register; its example box shows what was written.

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <memory>

class Ui_XCommandsDialog;

class XCommandsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit XCommandsDialog(QWidget *parent = nullptr);
    ~XCommandsDialog() override;

public slots:
    void updateExample(QString text);
    // Writes the task into the work folder set in the settings file now and
    // shows it; a file that cannot be written is reported with its path.
    void writeFile(QByteArray task);

private slots:
    void on_btnOpenSaleCheck_clicked();
    void on_btnOpenReturnSaleCheck_clicked();
    void on_btnSale_clicked();
    void on_btnPayCheck_clicked();
    void on_btnBreakCheck_clicked();
    void on_pushButton_clicked();
    void on_btnOpenSession_clicked();
    void on_btnXReport_clicked();
    void on_btnZReport_clicked();
    void on_btnSectionReport_clicked();
    void on_btnOpenSessionFN_clicked();
    void on_btnGetNumDocs_clicked();
    void on_btnPrintTextNormal_clicked();
    void on_btnPrintTextBold_clicked();
    void on_btnPrintTextFont_clicked();
    void on_btnPrintTexMulti_clicked();
    void on_btnPrintTexMulti_ControlList_clicked();
    void on_btnSelectImage_clicked();
    void on_btnLoadImageToFR_clicked();
    void on_btnPrintImage_clicked();
    void on_btnCutCheck_clicked();
    void on_btnFeedDocument_clicked();
    void on_btnOpenCashBox_clicked();
    void on_btnPrintCheckCopy_clicked();
    void on_btnContinuePrint_clicked();
    void on_btnCorCheck_clicked();
    void on_btnGetFM_clicked();
    void on_btnPrintClishe_clicked();
    void on_btnPrintReklama_clicked();

private:
    // "<keyword>;<field>;...;<field>;" with every field ended by ";".
    void writeCommand(const char *keyword, const QStringList &fields = QStringList());
    QString multiLineText() const;

    std::unique_ptr<Ui_XCommandsDialog> ui;
    QString imagePath_;
};
