#pragma once
// The cashier window: a sale composed from positions, printed as a fiscal or
// a plain text receipt, and the shift and cash operations. Every action only
// writes a task file into the work folder; the task engine runs it.

#include <QDialog>
#include <QString>

#include <memory>

#include "xsaleposition.h"
#include "xsaletask.h"

class QAction;
namespace Ui {
class XPrintDialog;
}

class XPrintDialog : public QDialog
{
    Q_OBJECT
public:
    enum Column { colName = 0, colPrice, colQuantity, colTax, colSum, columnCount };

    explicit XPrintDialog(QWidget *parent = nullptr);
    ~XPrintDialog() override;

    // Writes one task file; an empty name gives "checkmanual". Returns the
    // path written, empty (after a warning) when the file could not be made.
    QString writeFile(const QByteArray &data, const QString &name = QString());
    void calcTaxes();
    bool printSaleFiskal();
    bool printSaleNotFiskal();
    bool isAccessRight();
    // Appends a position as the picker hands it over; its quantity cell ends current.
    void addPosition(const XSalePosition::sSalePosition &position);
    void clearTable();

    // Kopecks or thousandths as "12.50" / "2.000": a point, no grouping.
    static QString fixedText(qint64 value, int decimals);

public slots:
    void slotCreateActions();
    void slotAddNew();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private slots:
    void on_btnAddSalePosition_clicked();
    void on_btnRemoveSalePosition_clicked();
    void on_btnCountUp_clicked();
    void on_btnCountDown_clicked();
    void on_pushButton_clicked();
    void on_btnOpenSession_clicked();
    void on_btnCloseSession_clicked();
    void on_btnXReport_clicked();
    void on_btnAnnulate_clicked();
    void on_btnInkas_clicked();
    void on_leKassirFIO_editingFinished();
    void on_cbNalogID_currentIndexChanged(int index);
    void on_cbPrintCheck_clicked(bool checked);

private:
    void fillTaxes(int modelId);
    void changeQuantity(bool up);
    qint64 cellValue(int row, int column) const;
    void setCell(int row, int column, const QString &text, const QVariant &value);
    XSaleTask::Sale sale() const;
    void openInEditor(const QString &path);

    std::unique_ptr<Ui::XPrintDialog> ui;
    QAction *insertAction_ = nullptr;
    QAction *deleteAction_ = nullptr;
    bool controlHeld_ = false; // the next task file is a demonstration
};
