#pragma once

#include <QDialog>

namespace Ui {
class PictureInMemoryDialog;
}

// Asks which stored picture a text refers to, and at which left offset.
class PictureInMemoryDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PictureInMemoryDialog(QWidget *parent = nullptr);
    ~PictureInMemoryDialog() override;

    // The reference "number,offset"; a null text when cancelled.
    static QString show(QWidget *parent, const QString &title);
    QString text() const;

private:
    Ui::PictureInMemoryDialog *ui;
};
