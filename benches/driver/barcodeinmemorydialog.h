#pragma once

#include <QDialog>

namespace Ui {
class BarcodeInMemoryDialog;
}

// Asks which stored barcode a text refers to; 0 is the dynamic barcode.
class BarcodeInMemoryDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BarcodeInMemoryDialog(QWidget *parent = nullptr);
    ~BarcodeInMemoryDialog() override;

    // The barcode number as text; a null text when cancelled.
    static QString show(QWidget *parent, const QString &title);
    QString text() const;

private slots:
    void on_rbBarcodeByNum_toggled(bool checked);

private:
    Ui::BarcodeInMemoryDialog *ui;
};
