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
#include <QSpinBox>
#include <QTextEdit>
#include <QTimeEdit>

#include <functional>
#include <memory>
#include <vector>

namespace {

enum Call { Sync, Async };
enum Busy { NotBusy, Printing, Waiting };

const QString PrintingText = "Идет печать...";
const QString WaitingText = "Подождите...";

struct SlotRow
{
    const char *button;
    const char *command;  // the call held while the window is looked at
    QStringList log;      // puts, the command and follow-up commands, in order
    Call call;
    Busy busy;
    std::function<void(RegnMainWindow *)> adjust = {};  // a change to the form below
    std::function<void(FakeRegnControl *)> script = {};  // answers the slot needs to end
    const char *answer = nullptr;                         // the button of the box it shows
};

template <class T>
T *field(RegnMainWindow *window, const char *name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        ADD_FAILURE() << "no widget " << name;
    return found;
}

void select(RegnMainWindow *window, const char *box, int key)
{
    QComboSelect(field<QComboBox>(window, box), key);
}

// Every field the slots read, each with a value of its own.
void fillForm(RegnMainWindow *w)
{
    field<QSpinBox>(w, "spinDocumentNumberFrom")->setValue(3);
    field<QSpinBox>(w, "spinDocumentNumberTo")->setValue(9);
    field<QCheckBox>(w, "cbClearFlag")->setChecked(true);
    select(w, "cmbRegistrationReportType", 2);
    field<QSpinBox>(w, "spinReportSessionFrom")->setValue(4);
    field<QSpinBox>(w, "spinReportSessionTo")->setValue(6);
    field<QDateEdit>(w, "dateFrom")->setDate(QDate(2026, 12, 1));
    field<QDateEdit>(w, "dateTo")->setDate(QDate(2026, 12, 18));
    field<QSpinBox>(w, "spinSessionFrom")->setValue(5);
    field<QSpinBox>(w, "spinSessionTo")->setValue(7);
    select(w, "cmbFiscalReportType", 26);
    field<QSpinBox>(w, "spinReportKPKNumber")->setValue(11);
    field<QSpinBox>(w, "spinFNDocNumber")->setValue(12);
    select(w, "cmbFNReportType", 47);
    select(w, "cmbDataReportType", 46);
    select(w, "cmbECRUnitType", 4);
    field<QSpinBox>(w, "spinTableNumber")->setValue(1);
    field<QSpinBox>(w, "spinRowNumber")->setValue(2);
    field<QSpinBox>(w, "spinFieldNumber")->setValue(3);
    select(w, "cmbFieldType", 4);
    field<ExtendedLineEdit>(w, "leFieldValue")->setText(QString("Касса") + DoubleWidthChar + "1");
    select(w, "cmbCaptionPurpose", 1);
    field<ExtendedLineEdit>(w, "leCaption")->setText(QString("Чек") + PictureNumChar + "2");
    select(w, "cmbValuePurpose", 1);
    field<QDoubleSpinBox>(w, "spinValue")->setValue(42.5);
    select(w, "cmbMode", 4);
    field<QLineEdit>(w, "lePassword")->setText("30");
    field<QDateEdit>(w, "dateEdit")->setDate(QDate(2026, 12, 19));
    field<QTimeEdit>(w, "timeEdit")->setTime(QTime(8, 5, 3));
    field<QSpinBox>(w, "spinPointPosition")->setValue(0);
    select(w, "cmbDemoPrintPurpose", 1);
    select(w, "cmbConnectorType", 2);
    field<QLineEdit>(w, "leSerialNumber")->setText("0012345678");
    field<QLineEdit>(w, "leMachineNumber")->setText("0000000001");
    field<QLineEdit>(w, "leINN")->setText("7700000000");
    field<QLineEdit>(w, "leTaxPassword")->setText("123456");
    field<QSpinBox>(w, "spinEKLZKPKNumber")->setValue(77);
    field<QSpinBox>(w, "spinUnitType")->setValue(3);
    field<QCheckBox>(w, "cbLowLevelNeedResultFlag")->setChecked(true);
    field<QSpinBox>(w, "spinTimeoutACK")->setValue(600);
    field<QSpinBox>(w, "spinTimeoutENQ")->setValue(4000);
    field<QLineEdit>(w, "leCommandBuffer")->setText("10 1E 00 00 00");
    field<QSpinBox>(w, "spinPortNumber")->setValue(2);
    field<QLineEdit>(w, "leFNCommandBuffer")->setText("FF 01");
    field<QSpinBox>(w, "spinFrequency")->setValue(1500);
    field<QSpinBox>(w, "spinDuration")->setValue(200);
    field<QSpinBox>(w, "spinDrawerOnTimeout")->setValue(50);
    field<QSpinBox>(w, "spinDrawerOffTimeout")->setValue(60);
    field<QSpinBox>(w, "spinDrawerOnQuantity")->setValue(3);
}

const QStringList TableField = {"put_Table(1)", "put_Row(2)", "put_Field(3)", "put_FieldType(4)"};

QStringList operator+(const QStringList &first, const char *line)
{
    QStringList joined = first;
    joined << line;
    return joined;
}

const std::vector<SlotRow> &slotRows()
{
    static const std::vector<SlotRow> rows = {
        // reports
        {"pbtnRegistrationReport", "Report",
         {"put_DocNumber(3)", "put_DocNumberEnd(9)", "put_ClearFlag(1)", "put_ReportType(2)", "put_Session(4)",
          "put_SessionEnd(6)", "Report()", "GetStatus()"},
         Async, Printing},
        {"pbtnRegistrationReport", "Report",
         {"put_DocNumber(3)", "put_DocNumberEnd(9)", "put_ClearFlag(0)", "put_ReportType(-1)", "put_Session(4)",
          "put_SessionEnd(6)", "Report()", "GetStatus()"},
         Async, Printing,
         [](RegnMainWindow *w) {
             field<QCheckBox>(w, "cbClearFlag")->setChecked(false);
             field<QComboBox>(w, "cmbRegistrationReportType")->setCurrentIndex(-1);
         }},
        {"pbtnFPReport", "Report",
         {"put_Date(1, 12, 2026)", "put_DateEnd(18, 12, 2026)", "put_Session(5)", "put_SessionEnd(7)",
          "put_ReportType(26)", "put_EKLZKPKNumber(11)", "Report()"},
         Async, Printing},
        {"pbtnGetRange", "GetRange", {"GetRange()"}, Sync, NotBusy},
        {"pbtnPrintFNReport", "Report", {"put_EKLZKPKNumber(12)", "put_ReportType(47)", "Report()"}, Sync, NotBusy},
        // The information and device test prints, whatever the report list holds.
        {"pbtnPrintInfo", "Report", {"put_ReportType(43)", "Report()"}, Sync, NotBusy},
        {"pbtnTestDevice", "Report", {"put_ReportType(44)", "Report()"}, Sync, NotBusy},
        // device data reports
        {"pbtnBeginReport", "BeginReport", {"put_ReportType(46)", "put_UnitType(4)", "BeginReport()"}, Async,
         Waiting},
        {"pbtnGetRecord", "GetRecord", {"GetRecord()"}, Async, Waiting},
        // One record, then the end of the report.
        {"pbtnGetAllRecords", "GetRecord", {"GetRecord()", "GetRecord()"}, Async, Waiting, {},
         [](FakeRegnControl *fake) {
             fake->queueResults("GetRecord", {0});
             fake->queueNumbers("get_ResultCode", {{0}});
             fake->setResult("GetRecord", -1);
             fake->setNumbers("get_ResultCode", {-17});
         }},
        {"pbtnEndReport", "EndReport", {"EndReport()"}, Async, Waiting},
        // tables, captions and values
        {"pbtnGetField", "GetTableField", TableField + "GetTableField()", Sync, NotBusy},
        {"pbtnSetField", "SetTableField", TableField + "put_Caption(\"Касса\t1\")" + "SetTableField()", Sync,
         NotBusy},
        {"pbtnGetCaption", "GetCaption", {"put_CaptionPurpose(1)", "GetCaption()"}, Sync, NotBusy},
        {"pbtnSetCaption", "SetCaption", {"put_CaptionPurpose(1)", "put_Caption(\"Чек\n2\")", "SetCaption()"}, Sync,
         NotBusy},
        {"pbtnGetValue", "GetValue", {"put_ValuePurpose(1)", "GetValue()"}, Sync, NotBusy},
        {"pbtnSetValue", "SetValue", {"put_ValuePurpose(1)", "put_Value(42.5)", "SetValue()"}, Sync, NotBusy},
        // modes
        {"pbtnSetMode", "SetMode", {"put_Mode(4)", "put_UserPassword(\"30\")", "SetMode()"}, Sync, NotBusy},
        {"pbtnSetMode", "SetMode", {"put_Mode(4)", "SetMode()"}, Sync, NotBusy,
         [](RegnMainWindow *w) { field<QLineEdit>(w, "lePassword")->clear(); }},
        {"pbtnResetMode", "ResetMode", {"ResetMode()"}, Sync, NotBusy},
        // document parts and copies
        {"pbtnPrintHeader", "PrintHeader", {"PrintHeader()"}, Sync, NotBusy},
        {"pbtnPrintFooter", "PrintFooter", {"PrintFooter()"}, Sync, NotBusy},
        {"pbtnContinuePrint", "ContinuePrint", {"ContinuePrint()"}, Sync, Waiting},
        {"pbtnPrintLastCheckCopy", "PrintLastCheckCopy", {"PrintLastCheckCopy()"}, Async, Printing},
        // service
        {"pbtnSetDate", "SetDateTime", {"put_Date(19, 12, 2026)", "put_Time(8, 5, 3)", "SetDateTime()"}, Sync,
         NotBusy},
        {"pbtnSetPointPosition", "SetPointPosition", {"put_SummPointPosition(0)", "SetPointPosition()"}, Sync,
         NotBusy},
        {"pbtnInitTables", "InitTables", {"InitTables()"}, Async, Waiting},
        {"pbtnResetSummary", "ResetSummary", {"ResetSummary()"}, Async, Waiting},
        {"pbtnTechZero", "TechZero", {"TechZero()"}, Async, Waiting},
        {"pbtnDemoPrint", "DemoPrint", {"put_PrintPurpose(1)", "DemoPrint()"}, Async, Printing},
        {"pbtnTestConnector", "TestConnector", {"put_SlotNumber(2)", "TestConnector()"}, Async, Waiting, {}, {},
         "OK"},
        // fiscal memory, protected journal and fiscal storage
        {"pbtnSetSerialNumber", "SetSerialNumber", {"put_SerialNumber(\"0012345678\")", "SetSerialNumber()"}, Sync,
         NotBusy},
        {"pbtnFiscalization", "Fiscalization",
         {"put_MachineNumber(\"0000000001\")", "put_INN(\"7700000000\")", "put_TaxPassword(\"123456\")",
          "Fiscalization()"},
         Sync, NotBusy},
        {"pbtnEKLZActivation", "EKLZActivate", {"EKLZActivate()"}, Sync, NotBusy},
        {"pbtnEKLZClose", "EKLZCloseArchive", {"EKLZCloseArchive()"}, Sync, NotBusy},
        // The fiscal storage buttons run the protected journal's commands.
        {"pbtnFNActivation", "EKLZActivate", {"EKLZActivate()"}, Sync, NotBusy},
        {"pbtnFNClose", "EKLZCloseArchive", {"EKLZCloseArchive()"}, Sync, NotBusy},
        {"pbtnEKLZStatus", "EKLZGetStatus", {"EKLZGetStatus()"}, Sync, NotBusy},
        {"pbtnEKLZGetKPK", "EKLZGetKPK", {"put_EKLZKPKNumber(77)", "EKLZGetKPK()"}, Sync, NotBusy},
        {"pbtnGetUnitVersion", "GetUnitVersion", {"put_UnitType(3)", "GetUnitVersion()"}, Sync, NotBusy},
        // raw commands
        {"pbtnRunCommand", "RunCommand",
         {"put_NeedResultFlag(1)", "put_TimeoutACK(600)", "put_TimeoutENQ(4000)",
          "put_CommandBuffer(\"10 1E 00 00 00\")", "RunCommand()"},
         Async, Waiting},
        {"pbtnWriteData", "WriteData", {"put_SlotNumber(2)", "put_CommandBuffer(\"10 1E 00 00 00\")", "WriteData()"},
         Sync, NotBusy},
        {"pbtnRunFNCommand", "RunFNCommand", {"put_CommandBuffer(\"FF 01\")", "RunFNCommand()"}, Async, Waiting},
        // printer peripherals
        {"pbtnBeep", "Beep", {"Beep()"}, Sync, NotBusy},
        {"pbtnSound", "Sound", {"put_Frequency(1500)", "put_Duration(200)", "Sound()"}, Async, Waiting},
        {"pbtnOpedDrawer", "OpenDrawer", {"OpenDrawer()"}, Sync, NotBusy},
        {"pbtnAdvancedOpenDrawer", "AdvancedOpenDrawer",
         {"put_DrawerOnTimeout(50)", "put_DrawerOffTimeout(60)", "put_DrawerOnQuantity(3)", "AdvancedOpenDrawer()"},
         Async, Waiting},
        {"pbtnFullCut", "FullCut", {"FullCut()"}, Sync, NotBusy},
        {"pbtnPartialCut", "PartialCut", {"PartialCut()"}, Sync, NotBusy},
        {"pbtnPowerOff", "PowerOff", {"PowerOff()"}, Sync, NotBusy},
    };
    return rows;
}

class ReportSlotTest : public RegnWindowTest
{
protected:
    void press(const char *button) { pressButton(window.get(), button); }
    void prepareRow(const SlotRow &row)
    {
        fillForm(window.get());
        if (row.adjust)
            row.adjust(window.get());
        window->setError("earlier");
        markLog();
    }
};

TEST_F(ReportSlotTest, EachSlotPutsItsFieldsInOrderAndRunsItsCommandWhereItShould)
{
    for (const SlotRow &row : slotRows()) {
        SCOPED_TRACE(row.button);
        if (row.script)
            row.script(regn);
        prepareRow(row);
        std::unique_ptr<ModalAnswer> answer;
        if (row.answer)
            answer = std::make_unique<ModalAnswer>(row.answer);
        const HeldCall held = runHeld(row.command, [&] { press(row.button); });
        if (answer) {
            EXPECT_TRUE(answer->answered()) << answer->error().toStdString();
        }
        regn->setResult(row.command, 0);
        regn->setNumbers("get_ResultCode", {});
        EXPECT_EQ(log(), row.log);
        ASSERT_TRUE(held.reached);
        EXPECT_EQ(held.onWorkerThread, row.call == Async);
        EXPECT_EQ(held.windowEnabled, row.busy == NotBusy);
        EXPECT_EQ(held.busyBar, row.busy != NotBusy);
        EXPECT_EQ(held.busyText, row.busy == Printing ? PrintingText : row.busy == Waiting ? WaitingText : "");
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
        const QString shown = scriptFailure(row.command, -5, "Команда не поддерживается");
        prepareRow(row);
        press(row.button);
        const QString command = QString(row.command) + "()";
        const QStringList expected = row.log.mid(0, row.log.indexOf(command) + 1);
        EXPECT_EQ(log(), expected);
        EXPECT_EQ(errorText(), shown);
        EXPECT_TRUE(window->isEnabled());
        regn->setResult(row.command, 0);
    }
}

TEST_F(ReportSlotTest, ARefusedPutStopsBeforeTheCommand)
{
    const SlotRow &row = slotRows().front();
    const QString shown = scriptFailure("put_ReportType", -8, "Неверный параметр");
    prepareRow(row);
    press(row.button);
    EXPECT_EQ(log(), (QStringList{"put_DocNumber(3)", "put_DocNumberEnd(9)", "put_ClearFlag(1)", "put_ReportType(2)"}));
    EXPECT_EQ(errorText(), shown);
}

TEST_F(ReportSlotTest, SystemDateTimeFillsTheFieldsWithoutTheDriver)
{
    field<QDateEdit>(window.get(), "dateEdit")->setDate(QDate(2001, 1, 1));
    const QDate before = QDate::currentDate();
    press("pbtnGetSystemDateTime");
    const QDate shown = field<QDateEdit>(window.get(), "dateEdit")->date();
    EXPECT_TRUE(shown == before || shown == QDate::currentDate());
    EXPECT_EQ(log(AllCalls), QStringList());
}

}  // namespace
