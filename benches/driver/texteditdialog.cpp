/*
 * Runs a plain-text editor whose standard context menu is built once, extended with marker actions
 * and reused for each request. A chosen action goes to applyMenuChoice, which compares it with the
 * pointers kept in markers_.
 */
#include "texteditdialog.h"

#include "regnvocabulary.h"
#include "ui_texteditdialog.h"

#include <QMenu>

TextEditDialog::TextEditDialog(int flags, QWidget *parent)
    : NoHelpButtonDialog(parent), ui(new Ui::TextEditDialog)
{
    ui->setupUi(this);
    removeHelpButton(this);
    menu_ = ui->textEdit->createStandardContextMenu();
    // The one-argument setParent would reset the window flags and the menu would stop being a
    // popup. The new parent also takes over deleting it.
    menu_->setParent(this, menu_->windowFlags());
    markers_.add(flags, menu_, ui->textEdit);
    ui->textEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->textEdit, &QWidget::customContextMenuRequested, this, &TextEditDialog::showContextMenu);
}

TextEditDialog::~TextEditDialog()
{
    delete ui;
}

QString TextEditDialog::show(QWidget *parent, const QString &title, const QString &text, int flags)
{
    TextEditDialog dialog(flags, parent);
    dialog.setWindowTitle(title);
    dialog.setText(text);
    return dialog.exec() == QDialog::Accepted ? dialog.text() : text;
}

QString TextEditDialog::text() const
{
    return ui->textEdit->toPlainText();
}

void TextEditDialog::setText(const QString &text)
{
    ui->textEdit->setPlainText(text);
    ui->textEdit->moveCursor(QTextCursor::End);
}

void TextEditDialog::showContextMenu(const QPoint &position)
{
    applyMenuChoice(menu_->exec(ui->textEdit->mapToGlobal(position)));
}

void TextEditDialog::applyMenuChoice(QAction *chosen)
{
    if (!chosen)
        return;
    // This entry inserts at the cursor, while a memory reference replaces the whole text; a null
    // reference leaves the text alone.
    if (chosen == markers_.doubleWidth) {
        ui->textEdit->insertPlainText(DoubleWidthChar);
        return;
    }
    const QString replacement = markers_.reference(chosen, this);
    if (!replacement.isNull())
        ui->textEdit->setPlainText(replacement);
}
