// The register, query and data-report pages' buttons on the real driver
// library and the emulated register: the cash register, the three queries,
// a journal report of three records read to its end and past it.
#include "realdriverwindow.h"
#include "windowlock.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTextEdit>

#include <string>
#include <vector>

namespace {

namespace Cmd = regnemu::Cmd;
using RM = regnemu::RegisterModel;

class RealDriverQueries : public RealDriverWindow
{
protected:
    QString shown(const char *field) const { return child<QTextEdit>(field)->toPlainText(); }
    void setShown(const char *field, const QString &text) { child<QTextEdit>(field)->setPlainText(text); }
    void journal(const std::vector<std::string> &lines)
    {
        std::vector<regnemu::Bytes> answers;
        for (const std::string &line : lines)
            answers.emplace_back(line.begin(), line.end());
        model.setStream(RM::JournalLines, answers);
    }
};

// The register that holds the drawer's cash.
const int DrawerCashRegister = 10;

TEST_F(RealDriverQueries, TheCashRegisterShowsTheDrawerAfterACashIncome)
{
    model.setCashSumm(0);
    pressButton(window.get(), "pbtnCashIncome");
    ASSERT_EQ(errorText(), "");
    QComboSelect(child<QComboBox>("cmbRegisterNumber"), DrawerCashRegister);
    setShown("teRegisterData", "earlier");
    pressButton(window.get(), "pbtnGetRegister");
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(shown("teRegisterData"), "Сумма: 100.00");
    const auto reads = commandsOf(Cmd::ReadRegister);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.back().at(1), DrawerCashRegister);

    model.failNext(Cmd::ReadRegister, RM::BadRegister);
    pressButton(window.get(), "pbtnGetRegister");
    EXPECT_EQ(errorText(), "[-3901] Неверный номер регистра");
    EXPECT_EQ(shown("teRegisterData"), "");
}

TEST_F(RealDriverQueries, EachQueryReplacesTheSharedResult)
{
    // Unit 3 runs version 2.5 build 123.
    model.setStream(Cmd::UnitVersion, {{0x02, 0x05, 0x00, 0x01, 0x23}});
    model.setCashSumm(10000);
    model.edit([](RM::State &s) { s.clock = {26, 12, 19, 9, 30, 5}; });
    child<QSpinBox>("spinUnitType")->setValue(3);
    setShown("teQueryResult", "earlier");

    pressButton(window.get(), "pbtnQueryGetStatus");
    EXPECT_EQ(errorText(), "");
    const QString report = shown("teQueryResult");
    EXPECT_TRUE(report.startsWith("Кассир: ")) << report.toStdString();
    EXPECT_TRUE(report.endsWith("\n"));
    EXPECT_EQ(report.count('\n'), 22) << report.toStdString();
    // What the register reported: its clock, its firmware and the point position.
    EXPECT_TRUE(report.contains("\nВремя: 09:30:05\nДата: 19.12.2026\n")) << report.toStdString();
    EXPECT_TRUE(report.contains("\nВерсия ПО ККТ: 3.1.346\n")) << report.toStdString();
    EXPECT_TRUE(report.contains("\nПоложение десятичной точки: 2\n")) << report.toStdString();

    pressButton(window.get(), "pbtnQueryGetSumm");
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(shown("teQueryResult"), "Сумма: 100.00");

    pressButton(window.get(), "pbtnGetUnitVersion");
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(shown("teQueryResult"), "Версия ПО модуля: 2.5.123\n");
    const auto versions = commandsOf(Cmd::UnitVersion);
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions.front(), (regnemu::Bytes{Cmd::UnitVersion, 3}));
}

TEST_F(RealDriverQueries, ARefusedSummEmptiesTheResultARefusedVersionKeepsIt)
{
    setShown("teQueryResult", "earlier");
    // Without a version to give the register does not know the command.
    pressButton(window.get(), "pbtnGetUnitVersion");
    EXPECT_EQ(errorText(), "[-12] Не поддерживается в данной версии оборудования");
    EXPECT_EQ(shown("teQueryResult"), "earlier");

    model.failNext(Cmd::CashSumm, RM::UnknownCommand);
    pressButton(window.get(), "pbtnQueryGetSumm");
    EXPECT_NE(errorText(), "");
    EXPECT_EQ(shown("teQueryResult"), "");
}

const int JournalReport = 41;

// The records come as plain text: markup in a record stays as it came.
TEST_F(RealDriverQueries, AllRecordsOfAJournalReportThenNoneLeft)
{
    journal({"<b>SALE 1</b>", "A & B &amp; C", "TOTAL 100.00"});
    QComboSelect(child<QComboBox>("cmbDataReportType"), JournalReport);
    setShown("teDataReportResult", "earlier");
    EXPECT_EQ(pressLocked(window.get(), "pbtnBeginReport"), "Подождите...");
    EXPECT_EQ(errorText(), "");
    // Three lines, and the register's "no more" after them.
    EXPECT_EQ(commandsOf(Cmd::JournalLine).size(), 4u);

    pressButton(window.get(), "pbtnGetAllRecords");
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(shown("teDataReportResult"), "<b>SALE 1</b>\nA & B &amp; C\nTOTAL 100.00\n");
    EXPECT_TRUE(window->isEnabled());

    pressButton(window.get(), "pbtnGetAllRecords");
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(shown("teDataReportResult"), "");
    EXPECT_EQ(pressLocked(window.get(), "pbtnEndReport"), "Подождите...");
    EXPECT_EQ(errorText(), "");
}

TEST_F(RealDriverQueries, OneRecordAfterTheLastKeepsItAndShowsTheDriversEnd)
{
    journal({"FIRST", "<i>LAST</i>"});
    QComboSelect(child<QComboBox>("cmbDataReportType"), JournalReport);
    pressButton(window.get(), "pbtnBeginReport");
    ASSERT_EQ(errorText(), "");
    for (const char *record : {"FIRST", "<i>LAST</i>"}) {
        EXPECT_EQ(pressLocked(window.get(), "pbtnGetRecord"), "Подождите...");
        EXPECT_EQ(errorText(), "");
        EXPECT_EQ(shown("teDataReportResult"), record);
    }
    pressButton(window.get(), "pbtnGetRecord");
    EXPECT_EQ(errorText(), "[-17] Нет больше элементов отчёта");
    EXPECT_EQ(shown("teDataReportResult"), "<i>LAST</i>");
    EXPECT_TRUE(window->isEnabled());
}

// A report longer than the window reads at one press: the journal records
// of one document, opened on the driver itself as no list item names them.
TEST_F(RealDriverQueries, AllRecordsStopAtTheirBoundOnAVeryLongReport)
{
    enum { DocumentRecords = 52, Bound = 100000, RecordsPerAnswer = 50 };
    // Each record an empty value of tag 1: tag and length, little-endian.
    const regnemu::Bytes answer = [] {
        regnemu::Bytes bytes;
        for (int i = 0; i < RecordsPerAnswer; ++i)
            bytes.insert(bytes.end(), {0x01, 0x00, 0x00, 0x00});
        return bytes;
    }();
    model.setStream(RM::DocumentRecords, std::vector<regnemu::Bytes>(Bound / RecordsPerAnswer + 1, answer));
    Nox::Regn::IRegn *regn = window->device()->nox();
    ASSERT_EQ(regn->put_ReportType(DocumentRecords), 0);
    ASSERT_EQ(regn->BeginReport(), 0);

    pressButton(window.get(), "pbtnGetAllRecords");
    EXPECT_EQ(errorText(), "Отчёт прерван: больше 100000 записей");
    const QString text = shown("teDataReportResult");
    EXPECT_EQ(text.count('\n'), int(Bound));
    EXPECT_TRUE(text.startsWith("01 00 00 00\n")) << text.left(40).toStdString();
    EXPECT_TRUE(window->isEnabled());
}

}  // namespace
