/*
 * Wraps a line edit whose standard context menu is kept for the widget's lifetime and extended
 * with marker entries. A right click runs the menu in showContextMenu, and applyMenuChoice acts on
 * the entry picked, while the button passes the text and flags_ through the multi-line editor.
 */
#include "extendedlineedit.h"

#include "regnvocabulary.h"
#include "texteditdialog.h"
#include "ui_extendedlineedit.h"

#include <QMenu>

ExtendedLineEdit::ExtendedLineEdit(QWidget *parent)
    : QWidget(parent), ui(new Ui::ExtendedLineEdit)
{
    ui->setupUi(this);
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(ui->lineEdit);
    menu_ = ui->lineEdit->createStandardContextMenu();
    // setParent without flags would turn the popup menu into a plain child widget.
    menu_->setParent(this, menu_->windowFlags());
    ui->lineEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->lineEdit, &QWidget::customContextMenuRequested, this, &ExtendedLineEdit::showContextMenu);
}

ExtendedLineEdit::~ExtendedLineEdit()
{
    delete ui;
}

QString ExtendedLineEdit::text() const
{
    return ui->lineEdit->text();
}

void ExtendedLineEdit::setText(const QString &text)
{
    ui->lineEdit->setText(text);
}

void ExtendedLineEdit::setExtendedChars(int flags)
{
    flags_ = flags;
    markers_.add(flags, menu_, ui->lineEdit);
}

void ExtendedLineEdit::hideToolButton()
{
    ui->toolButton->hide();
}

void ExtendedLineEdit::on_toolButton_clicked()
{
    ui->lineEdit->setText(TextEditDialog::show(this, tr("Текст"), ui->lineEdit->text(), flags_));
}

void ExtendedLineEdit::showContextMenu(const QPoint &position)
{
    applyMenuChoice(menu_->exec(ui->lineEdit->mapToGlobal(position)));
}

void ExtendedLineEdit::applyMenuChoice(QAction *chosen)
{
    if (!chosen)
        return;
    if (chosen == markers_.doubleWidth) {
        QString text = ui->lineEdit->text();
        // The marker goes in at the cursor; setText then moves the cursor to the end.
        text.insert(ui->lineEdit->cursorPosition(), DoubleWidthChar);
        ui->lineEdit->setText(text);
        return;
    }
    const QString replacement = markers_.reference(chosen, this);
    // A null result leaves the field unchanged; otherwise the reference replaces the whole text.
    if (!replacement.isNull())
        ui->lineEdit->setText(replacement);
}
