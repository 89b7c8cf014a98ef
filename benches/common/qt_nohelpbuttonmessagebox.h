/*
 * Declares blocking message boxes whose result is the pressed button.
 */
#pragma once

#include <QMessageBox>

// The stock message boxes without the context-help button.
class NoHelpButtonMessageBox
{
public:
    using Button = QMessageBox::StandardButton;
    using Buttons = QMessageBox::StandardButtons;

    static Button information(QWidget *parent, const QString &title, const QString &text,
                              Buttons buttons = QMessageBox::Ok, Button defaultButton = QMessageBox::NoButton);
    static Button warning(QWidget *parent, const QString &title, const QString &text,
                          Buttons buttons = QMessageBox::Ok, Button defaultButton = QMessageBox::NoButton);
    // Yes and No are both non-zero values, so compare the result with the expected button instead
    // of testing it as a truth value.
    static Button question(QWidget *parent, const QString &title, const QString &text,
                           Buttons buttons = QMessageBox::Yes | QMessageBox::No,
                           Button defaultButton = QMessageBox::NoButton);
    // Offers Ok alone, so the result carries no choice.
    static Button critical(QWidget *parent, const QString &title, const QString &text);
};
