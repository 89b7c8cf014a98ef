// The fiscal memory and protected journal page's buttons on the real driver
// library and an older register model over link protocol version 2:
// fiscalization, the serial number, the journal's status and check codes,
// its reports and ranges.
#include "realdriverpages.h"
#include "realdriverwindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryFile>
#include <QTextEdit>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

namespace Cmd = regnemu::Cmd;
using regnemu::Bytes;
using RealDriverFiscal = RealDriverWindow;

// Being a namespace-scope constant, this is set before the tests run, so the driver's log is
// already directed there when the first window is made. The fiscalization test searches the same
// folder for the password.
const std::string logFolder = logIntoTempFolder(3);

// Command codes as they stand in the first byte of a frame. The tests use them to pick frames with
// commandsOf(), to make the model refuse one with failNext(), and as the head of the expected
// bytes.
enum : uint8_t { SetSerialNumber = 0x61, Fiscalization = 0x62, EklzActivation = 0xA6, EklzCloseArchive = 0xA7 };

// The journal's status answer: total 12345.67, last operation on 18.12.26 at
// 14:25, check-code number 123456, serial 0001234567, session 42.
Bytes eklzStatus(uint8_t flags)
{
    // Digits are packed two to a byte and the sum is in hundredths: 12345.67 becomes 00 01 23 45
    // 67. The date goes year, month, day (26 12 18), then come the hour and minute, five bytes of
    // check-code number, five of serial number, the flags and two bytes of session. The flags are
    // the one part that varies between rows.
    return {0x00, 0x01, 0x23, 0x45, 0x67, 0x26, 0x12, 0x18, 0x14, 0x25, 0x00,
            0x00, 0x12, 0x34, 0x56, 0x00, 0x01, 0x23, 0x45, 0x67, flags, 0x00, 0x42};
}

QString statusText(const QString &flags, const QStringList &meanings)
{
    // The sum is expected with six significant digits, 12345.7 for the 12345.67 in the answer. The
    // seconds read 00 because the answer carries hours and minutes alone, and the serial number
    // keeps its leading zeros while the check-code number loses them.
    return "Номер текущей/новой смены: 42\nИтог текущего документа: 12345.7\n"
           "Дата последней операции: 18.12.2026\nВремя последней операции: 14:25:00\n"
           "Номер КПК последней операции: 123456\nЗаводской номер ЭКЛЗ/ФН: 0001234567\n\n"
           "Флаги (" + flags + "h):\n- " + meanings.join("\n- ");
}

// Every file under the folder whose content holds the text.
QStringList filesHolding(const QString &folder, const QByteArray &text)
{
    QStringList found;
    // Subfolders are walked too, so the caller need not know how the log or the configuration is
    // laid out below the folder.
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            found << file.fileName();
    }
    return found;
}

// What the process writes to its standard output and error while `action` runs.
QByteArray outputOf(const std::function<void()> &action)
{
    QTemporaryFile capture;
    if (!capture.open())
        return "no capture file";
    // Text still waiting in the stdio buffers belongs to the time before the action. Without these
    // flushes it would be written into the capture file.
    std::fflush(stdout);
    std::fflush(stderr);
    // The descriptors themselves are redirected rather than a stream object, so whatever the
    // driver library writes to 1 or 2 in this process is caught as well. The duplicates keep the
    // old targets so that they can be put back.
    const int savedOut = ::dup(1), savedErr = ::dup(2);
    ::dup2(capture.handle(), 1);
    ::dup2(capture.handle(), 2);
    action();
    // Flushed while 1 and 2 still point at the file; after the restore, buffered text would go to
    // the real output and be missing from the result.
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    ::close(savedOut);
    ::close(savedErr);
    // The duplicated descriptors share their file position with the capture file, so it stands
    // behind the last text written and has to go back to the start before reading.
    capture.seek(0);
    return capture.readAll();
}

// The password is looked for in the process output, the driver's log and the files left in both
// folders, while the frame must still carry it to the register.
TEST_F(RealDriverFiscal, FiscalizationSendsTheThreeFieldsAndNeverThePasswordToTheLog)
{
    const QString password = "73591846";
    // Filled with a number of its own to show that this button leaves it alone: no setter beyond
    // the three listed may appear, and no SetSerialNumber command may follow.
    child<QLineEdit>("leSerialNumber")->setText("99887766");
    child<QLineEdit>("leMachineNumber")->setText("0123456789");
    child<QLineEdit>("leINN")->setText("770123456789");
    child<QLineEdit>("leTaxPassword")->setText(password);
    // Made right before the press so that the entries examined below come from this press and not
    // from the window's start.
    const DriverLog log;
    const QByteArray output = outputOf([this] { pressButton(window.get(), "pbtnFiscalization"); });
    ASSERT_EQ(errorText(), "");
    // The lists are compared in order, so this fixes the sequence of the puts as well as the set.
    // The password's setter is expected in the log by name; its value is not.
    EXPECT_EQ(settersIn(log, "put_"), (QStringList{"put_MachineNumber", "put_INN", "put_TaxPassword"}));
    EXPECT_FALSE(output.contains(password.toLatin1())) << output.toStdString();
    const auto sent = commandsOf(Fiscalization);
    ASSERT_EQ(sent.size(), 1u);
    // Packed digits after the code: ten of the machine number in five bytes, twelve of the INN in
    // six, eight of the password in four, 16 bytes in all. The leading zero of 0123456789 survives
    // as 01.
    EXPECT_EQ(sent[0], (Bytes{Fiscalization, 0x01, 0x23, 0x45, 0x67, 0x89, 0x77, 0x01, 0x23, 0x45, 0x67, 0x89, 0x73,
                              0x59, 0x18, 0x46}));
    EXPECT_TRUE(commandsOf(SetSerialNumber).empty());
    const std::string text = log.text();
    // Finding the INN proves that the log was written and read, so the missing password below
    // cannot be explained by an empty log.
    EXPECT_TRUE(log.contains(">> put_INN() 770123456789")) << text;
    // The whole password, its packed bytes as a frame dump would print them, and two of its
    // beginnings, so that a value cut short would be found too.
    for (const char *secret : {"73591846", "73 59 18 46", "73591", "7359"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << "\n" << text;
    // The window goes first, so that anything written while it closes is also there for the file
    // search.
    window.reset();
    for (const QString &folder : {configDir(), QString::fromStdString(logFolder)})
        EXPECT_EQ(filesHolding(folder, password.toLatin1()), QStringList()) << folder.toStdString();
}

TEST_F(RealDriverFiscal, TheSerialNumberGoesAsTyped)
{
    // Eight digits fill the four bytes of the frame, 12 34 56 78.
    child<QLineEdit>("leSerialNumber")->setText("12345678");
    pressButton(window.get(), "pbtnSetSerialNumber");
    ASSERT_EQ(errorText(), "");
    const auto sent = commandsOf(SetSerialNumber);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{SetSerialNumber, 0x12, 0x34, 0x56, 0x78}));

    // A number the register cannot take is the driver's refusal, nothing sent.
    child<QLineEdit>("leSerialNumber")->setText("12A4");
    pressButton(window.get(), "pbtnSetSerialNumber");
    EXPECT_NE(errorText(), "");
    // commandsOf() still holds the frame of the first press, so a count of one means that the
    // refused number added none.
    EXPECT_EQ(commandsOf(SetSerialNumber).size(), 1u);
}

TEST_F(RealDriverFiscal, ActivationAndArchiveClosingRunOnOneClick)
{
    pressButton(window.get(), "pbtnEKLZActivation");
    EXPECT_EQ(errorText(), "");
    pressButton(window.get(), "pbtnEKLZClose");
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(commandsOf(EklzActivation).size(), 1u);
    EXPECT_EQ(commandsOf(EklzCloseArchive).size(), 1u);

    // The model answers the next activation with an error. The window has to come back enabled
    // after that just as after a success.
    model.failNext(EklzActivation, regnemu::RegisterModel::FiscalMemoryLocked);
    pressButton(window.get(), "pbtnEKLZActivation");
    EXPECT_NE(errorText(), "");
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(RealDriverFiscal, TheStatusTextShowsTheFlagsTheRegisterReports)
{
    struct Row
    {
        uint8_t flags;
        QString hex;
        QStringList meanings;
    };
    // The two low bits give the operation: 1 in 0x05, 0 in 0x4C, 2 in 0xB2. The bits above are, in
    // order, archive open, activated, report running, document open, session open and error. 0x4C
    // is 0100 1100: session open, activated, archive open. Across the three rows each of these six
    // bits occurs both set and clear.
    const Row rows[] = {
        {0x05, "05", {"покупка", "архив открыт", "ЭКЛЗ/ФН не активирована", "нет отчета", "документ закрыт",
                      "смена закрыта", "нет ошибки"}},
        {0x4C, "4c", {"продажа", "архив открыт", "ЭКЛЗ/ФН активирована", "нет отчета", "документ закрыт",
                      "смена открыта", "нет ошибки"}},
        {0xB2, "b2", {"возврат продажи", "архив закрыт", "ЭКЛЗ/ФН не активирована", "снимается отчет",
                      "документ открыт", "смена закрыта", "есть ошибка"}},
    };
    auto *status = child<QTextEdit>("teEKLZStatus");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.hex.toStdString());
        model.setStream(Cmd::EklzStatus, {eklzStatus(row.flags)});
        pressButton(window.get(), "pbtnEKLZStatus");
        ASSERT_EQ(errorText(), "");
        EXPECT_EQ(status->toPlainText(), statusText(row.hex, row.meanings));
    }

    // A refused request leaves the last text.
    const QString shown = status->toPlainText();
    model.failNext(Cmd::EklzStatus, regnemu::RegisterModel::BadFormat);
    pressButton(window.get(), "pbtnEKLZStatus");
    EXPECT_NE(errorText(), "");
    EXPECT_EQ(status->toPlainText(), shown);
}

TEST_F(RealDriverFiscal, TheCheckCodeOfADocumentReplacesTheText)
{
    // The value the model is to give as the check code; the text below must show it under the
    // number that was asked for.
    model.edit([](regnemu::RegisterModel::State &s) {
        s.kpk = 567890;
        s.kpkSearchReads = 2;
    });
    child<QTextEdit>("teEKLZStatus")->setPlainText("старый текст");
    // The largest number of eight digits, which fills all four packed bytes of the request.
    child<QSpinBox>("spinEKLZKPKNumber")->setValue(99999999);
    pressButton(window.get(), "pbtnEKLZGetKPK");
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(child<QTextEdit>("teEKLZStatus")->toPlainText(), "Значение КПК #99999999:\n567890");
    const auto sent = commandsOf(Cmd::EklzKpk);
    // Further frames of this command may follow the request, so the test demands at least one and
    // compares the first.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), (Bytes{Cmd::EklzKpk, 0x21, 0x99, 0x99, 0x99, 0x99}));

    model.failNext(Cmd::EklzKpk, regnemu::RegisterModel::BadFormat);
    // A number different from the one shown, so that a text rewritten in spite of the refusal
    // would read #7.
    child<QSpinBox>("spinEKLZKPKNumber")->setValue(7);
    pressButton(window.get(), "pbtnEKLZGetKPK");
    EXPECT_NE(errorText(), "");
    EXPECT_EQ(child<QTextEdit>("teEKLZStatus")->toPlainText(), "Значение КПК #99999999:\n567890");
}

TEST_F(RealDriverFiscal, AReportRunsLockedUnderThePrintingNoticeWithTheDatesGiven)
{
    // The low half of the running byte 0x25 is the 5 of ReportMode.
    enum : uint8_t { ByDates = 0x65, Running = 0x25 };
    enum { ReportMode = 5, Polls = 2 };
    child<QDateEdit>("dateFrom")->setDate(QDate(2025, 3, 4));
    child<QDateEdit>("dateTo")->setDate(QDate(2026, 12, 18));
    const DriverLog log;
    // The report as the register runs it: printing for a while, then in the reports' mode.
    const HeldAnswer seen = pressWithAnswerHeld(
        window.get(), model, ByDates,
        [](regnemu::RegisterModel &m, const Bytes &) {
            // Two running bytes are queued and the mode is set to 5 at once; the status reads that
            // follow see the printing first and the final mode after it.
            regnemu::RegisterModel::State &s = m.state();
            s.heldModeBytes.insert(s.heldModeBytes.end(), Polls, Running);
            s.mode = ReportMode;
            return regnemu::Reply::ok();
        },
        "pbtnFPReport");
    // Unless the held command arrived, the other fields of the result say nothing about the
    // printing, so the test stops here and shows the window's error.
    ASSERT_TRUE(seen.reached) << errorText().toStdString();
    EXPECT_FALSE(seen.windowEnabled);
    EXPECT_EQ(seen.notice, "Идет печать...");
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(errorText(), "");
    // Every range field goes, whatever the report uses.
    EXPECT_EQ(settersIn(log, "put_"), (QStringList{"put_Date", "put_DateEnd", "put_Session", "put_SessionEnd",
                                                   "put_ReportType", "put_EKLZKPKNumber"}));
    const auto sent = commandsOf(ByDates);
    ASSERT_EQ(sent.size(), 1u);
    // Dates go as day, month, year: 4 March 2025 is 04 03 25. The sessions were put to the driver
    // but have no place in this frame.
    EXPECT_EQ(sent[0], (Bytes{ByDates, 0x00, 0x04, 0x03, 0x25, 0x18, 0x12, 0x26}));

    // Refused: the window is free again and shows why.
    model.failNext(ByDates, regnemu::RegisterModel::FiscalMemoryLocked);
    pressButton(window.get(), "pbtnFPReport");
    EXPECT_NE(errorText(), "");
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(RealDriverFiscal, TheRangeQueryOverwritesBothDatesAndBothSessions)
{
    // From 03.04.2025 to 18.12.2026, sessions 7 to 1234.
    model.setStream(Cmd::FiscalRange, {{0x03, 0x04, 0x25, 0x18, 0x12, 0x26, 0x00, 0x07, 0x12, 0x34}});
    // Start values that differ from the answer, so that a box the query did not fill would be
    // noticed.
    child<QSpinBox>("spinSessionFrom")->setValue(500);
    child<QSpinBox>("spinSessionTo")->setValue(600);
    pressButton(window.get(), "pbtnGetRange");
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(child<QDateEdit>("dateFrom")->text(), "03.04.2025");
    EXPECT_EQ(child<QDateEdit>("dateTo")->text(), "18.12.2026");
    EXPECT_EQ(child<QSpinBox>("spinSessionFrom")->value(), 7);
    EXPECT_EQ(child<QSpinBox>("spinSessionTo")->value(), 1234);

    model.failNext(Cmd::FiscalRange, regnemu::RegisterModel::BadFormat);
    // Changed before the refused query: if the box still holds 3 and not 1234, the failure wrote
    // nothing.
    child<QSpinBox>("spinSessionTo")->setValue(3);
    pressButton(window.get(), "pbtnGetRange");
    EXPECT_NE(errorText(), "");
    EXPECT_EQ(child<QDateEdit>("dateFrom")->text(), "03.04.2025");
    EXPECT_EQ(child<QSpinBox>("spinSessionTo")->value(), 3);
}

}  // namespace
