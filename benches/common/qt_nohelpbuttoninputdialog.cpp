/*
 * Each call builds a QInputDialog on the stack, blocks in exec until the user answers, reports
 * acceptance through `ok` and returns the entered value. A cancelled number dialog returns the
 * same 0 that a user may enter, so only `ok` tells the two apart.
 */
#include "qt_nohelpbuttoninputdialog.h"

#include "qt_nohelpbuttondialog.h"

#include <QInputDialog>

namespace {

// Decimal places a decimal dialog offers.
const int DoubleDecimals = 6;

void setOk(bool *ok, bool value)
{
    if (ok)
        *ok = value;
}

}  // namespace

QString NoHelpButtonInputDialog::getText(QWidget *parent, const QString &title, const QString &label,
                                         QLineEdit::EchoMode echo, const QString &text, bool *ok)
{
    QInputDialog dialog(parent);
    removeHelpButton(&dialog);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextEchoMode(echo);
    dialog.setTextValue(text);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    setOk(ok, accepted);
    return accepted ? dialog.textValue() : QString();
}

double NoHelpButtonInputDialog::getDouble(QWidget *parent, const QString &title, const QString &label,
                                          bool *ok, double value, double minimum, double maximum)
{
    QInputDialog dialog(parent);
    removeHelpButton(&dialog);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::DoubleInput);
    // Range and decimals come before the value because the spin box limits and rounds what it is
    // given. With Qt's default of two decimals, 0.123456 would be cut to 0.12.
    dialog.setDoubleRange(minimum, maximum);
    dialog.setDoubleDecimals(DoubleDecimals);
    dialog.setDoubleValue(value);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    setOk(ok, accepted);
    return accepted ? dialog.doubleValue() : 0.0;
}

int NoHelpButtonInputDialog::getInt(QWidget *parent, const QString &title, const QString &label, bool *ok,
                                    int value, int minimum, int maximum)
{
    QInputDialog dialog(parent);
    removeHelpButton(&dialog);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::IntInput);
    // The range must be set first here too: under Qt's default maximum of 99, a value of 500 would
    // be reduced to 99.
    dialog.setIntRange(minimum, maximum);
    dialog.setIntValue(value);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    setOk(ok, accepted);
    return accepted ? dialog.intValue() : 0;
}
