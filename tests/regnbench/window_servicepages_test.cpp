// The register, query, data-report, low-level, service, control and
// memory-card pages as the window starts them: start values, the lists'
// first items, the clock fields and the result fields that Tab passes by.
#include "windowtest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

class ServicePages : public RegnWindowTest
{
protected:
    void prepare() override { started = QDateTime::currentDateTime(); }

    QDateTime started;
};

TEST_F(ServicePages, StartValuesAndEmptyResults)
{
    struct Row
    {
        const char *name;
        int value;
    };
    const Row rows[] = {
        {"spinDiscountTypeNumber", 1}, {"spinTaxTypeNumber", 1}, {"spinRegisterDepartment", 1},
        {"spinRegisterCounter", 0}, {"spinUnitType", 0}, {"spinPortNumber", 1}, {"spinTimeoutACK", 500},
        {"spinTimeoutENQ", 5000}, {"spinPointPosition", 2}, {"spinFrequency", 1000}, {"spinDuration", 100},
        {"spinDrawerOnTimeout", 100}, {"spinDrawerOffTimeout", 100}, {"spinDrawerOnQuantity", 10},
        {"spinSDFileSize", 0}, {"spinSDFileOffset", 0}, {"spinSDFileReadSize", 0},
    };
    for (const Row &row : rows)
        EXPECT_EQ(child<QSpinBox>(row.name)->value(), row.value) << row.name;
    EXPECT_TRUE(child<QCheckBox>("cbLowLevelNeedResultFlag")->isChecked());
    for (const char *text : {"teRegisterData", "teQueryResult", "teDataReportResult"}) {
        EXPECT_TRUE(child<QTextEdit>(text)->toPlainText().isEmpty()) << text;
        EXPECT_TRUE(child<QTextEdit>(text)->isReadOnly()) << text;
    }
    for (const char *line : {"leCommandBuffer", "leAnswerBuffer", "leSDDirectory", "leSDFileName", "leSDFileData"})
        EXPECT_TRUE(child<QLineEdit>(line)->text().isEmpty()) << line;
    EXPECT_TRUE(child<QLineEdit>("leAnswerBuffer")->isReadOnly());
    for (const char *output : {"leAnswerBuffer", "teQueryResult", "teDataReportResult"})
        EXPECT_EQ(child<QWidget>(output)->focusPolicy(), Qt::NoFocus) << output;
}

// Each list starts on its first item, shown as key and label with the key as data.
TEST_F(ServicePages, ListsStartOnTheirFirstItem)
{
    struct Row
    {
        const char *name;
        QString first;
    };
    const Row rows[] = {
        {"cmbRegisterNumber", "1 - Сумма регистраций"},
        {"cmbDataReportType", "19 - ПО ККТ"},
        {"cmbECRUnitType", "1 - Процессор с внутренним ПО ККТ"},
        {"cmbConnectorType", "0 - USB"},
        {"cmbSDFileOpenMode", "0 - На чтение"},
        {"cmbSDFileOpenType", "0 - Открыть существующий"},
    };
    for (const Row &row : rows) {
        auto *list = child<QComboBox>(row.name);
        EXPECT_EQ(list->currentIndex(), 0) << row.name;
        EXPECT_EQ(list->currentText(), row.first) << row.name;
        EXPECT_EQ(list->currentData().toString(), row.first.section(' ', 0, 0)) << row.name;
    }
    // The upper list under "Открыть файл:" holds the open modes, the lower one the open types.
    EXPECT_EQ(child<QComboBox>("cmbSDFileOpenMode")->count(), 3);
    EXPECT_EQ(child<QComboBox>("cmbSDFileOpenType")->count(), 2);
    for (const char *list : {"cmbRegisterChequeType", "cmbRegisterPaymentType", "cmbOperationType", "cmbCounterType",
                             "cmbStepCounterType", "cmbPowerSupplyType", "cmbCounterDimension",
                             "cmbDemoPrintPurpose"})
        EXPECT_EQ(child<QComboBox>(list)->currentIndex(), 0) << list;
}

TEST_F(ServicePages, TheClockFieldsShowTheComputersTimeOfTheStart)
{
    const QDateTime now = QDateTime::currentDateTime();
    auto *date = child<QDateEdit>("dateEdit");
    auto *time = child<QTimeEdit>("timeEdit");
    EXPECT_EQ(date->displayFormat(), "dd.MM.yyyy");
    EXPECT_EQ(time->displayFormat(), "HH:mm:ss");
    const QDateTime shown(date->date(), time->time());
    // Whole seconds: the fields may drop the milliseconds.
    EXPECT_GE(shown.toSecsSinceEpoch(), started.toSecsSinceEpoch());
    EXPECT_LE(shown.toSecsSinceEpoch(), now.toSecsSinceEpoch());
}

// The answer and the two shared result fields are passed by the Tab key:
// forward from the control before them, backward from the one after them.
TEST_F(ServicePages, TabPassesTheResultFieldsBy)
{
    struct Row
    {
        const char *section;
        const char *from;
        Qt::Key key;
        const char *skipped;
        const char *to;  // null: wherever the chain goes on, but not the skipped field
    };
    const Row rows[] = {
        {"pbtnSectionLowLevel", "cbLowLevelNeedResultFlag", Qt::Key_Tab, "leAnswerBuffer", "spinPortNumber"},
        {"pbtnSectionLowLevel", "spinPortNumber", Qt::Key_Backtab, "leAnswerBuffer", "cbLowLevelNeedResultFlag"},
        {"pbtnSectionQueries", "pbtnQueryGetStatus", Qt::Key_Backtab, "teQueryResult", nullptr},
        {"pbtnSectionDataReports", "cmbECRUnitType", Qt::Key_Tab, "teDataReportResult", "pbtnBeginReport"},
    };
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.from);
        click(row.section);
        QWidget *from = child<QWidget>(row.from);
        from->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(from->hasFocus());
        QTest::keyClick(from, row.key);
        const QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_NE(focused, from);
        EXPECT_NE(focused, child<QWidget>(row.skipped));
        if (row.to) {
            EXPECT_EQ(focused->objectName(), row.to);
        }
    }
}

}  // namespace
