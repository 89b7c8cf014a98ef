/*
 * Clears the context-help flag of a window, which Qt hides if already shown.
 */
#include "qt_nohelpbuttondialog.h"

NoHelpButtonDialog::NoHelpButtonDialog(QWidget *parent)
    : QDialog(parent)
{
    removeHelpButton(this);
}

void removeHelpButton(QWidget *window)
{
    window->setWindowFlags(window->windowFlags() & ~Qt::WindowContextHelpButtonHint);
}
