/*
 * Exercises the settings window end to end: a test seeds an ini text, works controls by object
 * name, presses a dialog button, then compares the stored keys. Typed edits and clicks gather in
 * the window's own settings object, and Save, Close or RestoreDefaults decides whether they reach
 * the file. Save and Close also free the window, so a test calls reopen() before it touches
 * controls again, while stored() and iniBytes() can still be read after the press. reopen() also
 * proves the way back, from file to control.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>

#include "accesspassword.h"
#include "settingswindow.h"

namespace {

// Lets the window's deferred deletion happen.
void processDeletions()
{
    // A null receiver means the posted events of every object. The tests run no event loop, so
    // without this call an object passed to deleteLater() would stay alive and the checks for a
    // freed window would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SettingsWindow, OpensAsTheFormSaysOnTheFtpTab)
{
    // No ini text is given, so what is checked here is the state the form has with default
    // settings.
    SettingsWindow s;
    XSettings *w = s.window();
    EXPECT_EQ(w->windowTitle(), "Настройки");
    EXPECT_EQ(w->size(), QSize(792, 604));
    EXPECT_TRUE(w->windowModality() == Qt::WindowModal);
    const auto *tabs = s.control<QTabWidget>("twConfig");
    // An assertion rather than an expectation, because the index and the titles below mean nothing
    // if the number of tabs differs.
    ASSERT_EQ(tabs->count(), 6);
    // Tab indexes count from zero, so 4 is the fifth title in the list below, "FtpAPI".
    EXPECT_EQ(tabs->currentIndex(), 4);
    const char *titles[] = {"Ядро", "QPellora", "FileAPI", "WebAPI", "FtpAPI", "AjaxAPI"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(tabs->tabText(i), QString::fromUtf8(titles[i]));

    // Port 0 would make the device server listen on a random port.
    const struct {
        const char *name;
        int minimum, maximum, step;
    } ranges[] = {
        {"sbPort", 1, 65535, 1},           {"sbSections", 1, 4, 1},        {"sbTimeOutScan", 0, 99, 1},
        {"cbTimeOut", 1000, 99999, 100},   {"cbRequestInterval", 10, 100, 1}, {"sbAjaxPort", 500, 35534, 1},
    };
    // cbTimeOut and cbRequestInterval are spin boxes in spite of their prefix, which is why they
    // stand in this table.
    for (const auto &r : ranges) {
        const auto *spin = s.control<QSpinBox>(r.name);
        EXPECT_EQ(spin->minimum(), r.minimum) << r.name;
        EXPECT_EQ(spin->maximum(), r.maximum) << r.name;
        EXPECT_EQ(spin->singleStep(), r.step) << r.name;
    }
}

// Each control against the key it writes and the moment it writes it: a
// value that waits for the edit to end is not in the window's settings object
// before, and one taken on every change is.
TEST(SettingsWindow, EachControlWritesItsSettingAtItsMoment)
{
    // OnClick is for check boxes, which store at the click. OnFinish controls store when editing
    // ends, and OnChange controls store with every new value, even while the edit is still open.
    enum Moment { OnClick, OnFinish, OnChange };
    // Values are compared as text, so check boxes expect "true" or "false". A click flips the box,
    // so the expected value is the opposite of the state the window opened with: "false" for
    // cbIsUseKkm means it starts checked. If a default changes, its row here must change too.
    const struct {
        const char *control;
        Moment moment;
        const char *typed; // for typed controls
        const char *key;
        const char *value; // in the file after Save
    } cases[] = {
        {"cbIsUseKkm", OnClick, nullptr, "Connect/isUseKkm", "false"},
        {"leHost", OnFinish, "192.168.7.7", "Connect/host", "192.168.7.7"},
        {"sbPort", OnFinish, "30001", "Connect/port", "30001"},
        {"sbSections", OnFinish, "3", "Connect/sections", "3"},
        {"cbIsOldFR", OnClick, nullptr, "Connect/isOldFR", "false"},
        {"cbAutoZReport", OnClick, nullptr, "Connect/isAutoZReport", "true"},
        {"leDefSaleName", OnFinish, "Товар", "Other/defSaleName", "Товар"},
        {"cbNoTrayIcon", OnClick, nullptr, "Other/isNoTrayIcon", "false"},
        {"cbIsSingleApp", OnClick, nullptr, "Other/isSingleApp", "false"},
        {"cbIsUsePrinter", OnClick, nullptr, "Other/isUsePrinter", "false"},
        {"cbIsDebugOn", OnClick, nullptr, "Other/isDebugOn", "false"},
        {"lePath", OnFinish, "/srv/exchange", "Connect/path", "/srv/exchange"},
        {"cbIsControlFileNames", OnClick, nullptr, "Connect/isControlFileName", "false"},
        {"sbTimeOutScan", OnChange, "17", "Other/timeOutScan", "17"},
        {"cbUseWebAPI", OnClick, nullptr, "WebAPI/isUseWebAPI", "true"},
        {"leHostTask", OnFinish, "http://127.0.0.1/task", "WebAPI/scriptTask", "http://127.0.0.1/task"},
        {"cbResHandShake", OnClick, nullptr, "WebAPI/isExtHandShake", "true"},
        {"leHostAnswer", OnFinish, "http://127.0.0.1/answer", "WebAPI/scriptAnswer", "http://127.0.0.1/answer"},
        {"leHostLogin", OnFinish, "http://127.0.0.1/login", "WebAPI/loginScript", "http://127.0.0.1/login"},
        {"leTokenUser", OnFinish, "kassa@shop", "WebAPI/userToken", "kassa@shop"},
        {"leTokenPswd", OnFinish, "secret", "WebAPI/pswdToken", "secret"},
        {"leHostPriceList", OnFinish, "http://127.0.0.1/prices", "WebAPI/scriptPriceList", "http://127.0.0.1/prices"},
        {"leFRId", OnFinish, "kkm-12", "WebAPI/frId", "kkm-12"},
        {"cbTimeOut", OnFinish, "70000", "WebAPI/timeOut", "70000"},
        {"cbRequestInterval", OnChange, "45", "WebAPI/requestInterval", "45"},
        {"cbUseFtp", OnClick, nullptr, "FTP/isUseFtp", "false"},
        {"leFtpUser", OnFinish, "ftpuser", "FTP/ftpUser", "ftpuser"},
        {"leFtpPswd", OnFinish, "ftppass", "FTP/ftpPswd", "ftppass"},
        {"leService", OnFinish, "in;out", "FTP/ftpService", "in;out"},
        {"cbIsUseMobile", OnClick, nullptr, "FTP/isUseMobile", "true"},
        {"cbEnableAjaxApi", OnClick, nullptr, "AJAX/isAjaxApiEnabled", "true"},
        {"sbAjaxPort", OnChange, "9999", "AJAX/vAjaxPort", "9999"},
        {"cbDoWebApiRequestAfterAjaxRequest", OnClick, nullptr, "AJAX/isWebAPIRqAfterAjaxRq", "true"},
    };
    // The FTP fields are enabled only while FTP is in use.
    const QByteArray ini = "[FTP]\nisUseFtp=true\n";
    for (const auto &c : cases) {
        // For check box rows typed is null, which gives a null QString that the click branch does
        // not use.
        const QString typed = QString::fromUtf8(c.typed);
        if (c.moment != OnClick) {
            // First half, for typed controls only: the text is entered but the edit is not ended
            // (third argument false), then Save is pressed. What reaches the file shows whether
            // the control had already passed its value on.
            SettingsWindow before(ini);
            before.type(c.control, typed, false);
            before.press(QDialogButtonBox::Save);
            // The typed value must differ from the one the window starts with, or this check fails
            // even when nothing was stored early. For example, sbPort types 30001 while the
            // default port is 20000.
            if (c.moment == OnFinish)
                EXPECT_NE(before.stored(c.key).toString().toStdString(), c.value)
                    << c.control << ": stored before the edit ended";
            else
                EXPECT_EQ(before.stored(c.key).toString().toStdString(), c.value) << c.control;
        }
        // A second window starts from the same ini text, so nothing left by the unfinished edit
        // can make the finished one pass.
        SettingsWindow after(ini);
        if (c.moment == OnClick)
            after.click(c.control);
        else
            after.type(c.control, typed);
        after.press(QDialogButtonBox::Save);
        EXPECT_EQ(after.stored(c.key).toString().toStdString(), c.value) << c.control;
        after.reopen();
        // The chain finds the kind of control by trying types in turn and relies on control()
        // giving null when the named widget is of another type. What is left after spin boxes and
        // line edits is taken to be a check box.
        if (auto *spin = after.control<QSpinBox>(c.control))
            EXPECT_EQ(spin->value(), typed.toInt()) << c.control << " shown again";
        else if (auto *edit = after.control<QLineEdit>(c.control))
            EXPECT_EQ(edit->text(), typed) << c.control << " shown again";
        else
            EXPECT_EQ(after.control<QCheckBox>(c.control)->isChecked(), QString(c.value) == "true") << c.control;
    }
}

TEST(SettingsWindow, SaveWritesAndFreesCloseRestoresTheFileUntouched)
{
    SettingsWindow s("[Connect]\nhost=10.1.1.1\n");
    // The frame's button does not dismiss the window: it must still be visible, and only the
    // dialog buttons below end it.
    s.window()->close(); // the frame's close button
    EXPECT_TRUE(s.window()->isVisible());

    s.type("leHost", "10.2.2.2");
    s.click("cbIsOldFR");
    // Taken after the edits, so comparing it later shows only that Close itself writes nothing.
    // That the edits had not reached the file earlier is shown by the host read after reopening,
    // still 10.1.1.1.
    const QByteArray before = s.iniBytes();
    // QPointer turns null when its object is destroyed, so deletion can be tested where a plain
    // pointer would dangle.
    QPointer<XSettings> closing = s.window();
    s.press(QDialogButtonBox::Close);
    // Visibility has to be checked before the deferred deletion runs, since afterwards there is no
    // window to ask.
    EXPECT_FALSE(closing->isVisible());
    processDeletions();
    EXPECT_TRUE(closing.isNull()) << "Close frees the window";
    EXPECT_EQ(s.iniBytes(), before);

    s.reopen();
    EXPECT_EQ(s.control<QLineEdit>("leHost")->text(), "10.1.1.1");
    s.type("leHost", "10.3.3.3");
    QPointer<XSettings> saving = s.window();
    s.press(QDialogButtonBox::Save);
    EXPECT_FALSE(saving->isVisible());
    processDeletions();
    EXPECT_TRUE(saving.isNull()) << "Save frees the window";
    EXPECT_EQ(s.stored("Connect/host").toString(), "10.3.3.3");
}

TEST(SettingsWindow, RestoreDefaultsResetsPortAndHostKeepsPasswordWritesPendingEdits)
{
    // The password is seeded in protected form so that the later comparison shows it survives
    // unchanged, character for character.
    const QString password = QPasswordDigestor::protect("5791");
    SettingsWindow s("[Connect]\nhost=10.1.1.1\nport=30000\npswd=" + password.toLatin1() + "\n");
    // Two finished edits on keys the reset does not touch. They are still only in the settings
    // object when the button is pressed.
    s.type("leDefSaleName", "Услуга");
    s.type("sbSections", "2");
    s.press(QDialogButtonBox::RestoreDefaults);
    EXPECT_TRUE(s.window()->isVisible());
    EXPECT_EQ(s.stored("Connect/host").toString(), "127.0.0.1");
    EXPECT_EQ(s.stored("Connect/port").toInt(), 20000);
    EXPECT_EQ(s.stored("Connect/pswd").toString(), password);
    EXPECT_EQ(s.stored("Other/defSaleName").toString(), "Услуга");
    EXPECT_EQ(s.stored("Connect/sections").toInt(), 2);
    EXPECT_EQ(s.control<QLineEdit>("leHost")->text(), "127.0.0.1");
    EXPECT_EQ(s.control<QSpinBox>("sbPort")->value(), 20000);
}

TEST(SettingsWindow, PasswordFieldOpensEmptyAndStoresOnlyTheProtectedForm)
{
    SettingsWindow s("[Connect]\npswd=1111\n");
    auto *field = s.control<QLineEdit>("lePswd");
    EXPECT_EQ(field->text(), "");
    EXPECT_NE(field->echoMode(), QLineEdit::Normal);

    // An edit that ends without a change (focus passing through) keeps the password.
    emit field->editingFinished();
    s.press(QDialogButtonBox::Save);
    // The seeded value is not in protected form, and it comes back exactly as it was: neither
    // emptied by the blank field nor converted.
    EXPECT_EQ(s.stored("Connect/pswd").toString(), "1111");

    s.reopen();
    s.type("lePswd", "Новый 2");
    s.press(QDialogButtonBox::Save);
    const QString stored = s.stored("Connect/pswd").toString();
    // The stored text must be recognised as protected, accept the new password and refuse the old
    // one.
    EXPECT_TRUE(QPasswordDigestor::isProtected(stored));
    EXPECT_FALSE(s.iniBytes().contains(QString("Новый 2").toUtf8()));
    EXPECT_TRUE(QPasswordDigestor::grants(stored, "Новый 2"));
    EXPECT_FALSE(QPasswordDigestor::grants(stored, "1111"));

    s.reopen();
    EXPECT_EQ(s.control<QLineEdit>("lePswd")->text(), "");
    // The field opens empty, so entering an empty text at once would be no change and would keep
    // the password. Typing a character first makes the emptying a real edit.
    s.type("lePswd", "x");
    s.type("lePswd", "");
    s.press(QDialogButtonBox::Save);
    EXPECT_EQ(s.stored("Connect/pswd").toString(), "") << "an emptied field removes the password";
}

TEST(SettingsWindow, LockedAddressesDisableTheirControlsAndNameTheRegisterAfterTheUser)
{
    const char *locked[] = {"leHostLogin", "leHostTask", "leHostAnswer", "leHostPriceList",
                            "cbResHandShake", "leFRId", "cbTimeOut", "cbRequestInterval"};
    // While addresses are locked, the register id is the user name up to the first @: "a@b@c"
    // gives "a", a name without @ is taken whole, and "@b" gives an empty id. Unlocked, the seeded
    // "old" stays.
    const struct {
        bool lock;
        const char *user;
        const char *frId;
    } cases[] = {
        {true, "a@b", "a"}, {true, "kassa", "kassa"}, {true, "@b", ""}, {true, "a@b@c", "a"}, {false, "a@b", "old"},
    };
    for (const auto &c : cases) {
        SettingsWindow s(QByteArray("[WebAPI]\nfrId=old\nisLockURLs=") + (c.lock ? "true" : "false") + "\n");
        for (const char *name : locked)
            EXPECT_EQ(s.control<QWidget>(name)->isEnabled(), !c.lock) << name;
        s.type("leTokenUser", c.user);
        // The id appears in its field as soon as the user edit ends, before Save, although the
        // field itself is disabled when locked.
        EXPECT_EQ(s.control<QLineEdit>("leFRId")->text().toStdString(), c.frId) << c.user;
        s.press(QDialogButtonBox::Save);
        EXPECT_EQ(s.stored("WebAPI/frId").toString().toStdString(), c.frId) << c.user;
    }
}

TEST(SettingsWindow, FtpControlsFollowTheFtpSwitch)
{
    SettingsWindow s("[FTP]\nisUseFtp=false\nguid={a-b}\n");
    const char *dependent[] = {"leFtpUser", "leFtpPswd", "leService", "cbIsUseMobile"};
    EXPECT_EQ(s.control<QLabel>("lblPosGUID")->text(), "{a-b}");
    // Each pass checks the state and then clicks for the next one: off from the file, on after the
    // first click, off again after the second.
    for (bool on : {false, true, false}) {
        for (const char *name : dependent)
            EXPECT_EQ(s.control<QWidget>(name)->isEnabled(), on) << name;
        s.click("cbUseFtp");
    }
}

TEST(SettingsWindow, ButtonsThatActAtOnce)
{
    SettingsWindow s;
    // The spy must be connected before the click, as it records only signals emitted after its
    // creation.
    QSignalSpy cleared(s.window(), &XSettings::sigClearHistory);
    s.click("btnClearHistory");
    EXPECT_EQ(cleared.count(), 1);

    // The network reset uses the folder typed in the field, saved or not.
    const QString folder = s.root.path() + "/typed";
    QDir().mkpath(folder);
    // The first two names are ones the reset removes. The third shows that unrelated files in the
    // folder are left alone.
    for (const char *name : {"web-task.id", "current.answer", "other.txt"}) {
        QFile file(folder + "/" + name);
        file.open(QIODevice::WriteOnly);
    }
    // The edit is left unfinished, so lePath has not yet passed this folder to the settings. The
    // files can only be found if the button reads the field itself.
    s.type("lePath", folder, false);
    s.click("btnClearNetWork");
    EXPECT_FALSE(QFile::exists(folder + "/web-task.id"));
    EXPECT_FALSE(QFile::exists(folder + "/current.answer"));
    EXPECT_TRUE(QFile::exists(folder + "/other.txt"));
    s.click("btnClearNetWork"); // missing files are no error
}

} // namespace
