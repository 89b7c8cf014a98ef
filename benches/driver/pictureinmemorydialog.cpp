/*
 * Runs a modal dialog and joins the two numbers picked there into one text.
 */
#include "pictureinmemorydialog.h"

#include "ui_pictureinmemorydialog.h"

PictureInMemoryDialog::PictureInMemoryDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::PictureInMemoryDialog)
{
    ui->setupUi(this);
}

PictureInMemoryDialog::~PictureInMemoryDialog()
{
    delete ui;
}

QString PictureInMemoryDialog::show(QWidget *parent, const QString &title)
{
    PictureInMemoryDialog dialog(parent);
    dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted ? dialog.text() : QString();
}

QString PictureInMemoryDialog::text() const
{
    // Picture 3 with margin 10 gives "3,10", the picture number first.
    return tr("%1,%2").arg(ui->spinPictureNumber->value()).arg(ui->spinLeftMargin->value());
}
