/*
 * Runs a modal dialog and returns the barcode number that was picked as text.
 */
#include "barcodeinmemorydialog.h"

#include "ui_barcodeinmemorydialog.h"

BarcodeInMemoryDialog::BarcodeInMemoryDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::BarcodeInMemoryDialog)
{
    ui->setupUi(this);
}

BarcodeInMemoryDialog::~BarcodeInMemoryDialog()
{
    delete ui;
}

QString BarcodeInMemoryDialog::show(QWidget *parent, const QString &title)
{
    BarcodeInMemoryDialog dialog(parent);
    dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted ? dialog.text() : QString();
}

QString BarcodeInMemoryDialog::text() const
{
    // Number 7 gives "7"; when the other choice is active the spin box is ignored and "0" is
    // returned.
    return ui->rbBarcodeByNum->isChecked() ? QString::number(ui->spinBarcodeNum->value()) : QString("0");
}

void BarcodeInMemoryDialog::on_rbBarcodeByNum_toggled(bool checked)
{
    ui->spinBarcodeNum->setEnabled(checked);
}
