/*
 * Drives an XSettings window for the tests with synthetic clicks and keys. The constructor writes
 * the settings file and then opens the window; tests reach the controls by object name and read
 * the outcome back from the files on disk. A test that changes a file itself calls reopen() to get
 * a window that starts from the new content.
 */
#include "settingswindow.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "qfixedpaths.h"

SettingsWindow::SettingsWindow(const QByteArray &ini)
{
    if (!ini.isEmpty()) {
        QDir().mkpath(QFileInfo(iniPath()).path());
        QFile file(iniPath());
        file.open(QIODevice::WriteOnly);
        file.write(ini);
    }
    reopen();
}

// The window goes here, before the member `root` is destroyed.
SettingsWindow::~SettingsWindow()
{
    delete window_;
}

void SettingsWindow::reopen()
{
    // Control pointers fetched before this call are no longer valid after it. On the first call
    // the pointer is null and the delete does nothing.
    delete window_;
    window_ = new XSettings;
    window_->show();
}

// The first key replaces the selected text. An empty text sends no such key, so Backspace has to
// clear the selection.
void SettingsWindow::type(const char *name, const QString &text, bool finish)
{
    QWidget *field = control<QWidget>(name);
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        spin->selectAll();
    else if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    for (const QChar ch : text) {
        // Qt Test maps only ASCII to keys; other letters come as text alone.
        if (ch.unicode() < 0x80)
            QTest::keyClick(field, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    if (finish)
        QTest::keyClick(field, Qt::Key_Return);
}

void SettingsWindow::click(const char *name)
{
    auto *button = control<QAbstractButton>(name);
    // Check boxes take a click on their indicator, at the left edge.
    const QPoint at = qobject_cast<QCheckBox *>(button) ? QPoint(6, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

void SettingsWindow::press(int standardButton)
{
    // A click without moving the focus, so that no field ends its edit on the way.
    control<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::StandardButton(standardButton))->click();
}

QString SettingsWindow::iniPath() const
{
    return QFixedPaths::operatorSettingsPath(QCoreApplication::applicationDirPath());
}

QByteArray SettingsWindow::iniBytes() const
{
    QFile file(iniPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QVariant SettingsWindow::stored(const QString &groupKey) const
{
    return QSettings(iniPath(), QSettings::IniFormat).value(groupKey);
}

QString SettingsWindow::serverConfigPath() const
{
    return QFixedPaths::standardServerConfigPath();
}
