/*
 * Shows modal message boxes through one shared function; the public calls differ only in the icon
 * and in the buttons they pass. Each blocks until the user answers and returns the button that
 * ended the box.
 */
#include "qt_nohelpbuttonmessagebox.h"

#include "qt_nohelpbuttondialog.h"

namespace {

QMessageBox::StandardButton run(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                const QString &text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    removeHelpButton(&box);
    // With NoButton Qt picks a suitable default button by itself.
    box.setDefaultButton(defaultButton);
    // exec returns the standard button's value as an int, and the cast is valid because the box
    // holds standard buttons only. Escape also yields a button where Qt can find one to stand for
    // it: Ok in a box with Ok alone, No in one with Yes and No.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

NoHelpButtonMessageBox::Button NoHelpButtonMessageBox::information(QWidget *parent, const QString &title,
                                                                   const QString &text, Buttons buttons,
                                                                   Button defaultButton)
{
    return run(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

NoHelpButtonMessageBox::Button NoHelpButtonMessageBox::warning(QWidget *parent, const QString &title,
                                                               const QString &text, Buttons buttons,
                                                               Button defaultButton)
{
    return run(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}

NoHelpButtonMessageBox::Button NoHelpButtonMessageBox::question(QWidget *parent, const QString &title,
                                                                const QString &text, Buttons buttons,
                                                                Button defaultButton)
{
    return run(QMessageBox::Question, parent, title, text, buttons, defaultButton);
}

NoHelpButtonMessageBox::Button NoHelpButtonMessageBox::critical(QWidget *parent, const QString &title,
                                                                const QString &text)
{
    return run(QMessageBox::Critical, parent, title, text, QMessageBox::Ok, QMessageBox::Ok);
}
