#pragma once

#include <QLineEdit>
#include <QString>

class QWidget;

// The stock input dialogs without the context-help button. A null `ok` is
// allowed; cancelling gives ok false and a null text, 0 or 0.0.
class NoHelpButtonInputDialog
{
public:
    static QString getText(QWidget *parent, const QString &title, const QString &label,
                           QLineEdit::EchoMode echo = QLineEdit::Normal,
                           const QString &text = QString(), bool *ok = nullptr);
    static double getDouble(QWidget *parent, const QString &title, const QString &label, bool *ok,
                            double value, double minimum, double maximum);
    static int getInt(QWidget *parent, const QString &title, const QString &label, bool *ok,
                      int value, int minimum, int maximum);
};
