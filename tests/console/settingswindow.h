#pragma once
// A settings window under a relocated root, opened on a settings file the
// test writes, with the helpers that drive its controls the way an operator
// does (clicks and keys through Qt Test).

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

#include "temproot.h"
#include "xsettings.h"

class QAbstractButton;
class QWidget;

class SettingsWindow
{
public:
    // `ini` is the settings file's text before the window opens (none when empty).
    explicit SettingsWindow(const QByteArray &ini = QByteArray());
    ~SettingsWindow();

    XSettings *window() const { return window_; }
    // Opens a new window on the file as it now is (the old one is freed).
    void reopen();

    template <class T>
    T *control(const char *name) const
    {
        return window_->findChild<T *>(QLatin1String(name));
    }

    // Types into a line edit or spin box, replacing its text; with `finish`
    // the operator ends the edit with Return.
    void type(const char *name, const QString &text, bool finish = true);
    void click(const char *name);
    void press(int standardButton); // a QDialogButtonBox::StandardButton

    QString iniPath() const;
    QByteArray iniBytes() const;
    QVariant stored(const QString &groupKey) const;
    QString serverConfigPath() const;

    const TempRoot root;

private:
    QPointer<XSettings> window_;
};
