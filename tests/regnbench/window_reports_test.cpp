// The report, programming, mode and service slots of the driver bench
// window against the recording fake driver: what each puts, in which order,
// which command runs and where, what the window shows meanwhile, and where a
// refused command stops the script.
#include "qt_utils.h"
#include "regnvocabulary.h"
#include "windowslots.h"
#include "windowtest.h"

#include "extendedlineedit.h"
#include "modalanswer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimeEdit>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Sync expects the command on the thread that pressed the button, Async on a worker thread; the
// row test compares it with held.onWorkerThread.
enum Call { Sync, Async };
// NotBusy expects an enabled window without a busy bar. Printing and Waiting both expect a
// disabled window with the bar and differ in its text. This does not follow from Call:
// pbtnContinuePrint is Sync yet Waiting.
enum Busy { NotBusy, Printing, Waiting };
// Whether the device panel is read again after the command.
enum Panel { Kept, Refreshed };

// Compared letter for letter with the text beside the busy bar, so a change of wording in the
// window has to be made here too.
const QString PrintingText = "Идет печать...";
const QString WaitingText = "Подождите...";

// One button press and what it must cause. The members after panel have defaults, so a plain row
// ends there; a row that needs a later one fills the gap with {}, as the connector test does to
// reach answer.
struct SlotRow
{
    const char *button;
    const char *command;  // the call held while the window is looked at
    // Entries are spelled as the fake writes them, arguments included. The command must appear
    // here as its name followed by "()", because the refusal test searches for that entry to cut
    // the list.
    QStringList log;      // puts, the command and follow-up commands, in order
    Call call;
    Busy busy;
    Panel panel;
    // Runs after fillForm(), so what it changes wins over the common values.
    std::function<void(RegnMainWindow *)> adjust = {};  // a change to the form below
    // Run by the test of successful commands alone. With the command refused at once, the script's
    // later answers are not needed.
    std::function<void(FakeRegnControl *)> script = {};  // answers the slot needs to end
    // Null means that no box is expected, and then no ModalAnswer is created.
    const char *answer = nullptr;                         // the button of the box it shows
};

// A missing widget is recorded as a failure and null is returned. The callers dereference the
// result directly, so each name passed here has to exist in the window with exactly this type or a
// subclass of it.
template <class T>
T *field(RegnMainWindow *window, const char *name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        ADD_FAILURE() << "no widget " << name;
    return found;
}

// The key is the number the slot later puts, not the position in the list: 26 in
// cmbFiscalReportType is expected back as put_ReportType(26).
void select(RegnMainWindow *window, const char *box, int key)
{
    QComboSelect(field<QComboBox>(window, box), key);
}

// Every field the slots read, each with a value of its own.
void fillForm(RegnMainWindow *w)
{
    // The values come back as literals in slotRows(), so both places change together. From 3 and 9
    // a slot that swapped the two ends would log put_DocNumber(9) and be noticed.
    field<QSpinBox>(w, "spinDocumentNumberFrom")->setValue(3);
    field<QSpinBox>(w, "spinDocumentNumberTo")->setValue(9);
    field<QCheckBox>(w, "cbClearFlag")->setChecked(true);
    // Four lists end in the same put_ReportType: this one with 2, the fiscal one with 26, the
    // storage one with 47 and the data one with 46. Different keys show which list a slot has
    // read.
    select(w, "cmbRegistrationReportType", 2);
    field<QSpinBox>(w, "spinReportSessionFrom")->setValue(4);
    field<QSpinBox>(w, "spinReportSessionTo")->setValue(6);
    // QDate takes year, month, day, while the log has day, month, year: this date is expected as
    // put_Date(1, 12, 2026).
    field<QDateEdit>(w, "dateFrom")->setDate(QDate(2026, 12, 1));
    field<QDateEdit>(w, "dateTo")->setDate(QDate(2026, 12, 18));
    field<QSpinBox>(w, "spinSessionFrom")->setValue(5);
    field<QSpinBox>(w, "spinSessionTo")->setValue(7);
    select(w, "cmbFiscalReportType", 26);
    // This box, spinFNDocNumber and spinEKLZKPKNumber all reach put_EKLZKPKNumber, from three
    // different buttons. With 11, 12 and 77 a slot that reads its neighbour's box is caught.
    field<QSpinBox>(w, "spinReportKPKNumber")->setValue(11);
    field<QSpinBox>(w, "spinFNDocNumber")->setValue(12);
    select(w, "cmbFNReportType", 47);
    select(w, "cmbDataReportType", 46);
    select(w, "cmbECRUnitType", 4);
    field<QSpinBox>(w, "spinTableNumber")->setValue(1);
    field<QSpinBox>(w, "spinRowNumber")->setValue(2);
    field<QSpinBox>(w, "spinFieldNumber")->setValue(3);
    select(w, "cmbFieldType", 4);
    // The marker character is what the form holds; the driver must get the control character
    // instead, so the expected put has a tab between the word and the 1.
    field<ExtendedLineEdit>(w, "leFieldValue")->setText(QString("Касса") + DoubleWidthChar + "1");
    select(w, "cmbCaptionPurpose", 1);
    // The same translation with another marker: PictureNumChar is expected to reach the driver as
    // a line feed.
    field<ExtendedLineEdit>(w, "leCaption")->setText(QString("Чек") + PictureNumChar + "2");
    select(w, "cmbValuePurpose", 1);
    field<QDoubleSpinBox>(w, "spinValue")->setValue(42.5);
    select(w, "cmbMode", 4);
    // Put as text, hence the quotes in put_UserPassword("30"). A second pbtnSetMode row clears the
    // field and expects this put to be left out altogether.
    field<QLineEdit>(w, "lePassword")->setText("30");
    field<QDateEdit>(w, "dateEdit")->setDate(QDate(2026, 12, 19));
    field<QTimeEdit>(w, "timeEdit")->setTime(QTime(8, 5, 3));
    field<QSpinBox>(w, "spinPointPosition")->setValue(0);
    select(w, "cmbDemoPrintPurpose", 1);
    select(w, "cmbConnectorType", 2);
    // The leading zeros must survive to the put, which a detour through a number would lose. The
    // same holds for the machine number below.
    field<QLineEdit>(w, "leSerialNumber")->setText("0012345678");
    field<QLineEdit>(w, "leMachineNumber")->setText("0000000001");
    field<QLineEdit>(w, "leINN")->setText("7700000000");
    field<QLineEdit>(w, "leTaxPassword")->setText("123456");
    field<QSpinBox>(w, "spinEKLZKPKNumber")->setValue(77);
    field<QSpinBox>(w, "spinUnitType")->setValue(3);
    field<QCheckBox>(w, "cbLowLevelNeedResultFlag")->setChecked(true);
    // From here down the spin boxes get values other than those the window starts with, such as
    // 600 against 500 and 4000 against 5000, so a slot that put a start value instead of the field
    // would fail.
    field<QSpinBox>(w, "spinTimeoutACK")->setValue(600);
    field<QSpinBox>(w, "spinTimeoutENQ")->setValue(4000);
    // Shared by pbtnRunCommand and pbtnWriteData, while pbtnRunFNCommand has a buffer of its own.
    // The two texts differ so that a mix-up shows in put_CommandBuffer.
    field<QLineEdit>(w, "leCommandBuffer")->setText("10 1E 00 00 00");
    field<QSpinBox>(w, "spinPortNumber")->setValue(2);
    field<QLineEdit>(w, "leFNCommandBuffer")->setText("FF 01");
    field<QSpinBox>(w, "spinFrequency")->setValue(1500);
    field<QSpinBox>(w, "spinDuration")->setValue(200);
    field<QSpinBox>(w, "spinDrawerOnTimeout")->setValue(50);
    field<QSpinBox>(w, "spinDrawerOffTimeout")->setValue(60);
    field<QSpinBox>(w, "spinDrawerOnQuantity")->setValue(3);
}

// The puts that reading and writing a table field have in common; the rows append their own steps.
const QStringList TableField = {"put_Table(1)", "put_Row(2)", "put_Field(3)", "put_FieldType(4)"};

// Appends to a copy, so TableField stays as it is for the next row. It can be chained: TableField
// plus a caption put plus "SetTableField()" gives six entries.
QStringList operator+(const QStringList &first, const char *line)
{
    QStringList joined = first;
    joined << line;
    return joined;
}

// Built on the first call and then shared by the tests, which read it through a const reference
// and may keep references to its rows.
const std::vector<SlotRow> &slotRows()
{
    // The plain registration report has to stay first: ARefusedPutStopsBeforeTheCommand takes
    // front() and expects that row's first four puts.
    static const std::vector<SlotRow> rows = {
        // reports
        {"pbtnRegistrationReport", "Report",
         {"put_DocNumber(3)", "put_DocNumberEnd(9)", "put_ClearFlag(1)", "put_ReportType(2)", "put_Session(4)",
          "put_SessionEnd(6)", "Report()", "GetStatus()"},
         Async, Printing, Refreshed},
        {"pbtnRegistrationReport", "Report",
         {"put_DocNumber(3)", "put_DocNumberEnd(9)", "put_ClearFlag(0)", "put_ReportType(-1)", "put_Session(4)",
          "put_SessionEnd(6)", "Report()", "GetStatus()"},
         Async, Printing, Refreshed,
         [](RegnMainWindow *w) {
             field<QCheckBox>(w, "cbClearFlag")->setChecked(false);
             // Index -1 leaves the list without a selection. The slot is still expected to run,
             // with put_ReportType(-1) in place of the key.
             field<QComboBox>(w, "cmbRegistrationReportType")->setCurrentIndex(-1);
         }},
        {"pbtnFPReport", "Report",
         {"put_Date(1, 12, 2026)", "put_DateEnd(18, 12, 2026)", "put_Session(5)", "put_SessionEnd(7)",
          "put_ReportType(26)", "put_EKLZKPKNumber(11)", "Report()"},
         Async, Printing, Kept},
        {"pbtnGetRange", "GetRange", {"GetRange()"}, Sync, NotBusy, Kept},
        {"pbtnPrintFNReport", "Report", {"put_EKLZKPKNumber(12)", "put_ReportType(47)", "Report()"}, Sync, NotBusy, Kept},
        // The information and device test prints, whatever the report list holds.
        {"pbtnPrintInfo", "Report", {"put_ReportType(43)", "Report()"}, Sync, NotBusy, Kept},
        {"pbtnTestDevice", "Report", {"put_ReportType(44)", "Report()"}, Sync, NotBusy, Kept},
        // device data reports
        {"pbtnBeginReport", "BeginReport", {"put_ReportType(46)", "put_UnitType(4)", "BeginReport()"}, Async,
         Waiting, Kept},
        {"pbtnGetRecord", "GetRecord", {"GetRecord()"}, Async, Waiting, Kept},
        // One record, then the end of the report.
        {"pbtnGetAllRecords", "GetRecord", {"GetRecord()", "GetRecord()"}, Async, Waiting, Kept, {},
         [](FakeRegnControl *fake) {
             // Queued answers are used up before the standing ones. The first GetRecord succeeds
             // with code 0, the second meets the standing -1 with code -17 and ends the loop,
             // hence two GetRecord() entries in the log.
             fake->queueResults("GetRecord", {0});
             fake->queueNumbers("get_ResultCode", {{0}});
             fake->setResult("GetRecord", -1);
             // The code for the end of the data, not a failure: the row still expects an empty
             // error text.
             fake->setNumbers("get_ResultCode", {-17});
         }},
        {"pbtnEndReport", "EndReport", {"EndReport()"}, Async, Waiting, Kept},
        // tables, captions and values
        {"pbtnGetField", "GetTableField", TableField + "GetTableField()", Sync, NotBusy, Kept},
        {"pbtnSetField", "SetTableField", TableField + "put_Caption(\"Касса\t1\")" + "SetTableField()", Sync,
         NotBusy, Kept},
        {"pbtnGetCaption", "GetCaption", {"put_CaptionPurpose(1)", "GetCaption()"}, Sync, NotBusy, Kept},
        {"pbtnSetCaption", "SetCaption", {"put_CaptionPurpose(1)", "put_Caption(\"Чек\n2\")", "SetCaption()"}, Sync,
         NotBusy, Kept},
        {"pbtnGetValue", "GetValue", {"put_ValuePurpose(1)", "GetValue()"}, Sync, NotBusy, Kept},
        {"pbtnSetValue", "SetValue", {"put_ValuePurpose(1)", "put_Value(42.5)", "SetValue()"}, Sync, NotBusy, Kept},
        // modes
        {"pbtnSetMode", "SetMode", {"put_Mode(4)", "put_UserPassword(\"30\")", "SetMode()"}, Sync, NotBusy, Refreshed},
        {"pbtnSetMode", "SetMode", {"put_Mode(4)", "SetMode()"}, Sync, NotBusy, Refreshed,
         [](RegnMainWindow *w) { field<QLineEdit>(w, "lePassword")->clear(); }},
        {"pbtnResetMode", "ResetMode", {"ResetMode()"}, Sync, NotBusy, Refreshed},
        // document parts and copies
        {"pbtnPrintHeader", "PrintHeader", {"PrintHeader()"}, Sync, NotBusy, Kept},
        {"pbtnPrintFooter", "PrintFooter", {"PrintFooter()"}, Sync, NotBusy, Refreshed},
        {"pbtnContinuePrint", "ContinuePrint", {"ContinuePrint()"}, Sync, Waiting, Kept},
        {"pbtnPrintLastCheckCopy", "PrintLastCheckCopy", {"PrintLastCheckCopy()"}, Async, Printing, Kept},
        // service
        {"pbtnSetDate", "SetDateTime", {"put_Date(19, 12, 2026)", "put_Time(8, 5, 3)", "SetDateTime()"}, Sync,
         NotBusy, Kept},
        {"pbtnSetPointPosition", "SetPointPosition", {"put_SummPointPosition(0)", "SetPointPosition()"}, Sync,
         NotBusy, Kept},
        {"pbtnInitTables", "InitTables", {"InitTables()"}, Async, Waiting, Kept},
        {"pbtnResetSummary", "ResetSummary", {"ResetSummary()"}, Async, Waiting, Kept},
        {"pbtnTechZero", "TechZero", {"TechZero()"}, Async, Waiting, Kept},
        {"pbtnDemoPrint", "DemoPrint", {"put_PrintPurpose(1)", "DemoPrint()"}, Async, Printing, Kept},
        {"pbtnTestConnector", "TestConnector", {"put_SlotNumber(2)", "TestConnector()"}, Async, Waiting, Kept, {}, {},
         "OK"},
        // fiscal memory, protected journal and fiscal storage
        {"pbtnSetSerialNumber", "SetSerialNumber", {"put_SerialNumber(\"0012345678\")", "SetSerialNumber()"}, Sync,
         NotBusy, Kept},
        {"pbtnFiscalization", "Fiscalization",
         {"put_MachineNumber(\"0000000001\")", "put_INN(\"7700000000\")", "put_TaxPassword(\"123456\")",
          "Fiscalization()"},
         Sync, NotBusy, Kept},
        {"pbtnEKLZActivation", "EKLZActivate", {"EKLZActivate()"}, Sync, NotBusy, Kept},
        {"pbtnEKLZClose", "EKLZCloseArchive", {"EKLZCloseArchive()"}, Sync, NotBusy, Kept},
        // The fiscal storage buttons run the protected journal's commands.
        {"pbtnFNActivation", "EKLZActivate", {"EKLZActivate()"}, Sync, NotBusy, Kept},
        {"pbtnFNClose", "EKLZCloseArchive", {"EKLZCloseArchive()"}, Sync, NotBusy, Kept},
        {"pbtnEKLZStatus", "EKLZGetStatus", {"EKLZGetStatus()"}, Sync, NotBusy, Kept},
        {"pbtnEKLZGetKPK", "EKLZGetKPK", {"put_EKLZKPKNumber(77)", "EKLZGetKPK()"}, Sync, NotBusy, Kept},
        {"pbtnGetUnitVersion", "GetUnitVersion", {"put_UnitType(3)", "GetUnitVersion()"}, Sync, NotBusy, Kept},
        // raw commands
        {"pbtnRunCommand", "RunCommand",
         {"put_NeedResultFlag(1)", "put_TimeoutACK(600)", "put_TimeoutENQ(4000)",
          "put_CommandBuffer(\"10 1E 00 00 00\")", "RunCommand()"},
         Async, Waiting, Kept},
        {"pbtnWriteData", "WriteData", {"put_SlotNumber(2)", "put_CommandBuffer(\"10 1E 00 00 00\")", "WriteData()"},
         Sync, NotBusy, Kept},
        {"pbtnRunFNCommand", "RunFNCommand", {"put_CommandBuffer(\"FF 01\")", "RunFNCommand()"}, Async, Waiting, Kept},
        // printer peripherals
        {"pbtnBeep", "Beep", {"Beep()"}, Sync, NotBusy, Kept},
        {"pbtnSound", "Sound", {"put_Frequency(1500)", "put_Duration(200)", "Sound()"}, Async, Waiting, Kept},
        {"pbtnOpedDrawer", "OpenDrawer", {"OpenDrawer()"}, Sync, NotBusy, Kept},
        {"pbtnAdvancedOpenDrawer", "AdvancedOpenDrawer",
         {"put_DrawerOnTimeout(50)", "put_DrawerOffTimeout(60)", "put_DrawerOnQuantity(3)", "AdvancedOpenDrawer()"},
         Async, Waiting, Kept},
        {"pbtnFullCut", "FullCut", {"FullCut()"}, Sync, NotBusy, Kept},
        {"pbtnPartialCut", "PartialCut", {"PartialCut()"}, Sync, NotBusy, Kept},
        {"pbtnPowerOff", "PowerOff", {"PowerOff()"}, Sync, NotBusy, Kept},
    };
    return rows;
}

class ReportSlotTest : public RegnWindowTest
{
protected:
    void press(const char *button) { pressButton(window.get(), button); }
    // The order matters. One window serves the whole table, so filling the form first also undoes
    // the previous row's adjust, and the mark comes last so that whatever the preparation itself
    // calls stays out of the compared log.
    void prepareRow(const SlotRow &row)
    {
        fillForm(window.get());
        // Most rows leave this empty, and calling an empty std::function throws.
        if (row.adjust)
            row.adjust(window.get());
        // Stands for a message left by an earlier command. The press must remove or replace it,
        // which a blank line at the start could not show.
        window->setError("earlier");
        markLog();
    }
};

// runHeld() presses the button and stops the fake inside the row's command, so that thread,
// enabled state and busy bar are taken while the command is running; the log is compared after the
// press has returned.
TEST_F(ReportSlotTest, EachSlotPutsItsFieldsInOrderAndRunsItsCommandWhereItShould)
{
    for (const SlotRow &row : slotRows()) {
        SCOPED_TRACE(row.button);
        if (row.script)
            row.script(regn);
        prepareRow(row);
        // Has to exist before the press and outlive it, since the box opens while the slot is
        // running.
        std::unique_ptr<ModalAnswer> answer;
        if (row.answer)
            answer = std::make_unique<ModalAnswer>(row.answer);
        const HeldCall held = runHeld(row.command, [&] { press(row.button); });
        if (answer) {
            EXPECT_TRUE(answer->answered()) << answer->error().toStdString();
        }
        // Takes back what a script left standing. After pbtnGetAllRecords that is a failing
        // GetRecord and code -17, which would leak into the rows that follow.
        regn->setResult(row.command, 0);
        regn->setNumbers("get_ResultCode", {});
        // Without AllCalls the log leaves out the get_ reads: pbtnGetRange expects just
        // GetRange(), although its slot reads dates and sessions afterwards.
        EXPECT_EQ(log(), row.log);
        // Reading the line length serves as the sign that the device panel was refreshed. It is a
        // get_ call, so it has to be looked for in the full log.
        const bool panelRead = !log(AllCalls).filter(QRegularExpression("^get_CharLineLength\\(")).isEmpty();
        EXPECT_EQ(panelRead, row.panel == Refreshed);
        // If the command was never reached, the held values below mean nothing. ASSERT leaves the
        // whole test, so the rows after this one are not run; the log is compared before it to
        // show what did happen.
        ASSERT_TRUE(held.reached);
        EXPECT_EQ(held.onWorkerThread, row.call == Async);
        EXPECT_EQ(held.windowEnabled, row.busy == NotBusy);
        EXPECT_EQ(held.busyBar, row.busy != NotBusy);
        EXPECT_EQ(held.busyText, row.busy == Printing ? PrintingText : row.busy == Waiting ? WaitingText : "");
        // Whatever the busy state was during the command, the window must be usable again once the
        // press has returned.
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(errorText(), "");
    }
}

// The first refused step ends the script: a refused command runs nothing
// after it and shows the driver's text.
TEST_F(ReportSlotTest, ARefusedCommandEndsTheScriptWithTheDriversText)
{
    for (const SlotRow &row : slotRows()) {
        SCOPED_TRACE(row.button);
        // The code -5 is none of those with a path of their own, such as -17 for the end of a
        // report or the connector faults that open a box, so each slot must take its ordinary
        // failure path.
        const QString shown = scriptFailure(row.command, -5, "Команда не поддерживается");
        prepareRow(row);
        press(row.button);
        const QString command = QString(row.command) + "()";
        // Keeps the log up to and including the first run of the command. For the registration
        // report "Report()" has index 6, so seven entries stay and GetStatus() goes;
        // pbtnGetAllRecords keeps one of its two GetRecord().
        const QStringList expected = row.log.mid(0, row.log.indexOf(command) + 1);
        EXPECT_EQ(log(), expected);
        EXPECT_EQ(errorText(), shown);
        EXPECT_TRUE(window->isEnabled());
        // Several rows share a command, so the refusal must not outlast its own row.
        regn->setResult(row.command, 0);
    }
}

TEST_F(ReportSlotTest, ARefusedPutStopsBeforeTheCommand)
{
    const SlotRow &row = slotRows().front();
    // The fourth of six puts is refused. The refused put itself is still logged, but neither the
    // session puts nor Report() may follow it.
    const QString shown = scriptFailure("put_ReportType", -8, "Неверный параметр");
    prepareRow(row);
    press(row.button);
    EXPECT_EQ(log(), (QStringList{"put_DocNumber(3)", "put_DocNumberEnd(9)", "put_ClearFlag(1)", "put_ReportType(2)"}));
    EXPECT_EQ(errorText(), shown);
}

TEST_F(ReportSlotTest, SystemDateTimeFillsTheFieldsWithoutTheDriver)
{
    // A date that cannot be today's, so the check below cannot pass on what the field already
    // held.
    field<QDateEdit>(window.get(), "dateEdit")->setDate(QDate(2001, 1, 1));
    // Midnight may fall between this line and the press. The field may then show either day, so
    // the date before and the date after are both accepted.
    const QDate before = QDate::currentDate();
    press("pbtnGetSystemDateTime");
    const QDate shown = field<QDateEdit>(window.get(), "dateEdit")->date();
    EXPECT_TRUE(shown == before || shown == QDate::currentDate());
    // AllCalls includes the reads, so this also rules out a slot that asks the driver for its
    // clock.
    EXPECT_EQ(log(AllCalls), QStringList());
}

}  // namespace
