/*
 * Feeds hand-built device answers into a QKkmValues object and checks what comes out: keys in
 * kkmInfo.ini, small task files, signals and the exports in the Answers folder. The helpers build
 * the XML answer, the fixture gives the object a work folder, and slotParseAnswer() takes the
 * answers in. State gathers in the object during a test, so order matters: a refusal or an empty
 * answer is judged by what it leaves of the values sent before it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include "fakedeviceserver.h"
#include "osettings.h"
#include "qkkmvalues.h"
#include "qstablexml.h"
#include "qstringprint.h"
#include "temproot.h"

namespace {

using Attributes = FakeDeviceServer::Attributes;

// In these tests id 0 is an accepted answer and another id, such as 3 or 255, a refusal.
QDomDocument answer(int id, const QString &command, const Attributes &attributes = {})
{
    QDomDocument doc;
    doc.setContent(FakeDeviceServer::answerDocument(id, QStringLiteral("текст"), command, attributes));
    return doc;
}

QDomDocument moneyRegister(int id, qint64 value)
{
    // The value travels as decimal text, so a qint64 such as 5000000000 is not cut on the way. The
    // id here is fixed at 0; a refused register answer has to be built with answer().
    return answer(0, "getMoneyReg", {{"idReg", QString::number(id)}, {"Value", QString::number(value)}});
}

QDomDocument status(const Attributes &attributes, int id = 0)
{
    return answer(id, "getDeviceStatus", attributes);
}

class RegisterValues : public ::testing::Test
{
protected:
    // Writes through its own OSettings object after values was built, so a test that calls it
    // relies on values seeing settings saved later.
    void configure(bool oldFR, bool autoZ, int model)
    {
        OSettings settings;
        settings.isOldFR = oldFR;
        settings.isAutoZReport = autoZ;
        settings.kkmModelId = model;
        settings.writeSettings();
    }

    QString exported(const QString &key) const
    {
        // A missing key reads as an empty string, so an expected "-1" or "false" must really stand
        // in the file.
        QSettings ini(workDir + "/kkmInfo.ini", QSettings::IniFormat);
        return ini.value(key).toString();
    }

    QByteArray file(const QString &name) const
    {
        QFile f(workDir + "/" + name);
        // The marker tells a missing file from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    // Members are built in declaration order: the temporary root must exist before the settings
    // are read for workDir, and workDir before values takes it.
    TempRoot root;
    QString workDir = OSettings().path; // made by reading the settings
    QKkmValues values{workDir};
};

} // namespace

TEST_F(RegisterValues, EachMoneyRegisterLandsInItsKey)
{
    // The ids do not follow the section numbers: 201 and 203 belong to section 4, 205 and 207 to
    // section 3.
    const struct {
        int id;
        const char *key;
    } registers[] = {
        {193, "kkm_registers/section_1_sale"},   {195, "kkm_registers/section_1_sale_return"},
        {197, "kkm_registers/section_2_sale"},   {199, "kkm_registers/section_2_sale_return"},
        {205, "kkm_registers/section_3_sale"},   {207, "kkm_registers/section_3_sale_return"},
        {201, "kkm_registers/section_4_sale"},   {203, "kkm_registers/section_4_sale_return"},
    };
    for (const auto &r : registers) {
        values.slotParseAnswer(moneyRegister(r.id, 1000 + r.id));
        EXPECT_EQ(QString::number(1000 + r.id), exported(r.key)) << r.id;
    }
    values.slotParseAnswer(moneyRegister(209, 5));
    for (const auto &r : registers)
        EXPECT_EQ(QString::number(1000 + r.id), exported(r.key)) << "an unknown register stores nothing";
    EXPECT_EQ("-1", exported("kkm_info/not_cleared_summa"));
    EXPECT_EQ("-1", exported("kkm_info/last_closed_sid"));
    EXPECT_EQ("false", exported("kkm_info/is_online"));
}

TEST_F(RegisterValues, SummaryShowsEachKindAndTheTotal)
{
    QSignalSpy updated(&values, &QKkmValues::sigRegistryUpdated);
    values.slotParseAnswer(moneyRegister(201, 12345));
    ASSERT_EQ(1, updated.count());
    EXPECT_EQ("В кассе НАЛИЧНЫМИ 0, КРЕДИТОМ 0, ТАРОЙ 123.45, КАРТАМИ 0. ВСЕГО = 123.45",
              updated.last().first().toString());
    EXPECT_EQ("12345", exported("kkm_registers/section_4_sale"));

    values.slotParseAnswer(moneyRegister(193, 100));
    values.slotParseAnswer(moneyRegister(195, 250));
    values.slotParseAnswer(moneyRegister(197, 123456789));
    values.slotParseAnswer(moneyRegister(203, 20000));
    values.slotParseAnswer(moneyRegister(207, 1));
    // Each kind is sales minus returns, divided by 100: cash (100 - 250) / 100 = -1.5, tare (12345
    // - 20000) / 100 = -76.55, cards (0 - 1) / 100 = -0.01. Credit is 1234567.89 and the total
    // 1234489.83; both appear with six significant digits, hence the exponent form.
    EXPECT_EQ("В кассе НАЛИЧНЫМИ -1.5, КРЕДИТОМ 1.23457e+06, ТАРОЙ -76.55, КАРТАМИ -0.01. ВСЕГО = 1.23449e+06",
              updated.last().first().toString());
}

TEST_F(RegisterValues, ValuesBeyond32BitsAreKeptWhole)
{
    // Both values exceed 4294967295, so even an unsigned 32-bit step on the way would change them.
    values.slotParseAnswer(moneyRegister(193, 5000000000LL));
    values.slotParseAnswer(answer(0, "GetNotClearedSumma", {{"Value", "7000000000"}}));
    EXPECT_EQ("5000000000", exported("kkm_registers/section_1_sale"));
    EXPECT_EQ("7000000000", exported("kkm_info/not_cleared_summa"));
}

TEST_F(RegisterValues, ADeviceRefusalKeepsTheLastKnownValues)
{
    values.slotParseAnswer(moneyRegister(193, 4200));
    values.slotParseAnswer(answer(0, "GetNotClearedSumma", {{"Value", "900"}}));
    const QByteArray before = file("kkmInfo.ini");

    // Register 193 is a known one, so only the id 3 keeps its 4200 from being replaced by 0.
    values.slotParseAnswer(answer(3, "getMoneyReg", {{"idReg", "193"}, {"Value", "0"}}));
    values.slotParseAnswer(answer(255, QString()));
    EXPECT_EQ(before, file("kkmInfo.ini")) << "a refusal writes nothing";

    values.slotParseAnswer(answer(0, "getMoneyReg", {{"idReg", "209"}, {"Value", "0"}}));
    EXPECT_EQ("4200", exported("kkm_registers/section_1_sale"));
    EXPECT_EQ("900", exported("kkm_info/not_cleared_summa"));
}

TEST_F(RegisterValues, AnEmptyAnswerOnlyClearsTheOnlineFlag)
{
    values.slotParseAnswer(status({{"isOnline", "1"}, {"modeFR", "2"}, {"currentDocNumber", "7"}}));
    values.slotParseAnswer(moneyRegister(193, 4200));
    EXPECT_EQ("true", exported("kkm_info/is_online"));
    values.slotParseAnswer(QDomDocument());
    EXPECT_FALSE(values.isOnline);
    EXPECT_EQ("false", exported("kkm_info/is_online"));
    EXPECT_EQ("4200", exported("kkm_registers/section_1_sale"));
    EXPECT_EQ("7", exported("kkm_info/last_doc_number"));
}

TEST_F(RegisterValues, DeviceStatusIsExportedAndAsksForRegistersOnANewDocument)
{
    QSignalSpy needRegisters(&values, &QKkmValues::sigNeedUpdateRegisters);
    const QDomDocument first = status(
        {{"isOnline", "1"}, {"modeFR", "2"}, {"currentDocNumber", "15"}, {"numberLastClousedSession", "41"}});
    values.slotParseAnswer(first);
    EXPECT_EQ(1, needRegisters.count());
    values.slotParseAnswer(first);
    EXPECT_EQ(1, needRegisters.count()) << "the same document number asks for nothing";

    EXPECT_EQ("true", exported("kkm_info/is_online"));
    EXPECT_EQ("false", exported("kkm_info/is_session_closed"));
    EXPECT_EQ("41", exported("kkm_info/last_closed_sid"));
    EXPECT_EQ("15", exported("kkm_info/last_doc_number"));
    EXPECT_EQ(QStableXml::toString(first, 1), exported("kkm_info/status_xml"));

    // Unlike a money register answer, a status with id 3 is still taken in: the document number
    // moves from 15 to 16 and the registers are asked for again.
    values.slotParseAnswer(status({{"isOnline", "0"}, {"modeFR", "2"}, {"currentDocNumber", "16"}}, 3));
    EXPECT_EQ(2, needRegisters.count()) << "a status in a refused answer still counts";
    EXPECT_EQ("false", exported("kkm_info/is_online"));
}

TEST_F(RegisterValues, StatusWritesTheTaskFilesItCallsFor)
{
    struct Row {
        const char *name;
        bool oldFR, autoZ;
        int model;
        Attributes status;
        QByteArray kkmStatus, zReport, session, session2;
    };
    const QByteArray none = "<none>";
    // By the task-line keywords, b opens a sale receipt and g cancels it.
    const QByteArray session2 = QStringLiteral("b;0;Контроль открытия смены;\ng;\n").toUtf8();
    // In these rows modeFR 2 is an open shift, 3 an expired and 4 a closed one. isSessionOpen,
    // when present, wins over modeFR: mode 4 with isSessionOpen 1 writes nothing, mode 2 with
    // isSessionOpen 0 writes "a;". oldFR keeps kkmStatus.txt away, so the closed auto Z row yields
    // the session file alone.
    const Row rows[] = {
        {"closed shift asks for the not-cleared sum", false, false, 0,
         {{"isOnline", "1"}, {"modeFR", "4"}}, "a;", none, none, none},
        {"not on old registers", true, false, 0, {{"isOnline", "1"}, {"modeFR", "4"}}, none, none, none, none},
        {"not while offline", false, false, 0, {{"isOnline", "0"}, {"modeFR", "4"}}, none, none, none, none},
        {"expired shift with auto Z", true, true, 0, {{"isOnline", "1"}, {"modeFR", "3"}},
         none, "z;", "open_session;", none},
        {"expired shift with auto Z, newer model", true, true, 2, {{"isOnline", "1"}, {"modeFR", "3"}},
         none, "z;", none, session2},
        {"expired shift without auto Z", true, false, 0, {{"isOnline", "1"}, {"modeFR", "3"}},
         none, none, none, none},
        {"closed shift with auto Z opens one", true, true, 1, {{"isOnline", "1"}, {"modeFR", "4"}},
         none, none, "open_session;", none},
        {"open shift", false, true, 0, {{"isOnline", "1"}, {"modeFR", "2"}}, none, none, none, none},
        {"the other plug-in's open session", false, false, 0,
         {{"isOnline", "1"}, {"modeFR", "4"}, {"isSessionOpen", "1"}}, none, none, none, none},
        {"the other plug-in's closed session", false, false, 0,
         {{"isOnline", "1"}, {"modeFR", "2"}, {"isSessionOpen", "0"}}, "a;", none, none, none},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // One values object serves all rows; without this clean-up a file from an earlier row
        // would pass for output of the current one.
        for (const QString &name : QDir(workDir).entryList(QDir::Files))
            QFile::remove(workDir + "/" + name);
        configure(row.oldFR, row.autoZ, row.model);
        values.slotParseAnswer(status(row.status));
        EXPECT_EQ(row.kkmStatus, file("kkmStatus.txt"));
        EXPECT_EQ(row.zReport, file("autoZReport.txt"));
        EXPECT_EQ(row.session, file("autoSessionOpen.txt"));
        EXPECT_EQ(row.session2, file("autoSessionOpen2.txt"));
        EXPECT_EQ(QDir(workDir).entryList({"*.txt.*"}, QDir::Files), QStringList()) << "no half-written files left";
    }
}

TEST_F(RegisterValues, AnswersFolderExportsHoldTheRegistersAndTheStatus)
{
    values.slotParseAnswer(moneyRegister(193, 10));
    values.slotParseAnswer(moneyRegister(207, 5000000000LL));
    values.slotParseAnswer(status({{"isOnline", "1"}}));
    values.slotExportToFile();
    values.slotExportToFileStatus();
    // Despite the same file name this is one line of fields split by ';', not INI text. Register
    // 193 comes first and 207, the section 3 sale return, sixth; the last field is still -1, as no
    // answer here set it.
    EXPECT_EQ("10;0;0;0;0;5000000000;0;0;-1", file("Answers/kkmInfo.ini"));
    EXPECT_EQ(values.kkmStatus.toUtf8(), file("Answers/kkmStatus.txt"));
}
