// The driver bench window's core: start-up, sections, the driver-call
// machinery with its worker thread, the state texts and the two switches.
#include "qt_utils.h"
#include "regnvocabulary.h"
#include "waituntil.h"
#include "windowtest.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSettings>
#include <QStatusBar>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

using Regn = Nox::Regn::IRegn;
// Compared with errorText() wherever a call is made after the last device has been removed, so it
// has to match the window's wording letter for letter.
const QString MissingDevice = "Несуществующее устройство";

TEST_F(RegnWindowTest, StartsWithOneDefaultDeviceOnTheOperationsPage)
{
    EXPECT_EQ(window->windowTitle(), "Тест драйверов устройств печати (9.12.3.6332)");
    auto *devices = child<QComboBox>("cmbDeviceList");
    ASSERT_EQ(devices->count(), 1);
    EXPECT_EQ(devices->currentIndex(), 0);
    EXPECT_EQ(devices->currentText(), DefaultDeviceName);
    EXPECT_EQ(currentDeviceName(), DefaultDeviceName);
    EXPECT_EQ(child<QStackedWidget>("stackedWidgetMain")->currentIndex(), RegnMainWindow::SectionOperations);
    EXPECT_TRUE(child<QPushButton>("pbtnSectionOperations")->isChecked());
    for (const char *control : {"pbtnRemoveDevice", "pbtnRenameDevice", "pbtnProperties", "cbEnable", "cbScannerEnabled"})
        EXPECT_TRUE(child<QWidget>(control)->isEnabled()) << control;

    // The new driver object was prepared for the bench, nothing more.
    const QString folder = QCoreApplication::applicationDirPath() + "/";
    // Reads are left out because they change nothing in the driver. rfind with position 0 matches
    // a prefix, so a name with "get_" further inside would stay in the list.
    QStringList prepared;
    for (const auto &call : regn->calls())
        if (call.op.rfind("get_", 0) != 0)
            prepared << QString("%1(%2)").arg(QString::fromStdString(call.op), QString::fromStdWString(call.args));
    // An assertion rather than an expectation, because the lines below index the list and would
    // run past its end if a call were absent.
    ASSERT_EQ(prepared.size(), 3);
    // The handle differs from run to run, so the comparison stops after the hexadecimal prefix.
    EXPECT_TRUE(prepared[0].startsWith("put_ApplicationHandle(0x")) << prepared[0].toStdString();
    EXPECT_EQ(prepared[1], QString("put_DeviceSingleSetting(\"SearchDir\", \"%1\")").arg(folder));
    EXPECT_EQ(prepared[2], "ApplySingleSettings()");
    // A vector of one element checks two things at once: the version asked for is 15, and it was
    // asked for a single time.
    EXPECT_EQ(regn->requestedVersions(), std::vector<int>{15});
}

TEST_F(RegnWindowTest, StartValuesOfTheForm)
{
    EXPECT_EQ(child<QLineEdit>("lePassword")->text(), "30");
    EXPECT_EQ(child<QLineEdit>("leTaxPassword")->text(), "0");
    EXPECT_EQ(child<QComboBox>("cmbMode")->count(), 8);
    EXPECT_EQ(child<QComboBox>("cmbChequeType")->itemText(0), "1 - Продажа / приход");
    EXPECT_EQ(child<QComboBox>("cmbPrintPurpose")->currentData().toString(), "2");
    EXPECT_EQ(child<QComboBox>("cmbTaxNumber")->currentData().toString(), "1");
    EXPECT_FALSE(window->styleSheet().isEmpty());
}

// The passwords come from the bench's own settings file, private to the user.
TEST_F(RegnWindowTest, PasswordsComeFromTheBenchSettings)
{
    const QString path = configDir() + "regnbench.ini";
    EXPECT_EQ(fileMode(path), 0600);
    // The window is closed before its settings file is edited, so that the new values are in place
    // when the next start reads them.
    closeWindow();
    {
        // The block ends the life of the QSettings object before startWindow(). Its destructor
        // writes pending values to disk, and without that the window could still read the old
        // passwords.
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue("Passwords/Mode", "29");
        settings.setValue("Passwords/TaxInspector", "12345678");
    }
    startWindow();
    EXPECT_EQ(child<QLineEdit>("lePassword")->text(), "29");
    EXPECT_EQ(child<QLineEdit>("leTaxPassword")->text(), "12345678");
}

TEST_F(RegnWindowTest, ExactlyOneSectionButtonIsCheckedAfterAnyClicks)
{
    struct Section
    {
        const char *button;
        RegnMainWindow::SectionIndex page;
    };
    const Section sections[] = {
        {"pbtnSectionDevices", RegnMainWindow::SectionDevices},
        {"pbtnSectionOperations", RegnMainWindow::SectionOperations},
        {"pbtnSectionPrint", RegnMainWindow::SectionPrint},
        {"pbtnSectionFP", RegnMainWindow::SectionFP},
        {"pbtnSectionFN", RegnMainWindow::SectionFN},
        {"pbtnSectionProgramming", RegnMainWindow::SectionProgramming},
        {"pbtnSectionRegisters", RegnMainWindow::SectionRegisters},
        {"pbtnSectionQueries", RegnMainWindow::SectionQueries},
        {"pbtnSectionDataReports", RegnMainWindow::SectionDataReports},
        {"pbtnSectionLowLevel", RegnMainWindow::SectionLowLevel},
        {"pbtnSectionService", RegnMainWindow::SectionService},
        {"pbtnSectionControl", RegnMainWindow::SectionControl},
        {"pbtnSectionSD", RegnMainWindow::SectionSD},
        {"pbtnSectionExternalDevices", RegnMainWindow::SectionExternalDevices},
    };
    // Every section in turn, the shown one again, then back and forth.
    std::vector<int> order;
    // Each index goes in twice, giving 0, 0, 1, 1 up to 13, 13. The second click hits the button
    // that is already checked, and a plain checkable button would switch itself off there.
    for (int i = 0; i < 14; ++i)
        order.insert(order.end(), {i, i});
    // Adds jumps between distant sections, with 7 pressed twice in a row once more, which makes 34
    // clicks in total.
    order.insert(order.end(), {13, 0, 7, 7, 1, 12});
    auto *stack = child<QStackedWidget>("stackedWidgetMain");
    for (int index : order) {
        click(sections[index].button);
        EXPECT_EQ(stack->currentIndex(), sections[index].page) << sections[index].button;
        // Rows are told apart by address, so the right-hand side is true for the clicked section
        // and false for the other thirteen. That checks the new button going down and the previous
        // one coming up.
        for (const Section &section : sections)
            EXPECT_EQ(child<QPushButton>(section.button)->isChecked(), &section == &sections[index])
                << section.button << " after " << sections[index].button;
    }
}

TEST(RegnMainWindowTexts, StateTextsAndMarkers)
{
    struct Row
    {
        QString text;
        QString expected;
    };
    // Numbers without a text must give an empty string and not a neighbour's text: 7, 8 and -1 for
    // mode(), 11 for chequeState(), 9 for modemState(). yesNo() has no such gap, as -5 still reads
    // as yes.
    const Row modes[] = {
        {RegnMainWindow::mode(0), "Выбор"},
        {RegnMainWindow::mode(17), "Регистрация / Ввод пароля"},
        {RegnMainWindow::mode(34), "Х-отчеты / Идет печать Х-отчета"},
        {RegnMainWindow::mode(231), "Блокировка при ошибке ЭКЛЗ/ФН"},
        {RegnMainWindow::mode(8), ""},
        {RegnMainWindow::mode(7), ""},
        {RegnMainWindow::mode(-1), ""},
        {RegnMainWindow::chequeState(0), "закрыт"},
        {RegnMainWindow::chequeState(10), "коррекции возврата расхода"},
        {RegnMainWindow::chequeState(11), ""},
        {RegnMainWindow::modemState(7), "инициализирован (GPRS-соединение)"},
        {RegnMainWindow::modemState(9), ""},
        {RegnMainWindow::wiFiState(2), "подключен к точке доступа"},
        {RegnMainWindow::wiFiState(6), ""},
        {RegnMainWindow::yesNo(0), "нет"},
        {RegnMainWindow::yesNo(-5), "да"},
        {RegnMainWindow::valueFromMapping(barcodeTypes, 5), "PDF 417"},
        {RegnMainWindow::valueFromMapping(barcodeTypes, 12), ""},
    };
    for (const Row &row : modes)
        EXPECT_EQ(row.text, row.expected);

    // The literal is split after \x0b because a hexadecimal escape takes in as many hex digits as
    // follow, and D is one. Written in one piece it would no longer be character 11 followed by a
    // letter.
    const QString driverSide = QString("A\tB\nC\x0b" "D\t");
    const QString shown = RegnMainWindow::driverText(driverSide);
    // Tab becomes the double-width marker, line feed the picture marker and character 11 the
    // barcode marker. %1 stands twice because the driver text holds two tabs.
    EXPECT_EQ(shown, QString("A%1B%2C%3D%1").arg(DoubleWidthChar, PictureNumChar, BarcodeNumChar));
    EXPECT_EQ(RegnMainWindow::ecrText(shown), driverSide);
    // Text without control characters to replace has to survive both conversions unchanged. The
    // carriage return is in there because it is not one of the three converted characters.
    for (const QString &plain : {QString(), QString("Строка чека"), QString("tab-free \r text")})
        EXPECT_EQ(RegnMainWindow::ecrText(RegnMainWindow::driverText(plain)), plain);
}

// What the user types with the double-width marker reaches the driver as 9.
TEST_F(RegnWindowTest, TypedMarkerReachesTheDriverAsItsControlCharacter)
{
    // The marker is given by its code, 187, and not through DoubleWidthChar, so this also fails if
    // the constant changes. The tab in the expected log is character 9.
    window->setBuff(&Regn::put_Caption, RegnMainWindow::ecrText(QString("x%1y").arg(QChar(187))));
    EXPECT_EQ(log(), QStringList{"put_Caption(\"x\ty\")"});
}

TEST_F(RegnWindowTest, CallFunctionsTurnFailuresIntoTextsAndLeaveGettersUnchecked)
{
    // Scripts put_Price to fail and returns the text the window is expected to build from the code
    // and the description.
    const QString failure = scriptFailure("put_Price", -6, "Неверное значение");
    regn->setNumbers("get_Summ", {12.5});
    // The getter is made to answer -1 as well, yet getInt() below returns plain 0 and does not
    // throw: a getter's result is not turned into an exception.
    regn->setResult("get_Model", -1);
    EXPECT_THROW(window->setDouble(&Regn::put_Price, 1.5), Exception);
    try {
        // Called a second time to look at the message. If nothing were thrown here the catch block
        // would be skipped in silence, which is why EXPECT_THROW stands before it.
        window->setDouble(&Regn::put_Price, 1.5);
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), failure);
    }
    EXPECT_EQ(window->getDouble(&Regn::get_Summ), 12.5);
    EXPECT_EQ(window->getInt(&Regn::get_Model), 0);
    // A negative result with no result code in the driver is no error.
    regn->setNumbers("get_ResultCode", {0});
    // put_Price still answers -1, but the result code is now 0, so the negative value is handed
    // back to the caller instead of becoming an exception.
    EXPECT_EQ(window->setDouble(&Regn::put_Price, 1.5), -1);

    regn->setSingleSetting(L"Port", L"TCP");
    EXPECT_EQ(window->getSetting("Port"), "TCP");
    EXPECT_EQ(window->setSetting("Port", "COM"), 0);
    EXPECT_EQ(regn->singleSetting(L"Port"), L"COM");
}

// A handler as the slots write one: a locker, the command on the worker.
void printAsync(RegnMainWindow *window, bool printing)
{
    // guard() is where an exception from the command ends up as text in the window, so nothing is
    // thrown out of this function.
    window->guard([window, printing] {
        // Its lifetime is the time the window stays locked. Being a local object it also unlocks
        // when the command throws; the flag selects the printing text or the waiting one.
        ScopedLocker locker(window, printing);
        window->execMethodAsync(&Regn::PrintString);
        // Reached after a successful command. A failure leaves the lambda before this line, so the
        // text that guard() shows is not wiped.
        window->resetError();
    });
}

TEST_F(RegnWindowTest, AsyncCommandRunsOnAWorkerWithTheWindowDisabled)
{
    struct Row
    {
        bool printing;
        bool fails;
        QString busyText;
    };
    // The failing row comes last because the loop never takes the scripted failure back; a row
    // after it would fail too.
    const Row rows[] = {
        {true, false, "Идет печать..."},
        {false, false, "Подождите..."},
        {true, true, "Идет печать..."},
    };
    for (const Row &row : rows) {
        // Stays empty for the rows that succeed, so the comparison with errorText() then demands
        // that no error is shown.
        QString failure;
        if (row.fails)
            failure = scriptFailure("PrintString", -3800, "Нет связи");
        // The window's state has to be sampled while PrintString is held inside the driver. After
        // the return the locker is gone and the window is enabled again.
        const HeldCall held = runHeld("PrintString", [&] { printAsync(window.get(), row.printing); });
        EXPECT_TRUE(held.reached);
        EXPECT_TRUE(held.onWorkerThread);
        EXPECT_FALSE(held.windowEnabled);
        EXPECT_TRUE(held.busyBar);
        EXPECT_EQ(held.busyText, row.busyText);
        // Enabled again on every path, the failing one included.
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(errorText(), failure);
        EXPECT_TRUE(window->statusBar()->findChildren<QProgressBar *>().isEmpty());
    }
}

TEST_F(RegnWindowTest, AsyncFailureShowsTheSameTextAsTheSyncOne)
{
    const QString failure = scriptFailure("PrintString", -3822, "Смена превысила 24 часа");
    window->guard([this] { window->execMethod(&Regn::PrintString); });
    const QString sync = errorText();
    // Clears the first message, so that the text compared at the end can only come from the
    // worker's failure.
    window->resetError();
    printAsync(window.get(), true);
    EXPECT_EQ(sync, failure);
    EXPECT_EQ(errorText(), failure);
}

TEST_F(RegnWindowTest, EventsKeepFlowingWhileTheWorkerRuns)
{
    const int wantedTicks = 3;
    // Atomic because the GUI thread counts while the safety thread reads.
    std::atomic<int> ticks{0};
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The first condition keeps ticks before the command is held from counting. The increment
        // happens once per tick, so the comparison is true exactly at the third one, and that tick
        // releases the command.
        if (regn->blockedCalls() == 1 && ++ticks == wantedTicks)
            regn->unblock();
    });
    timer.start(1);
    // Should the GUI thread stop while the command runs, the command is let
    // go all the same and the tick count tells.
    std::atomic<bool> done{false};
    std::thread safety([&] {
        waitUntil([&] { return done || ticks >= wantedTicks; });
        regn->unblock();
    });
    regn->blockNext("PrintString");
    printAsync(window.get(), true);
    // Lets the safety thread leave its wait without running to its limit. It has to be joined
    // before the test ends, because its lambda refers to local variables.
    done = true;
    safety.join();
    EXPECT_GE(ticks, wantedTicks);
    EXPECT_EQ(errorText(), "");
}

TEST_F(RegnWindowTest, ClosingWaitsForTheRunningCommand)
{
    bool closeReturned = false;
    bool closeWaited = false;
    regn->blockNext("PrintString");
    // Once the command is held, the window is asked to close, and inside
    // that close the command is let go.
    QTimer whileHeld;
    // Polls from the event loop that keeps running during the asynchronous call. Until the worker
    // is really inside PrintString it returns and tries again on the next round.
    QObject::connect(&whileHeld, &QTimer::timeout, [&] {
        if (regn->blockedCalls() != 1)
            return;
        // Stopped before close() is called: events are processed inside that call, and a further
        // tick would enter this lambda again and close a second time.
        whileHeld.stop();
        // Posted before close() so that it can run inside it. If close() waits, closeReturned is
        // still false here and closeWaited becomes true; had close() returned at once, this would
        // run later and record false.
        QTimer::singleShot(0, window.get(), [&] {
            closeWaited = !closeReturned;
            regn->unblock();
        });
        window->close();
        closeReturned = true;
        // By the time close() has returned, the held command must have left the driver.
        EXPECT_EQ(regn->blockedCalls(), 0);
    });
    whileHeld.start(0);
    printAsync(window.get(), true);
    EXPECT_TRUE(closeReturned);
    EXPECT_TRUE(closeWaited);
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(RegnWindowTest, WithoutADeviceEveryCallShowsTheMissingDeviceText)
{
    click("pbtnRemoveDevice");
    EXPECT_THROW(window->device(), DeviceNotFoundException);
    // Marked after the removal, so that the empty log at the end speaks of the two attempted calls
    // and not of the release of the device.
    markLog();
    printAsync(window.get(), true);
    EXPECT_EQ(errorText(), MissingDevice);
    EXPECT_TRUE(window->isEnabled());
    window->resetError();
    window->guard([this] { window->setInt(&Regn::put_Department, 1); });
    EXPECT_EQ(errorText(), MissingDevice);
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(RegnWindowTest, EnableSwitchFollowsTheDriversState)
{
    struct Row
    {
        const char *name;
        bool startEnabled;
        const char *failingOp;     // null: the driver accepts
        bool driverEnabledAfter;   // what get_DeviceEnabled reports
        QStringList expectedLog;
        bool expectedChecked;
    };
    // A refused put_DeviceEnabled is followed by a call with the opposite value, and the box ends
    // up as the driver reports. A failing GetStatus is different: the device stays enabled,
    // nothing is put back, and the error is shown.
    const Row rows[] = {
        {"on", false, nullptr, true, {"put_DeviceEnabled(1)", "GetStatus()"}, true},
        {"off", true, nullptr, false, {"put_DeviceEnabled(0)"}, false},
        {"refused on", false, "put_DeviceEnabled", false, {"put_DeviceEnabled(1)", "put_DeviceEnabled(0)"}, false},
        {"refused off", true, "put_DeviceEnabled", true, {"put_DeviceEnabled(0)", "put_DeviceEnabled(1)"}, true},
        {"status fails", false, "GetStatus", true, {"put_DeviceEnabled(1)", "GetStatus()"}, true},
    };
    auto *enable = child<QCheckBox>("cbEnable");
    for (const Row &row : rows) {
        // Both results are reset first, as a failure scripted for the previous row would otherwise
        // carry over.
        regn->setResult("put_DeviceEnabled", 0);
        regn->setResult("GetStatus", 0);
        regn->setNumbers("get_DeviceEnabled", {row.startEnabled ? 1.0 : 0.0});
        {
            // Setting the starting position must not run the switch's own handler, which would
            // call the driver before the click under test.
            const QSignalBlocker quiet(enable);
            enable->setChecked(row.startEnabled);
        }
        QString failure;
        if (row.failingOp)
            failure = scriptFailure(row.failingOp, -3800, "Нет связи");
        // From here on the driver reports the state after the click. For "refused off" that is
        // still enabled, so the box has to return to checked.
        regn->setNumbers("get_DeviceEnabled", {row.driverEnabledAfter ? 1.0 : 0.0});
        markLog();
        click("cbEnable");
        EXPECT_EQ(log(), row.expectedLog) << row.name;
        EXPECT_EQ(enable->isChecked(), row.expectedChecked) << row.name;
        EXPECT_EQ(errorText(), failure) << row.name;
    }
}

TEST_F(RegnWindowTest, ScannerSwitchHandsTheHandlerOverAndTakesItBack)
{
    auto *scanner = child<QCheckBox>("cbScannerEnabled");
    click("cbScannerEnabled");
    QStringList calls = log();
    ASSERT_EQ(calls.size(), 2);
    // Order matters in this log: the handler is handed over before the scanner mode is switched
    // on. The address varies, so a prefix is compared.
    EXPECT_TRUE(calls[0].startsWith("put_ScannerEventHandler(0x")) << calls[0].toStdString();
    EXPECT_EQ(calls[1], "put_ScannerMode(1)");
    markLog();
    click("cbScannerEnabled");
    EXPECT_EQ(log(), (QStringList{"put_ScannerEventHandler(null)", "put_ScannerMode(0)"}));
    EXPECT_FALSE(scanner->isChecked());

    // A driver that refuses the mode: switch off again, handler taken back.
    const QString failure = scriptFailure("put_ScannerMode", -12, "Не поддерживается в данном режиме");
    markLog();
    click("cbScannerEnabled");
    calls = log();
    ASSERT_EQ(calls.size(), 4);
    // The first entry is skipped because it holds the handler's address. The last two are the
    // undoing of the refused switch-on.
    EXPECT_EQ(calls.mid(1), (QStringList{"put_ScannerMode(1)", "put_ScannerEventHandler(null)", "put_ScannerMode(0)"}));
    EXPECT_FALSE(scanner->isChecked());
    EXPECT_EQ(errorText(), failure);

    // Without a device the text is shown and the switch stays as set.
    regn->setResult("put_ScannerMode", 0);
    click("pbtnRemoveDevice");
    markLog();
    // With no device left the box is disabled and a click would do nothing. setChecked() still
    // emits the signal and so reaches the handler.
    scanner->setChecked(true);
    EXPECT_EQ(errorText(), MissingDevice);
    EXPECT_TRUE(scanner->isChecked());
    EXPECT_TRUE(log().isEmpty());
}

// The driver calls the handler on its own thread; the lines reach the list
// on the GUI thread, read-only, and the list follows the newest.
TEST_F(RegnWindowTest, ScannerDataIsAppendedAndScrolledTo)
{
    // The list has to be visible and laid out for its scroll bar to get a range, hence the shown
    // window and the opened section.
    window->show();
    click("pbtnSectionExternalDevices");
    click("cbScannerEnabled");
    const auto handed = regn->callsOf("put_ScannerEventHandler");
    ASSERT_EQ(handed.size(), 1u);
    // The log keeps the pointer as hexadecimal text, and base 16 accepts its 0x prefix. This turns
    // it back into the object the window gave the driver.
    auto *handler = reinterpret_cast<Nox::AbstractScannerEventHandler *>(std::stoull(handed[0].args, nullptr, 16));
    const int lines = 60;
    std::thread driverThread([handler] {
        for (int i = 0; i < lines; ++i) {
            // The buffer lives for one pass of the loop, so the handler has to take its own copy
            // before it returns. The trailing carriage return is what appears as #0d in the list.
            const QByteArray code = QByteArray::number(4600000000000LL + i) + "\r";
            handler->on_data_event(reinterpret_cast<const unsigned char *>(code.constData()), code.size());
        }
    });
    // No events are processed during the join, so a handler that waited for the GUI thread would
    // hang here. The lines arrive afterwards, through processEvents().
    driverThread.join();
    auto *list = child<QListWidget>("lwScannerData");
    EXPECT_TRUE(waitUntil([list] {
        QCoreApplication::processEvents();
        return list->count() == lines;
    }));
    EXPECT_EQ(list->item(0)->text(), "4600000000000 #0d");
    EXPECT_EQ(list->item(lines - 1)->text(), "4600000000059 #0d");
    EXPECT_FALSE(list->item(0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(list->item(0)->flags() & Qt::ItemIsSelectable);
    QCoreApplication::processEvents();
    // Shows that 60 lines do not fit. Without it the next comparison could hold as 0 against 0 for
    // a list that never scrolled.
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
}

TEST_F(RegnWindowTest, SettingsButtonRunsTheDriversDialogAndRefreshes)
{
    // The mode is changed behind the window's back, so the combo box can show 2 only if the window
    // reads the driver again after the dialog.
    regn->setNumbers("get_Mode", {2});
    click("pbtnProperties");
    EXPECT_EQ(log(), QStringList{"ShowProperties()"});
    EXPECT_EQ(child<QComboBox>("cmbMode")->currentData().toString(), "2");
    const QString failure = scriptFailure("ShowProperties", -1, "Ошибка");
    click("pbtnProperties");
    EXPECT_EQ(errorText(), failure);
}

}  // namespace
