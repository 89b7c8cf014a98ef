// The register, query, data-report, low-level, service, control and
// memory-card pages: captions, their cells, separators, what the result
// fields accept and the pages' part of the focus chain.
#include "formfixture.h"
#include "formtable.h"
#include "regnbenchresources.h"
#include "ui_regnmainwindow.h"

#include <QMainWindow>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Focus policy 0 is Qt::NoFocus; frame shape 4 and shadow 48 a sunken horizontal line.
const std::vector<Control> &servicePages()
{
    // Some controls are split between two tables: teQueryResult, for one, has its focus policy
    // here and its cell in the skeleton's table, and the empty cell here marks that. The spans
    // carry the page structure. On the service page the lines in rows 3 and 5 cross all four
    // columns and part rows 0 to 2, row 4, and rows 6 to 11. On the memory-card page
    // label_sdFileOpen covers rows 5 and 6, so the next caption is at row 7.
    static const std::vector<Control> table = {
        // Registers.
        {"label_77", "QLabel", "pageRegisters", {{"text", "Регистр:"}}, {"gridLayout_frameRegisters", 0, 0, 1, 1}},
        {"label_78", "QLabel", "pageRegisters", {{"text", "Тип чека:"}}, {"gridLayout_frameRegisters", 1, 0, 1, 1}},
        {"label_79", "QLabel", "pageRegisters", {{"text", "Тип оплаты:"}}, {"gridLayout_frameRegisters", 2, 0, 1, 1}},
        {"label_86", "QLabel", "pageRegisters", {{"text", "Тип операции:"}}, {"gridLayout_frameRegisters", 3, 0, 1, 1}},
        {"label_87", "QLabel", "pageRegisters", {{"text", "Номер типа скидки:"}}, {"gridLayout_frameRegisters", 4, 0, 1, 1}},
        {"label_88", "QLabel", "pageRegisters", {{"text", "Номер типа налога:"}}, {"gridLayout_frameRegisters", 5, 0, 1, 1}},
        {"label_89", "QLabel", "pageRegisters", {{"text", "Тип счетчика:"}}, {"gridLayout_frameRegisters", 6, 0, 1, 1}},
        {"label_115", "QLabel", "pageRegisters", {{"text", "Тип счетчика шагов:"}}, {"gridLayout_frameRegisters", 7, 0, 1, 1}},
        {"label_116", "QLabel", "pageRegisters", {{"text", "Тип источника питания:"}}, {"gridLayout_frameRegisters", 8, 0, 1, 1}},
        {"label_140", "QLabel", "pageRegisters", {{"text", "Размерность счетчика:"}}, {"gridLayout_frameRegisters", 9, 0, 1, 1}},
        {"label_141", "QLabel", "pageRegisters", {{"text", "Номер отдела:"}}, {"gridLayout_frameRegisters", 10, 0, 1, 1}},
        {"label_134", "QLabel", "pageRegisters", {{"text", "Значение счетчика:"}}, {"gridLayout_frameRegisters", 11, 0, 1, 1}},
        {"pbtnGetRegister", "QPushButton", "pageRegisters", {{"text", "Получить регистр"}}, {}},
        // Queries.
        {"teQueryResult", "QTextEdit", "pageQueries", {{"focusPolicy", "0"}}, {}},
        {"pbtnQueryGetStatus", "QPushButton", "pageQueries", {{"text", "Состояние"}}, {}},
        {"pbtnQueryGetSumm", "QPushButton", "pageQueries", {{"text", "Наличные"}}, {"gridLayout_frameQueries", 1, 1, 1, 1}},
        {"label_149", "QLabel", "pageQueries", {{"text", "Номер модуля :"}}, {"gridLayout_frameQueries", 2, 1, 1, 1}},
        {"pbtnGetUnitVersion", "QPushButton", "pageQueries", {{"text", "Версия ПО модуля"}}, {"gridLayout_frameQueries", 4, 1, 1, 1}},
        // Data reports.
        {"label_80", "QLabel", "pageDataReports", {{"text", "Данные для чтения:"}}, {"gridLayout_frameDataReports", 0, 0, 1, 1}},
        {"label_81", "QLabel", "pageDataReports", {{"text", "Модуль ККТ:"}}, {"gridLayout_frameDataReports", 1, 0, 1, 1}},
        {"teDataReportResult", "QTextEdit", "pageDataReports", {{"focusPolicy", "0"}, {"acceptRichText", "true"}}, {}},
        {"pbtnBeginReport", "QPushButton", "pageDataReports", {{"text", "Начать чтение"}}, {"gridLayout_frameDataReports", 3, 2, 1, 1}},
        {"pbtnGetRecord", "QPushButton", "pageDataReports", {{"text", "Прочесть"}}, {"gridLayout_frameDataReports", 4, 2, 1, 1}},
        {"pbtnGetAllRecords", "QPushButton", "pageDataReports", {{"text", "Прочесть все"}}, {"gridLayout_frameDataReports", 5, 2, 1, 1}},
        {"pbtnEndReport", "QPushButton", "pageDataReports", {{"text", "Закончить чтение"}}, {"gridLayout_frameDataReports", 6, 2, 1, 1}},
        // Low level: the two buttons side by side in a row across the grid.
        {"label_lowLevelCommand", "QLabel", "pageLowLevel", {{"text", "Команда:"}}, {"gridLayout_frameLowLevel", 0, 0, 1, 1}},
        {"cbLowLevelNeedResultFlag", "QCheckBox", "pageLowLevel", {{"text", "Ждать ответ"}}, {}},
        {"label_lowLevelAnswer", "QLabel", "pageLowLevel", {{"text", "Ответ:"}}, {"gridLayout_frameLowLevel", 1, 0, 1, 1}},
        {"label_lowLevelPort", "QLabel", "pageLowLevel", {{"text", "Номер порта:"}}, {"gridLayout_frameLowLevel", 2, 0, 1, 1}},
        {"label_lowLevelTimeoutACK", "QLabel", "pageLowLevel", {{"text", "Таймаут ACK:"}}, {"gridLayout_frameLowLevel", 3, 0, 1, 1}},
        {"label_lowLevelTimeoutENQ", "QLabel", "pageLowLevel", {{"text", "Таймаут ENQ:"}}, {"gridLayout_frameLowLevel", 4, 0, 1, 1}},
        {"pbtnRunCommand", "QPushButton", "pageLowLevel", {{"text", "Выполнить"}}, {"gridLayout_frameLowLevel", 5, 0, 1, 3}},
        {"pbtnWriteData", "QPushButton", "pageLowLevel", {{"text", "Передать данные в порт"}}, {"gridLayout_frameLowLevel", 5, 0, 1, 3}},
        // Service.
        {"label_serviceDate", "QLabel", "pageService", {{"text", "Дата:"}}, {"gridLayout_frameService", 0, 0, 1, 1}},
        {"pbtnGetStatus", "QPushButton", "pageService", {{"text", "Обновить состояние"}}, {}},
        {"label_serviceTime", "QLabel", "pageService", {{"text", "Время:"}}, {"gridLayout_frameService", 1, 0, 1, 1}},
        {"pbtnSetDate", "QPushButton", "pageService", {{"text", "Установить дату и время"}}, {"gridLayout_frameService", 1, 2, 1, 2}},
        {"pbtnGetSystemDateTime", "QPushButton", "pageService", {{"text", "Дата/время из ПК"}}, {"gridLayout_frameService", 2, 0, 1, 2}},
        {"line_2", "QFrame", "pageService", {{"frameShape", "4"}, {"frameShadow", "48"}}, {"gridLayout_frameService", 3, 0, 1, 4}},
        {"label_servicePoint", "QLabel", "pageService", {{"text", "Точка:"}}, {"gridLayout_frameService", 4, 0, 1, 1}},
        {"pbtnSetPointPosition", "QPushButton", "pageService", {{"text", "Установить точку"}}, {"gridLayout_frameService", 4, 2, 1, 2}},
        {"line", "QFrame", "pageService", {{"frameShape", "4"}, {"frameShadow", "48"}}, {"gridLayout_frameService", 5, 0, 1, 4}},
        {"label_serviceConnector", "QLabel", "pageService", {{"text", "Тип разъема:"}}, {"gridLayout_frameService", 6, 0, 1, 1}},
        {"label_servicePrintPurpose", "QLabel", "pageService", {{"text", "Печатать на:"}}, {"gridLayout_frameService", 7, 0, 1, 1}},
        {"pbtnDemoPrint", "QPushButton", "pageService", {{"text", "Тестовая печать"}}, {"gridLayout_frameService", 8, 0, 1, 2}},
        {"pbtnTechZero", "QPushButton", "pageService", {{"text", "Технологическое обнуление"}}, {"gridLayout_frameService", 8, 2, 1, 2}},
        {"pbtnTestConnector", "QPushButton", "pageService", {{"text", "Проверка разъема"}}, {"gridLayout_frameService", 9, 0, 1, 2}},
        {"pbtnInitTables", "QPushButton", "pageService", {{"text", "Инициализация"}}, {"gridLayout_frameService", 9, 2, 1, 2}},
        {"pbtnTestDevice", "QPushButton", "pageService", {{"text", "Тестовый прогон"}}, {"gridLayout_frameService", 10, 0, 1, 2}},
        {"pbtnResetSummary", "QPushButton", "pageService", {{"text", "Общее гашение"}}, {"gridLayout_frameService", 10, 2, 1, 2}},
        {"pbtnPrintInfo", "QPushButton", "pageService", {{"text", "Печать информации о ККТ"}}, {"gridLayout_frameService", 11, 0, 1, 2}},
        // Control.
        {"label_frequency", "QLabel", "pagePeripherials", {{"text", "Частота:"}}, {"gridLayout_framePeripherials", 0, 0, 1, 1}},
        {"pbtnBeep", "QPushButton", "pagePeripherials", {{"text", "Гудок"}}, {"gridLayout_framePeripherials", 0, 2, 1, 1}},
        {"label_duration", "QLabel", "pagePeripherials", {{"text", "Длительность:"}}, {"gridLayout_framePeripherials", 1, 0, 1, 1}},
        {"pbtnSound", "QPushButton", "pagePeripherials", {{"text", "Звук"}}, {"gridLayout_framePeripherials", 1, 2, 1, 1}},
        {"label_drawerOnTimeout", "QLabel", "pagePeripherials", {{"text", "Время включения:"}}, {"gridLayout_framePeripherials", 2, 0, 1, 1}},
        {"pbtnOpedDrawer", "QPushButton", "pagePeripherials", {{"text", "Открыть ДЯ"}}, {"gridLayout_framePeripherials", 2, 2, 1, 1}},
        {"label_drawerOffTimeout", "QLabel", "pagePeripherials", {{"text", "Время выключения:"}}, {"gridLayout_framePeripherials", 3, 0, 1, 1}},
        {"pbtnAdvancedOpenDrawer", "QPushButton", "pagePeripherials", {{"text", "Импульсное открытие ДЯ"}}, {"gridLayout_framePeripherials", 3, 2, 1, 1}},
        {"label_drawerOnQuantity", "QLabel", "pagePeripherials", {{"text", "Итераций:"}}, {"gridLayout_framePeripherials", 4, 0, 1, 1}},
        {"pbtnFullCut", "QPushButton", "pagePeripherials", {{"text", "Полная отрезка"}}, {"gridLayout_framePeripherials", 4, 2, 1, 1}},
        {"pbtnPartialCut", "QPushButton", "pagePeripherials", {{"text", "Неполная отрезка"}}, {"gridLayout_framePeripherials", 6, 2, 1, 1}},
        {"pbtnPowerOff", "QPushButton", "pagePeripherials", {{"text", "Выключить"}}, {"gridLayout_framePeripherials", 7, 2, 1, 1}},
        // Memory card: one caption over the open mode (upper) and the open type (lower).
        {"label_sdDirectory", "QLabel", "pageSD", {{"text", "Путь:"}}, {"gridLayout_frameSD", 0, 0, 1, 1}},
        {"label_sdFileName", "QLabel", "pageSD", {{"text", "Файл:"}}, {"gridLayout_frameSD", 1, 0, 1, 1}},
        {"label_sdFileSize", "QLabel", "pageSD", {{"text", "Размер файла:"}}, {"gridLayout_frameSD", 2, 0, 1, 1}},
        {"label_sdFileOffset", "QLabel", "pageSD", {{"text", "Смещение в файле:"}}, {"gridLayout_frameSD", 3, 0, 1, 1}},
        {"label_sdFileReadSize", "QLabel", "pageSD", {{"text", "Байт для чтения:"}}, {"gridLayout_frameSD", 4, 0, 1, 1}},
        {"label_sdFileOpen", "QLabel", "pageSD", {{"text", "Открыть файл:"}}, {"gridLayout_frameSD", 5, 0, 2, 1}},
        {"label_sdFileData", "QLabel", "pageSD", {{"text", "Данные:"}}, {"gridLayout_frameSD", 7, 0, 1, 1}},
        {"pbtnOpenDirectory", "QPushButton", "pageSD", {{"text", "Открыть каталог"}}, {"gridLayout_frameSD", 8, 0, 1, 1}},
        {"pbtnReadDirectory", "QPushButton", "pageSD", {{"text", "Читать каталог"}}, {"gridLayout_frameSD", 8, 1, 1, 1}},
        {"pbtnCloseDirectory", "QPushButton", "pageSD", {{"text", "Закрыть каталог"}}, {"gridLayout_frameSD", 8, 2, 1, 1}},
        {"pbtnOpenFile", "QPushButton", "pageSD", {{"text", "Открыть файл"}}, {"gridLayout_frameSD", 9, 0, 1, 1}},
        {"pbtnCloseFile", "QPushButton", "pageSD", {{"text", "Закрыть файл"}}, {"gridLayout_frameSD", 9, 1, 1, 1}},
        {"pbtnWriteFile", "QPushButton", "pageSD", {{"text", "Записать в файл"}}, {"gridLayout_frameSD", 9, 2, 1, 1}},
        {"pbtnRemoveFile", "QPushButton", "pageSD", {{"text", "Удалить файл"}}, {"gridLayout_frameSD", 10, 1, 1, 1}},
        {"pbtnReadFile", "QPushButton", "pageSD", {{"text", "Читать из файла"}}, {"gridLayout_frameSD", 10, 2, 1, 1}},
    };
    // Row numbers follow the grid and not the count of entries: on the control page the buttons go
    // from row 4 to row 6. Close such a gap only if the form closes it.
    return table;
}

// Gives the tests a suite name of their own; window and ui come from the base fixture, made anew
// for each test, so a change one test makes to a widget cannot reach another.
class ServicePagesForm : public FormFixture
{
};

TEST_F(ServicePagesForm, CaptionsCellsAndSeparators)
{
    // pbtnRunCommand and pbtnWriteData pass with the same cell, row 5 across three columns,
    // because the cell is that of the row layout holding them. Their order is checked in the next
    // test.
    expectControls(window, servicePages());
}

TEST_F(ServicePagesForm, TheDataReportIsShownInAFixedFontAndGrowsBothWays)
{
    // QFont::family returns the family asked for, not the one the system found for it, so this
    // holds on a machine without such a font as well.
    EXPECT_EQ(ui.teDataReportResult->font().family(), "Monospace");
    EXPECT_EQ(ui.teDataReportResult->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(ui.teDataReportResult->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    // Qt gives a combo box a Preferred and a push button a Minimum horizontal policy by default,
    // so for these three controls Expanding has to come from the form.
    EXPECT_EQ(ui.cmbDataReportType->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(ui.cmbECRUnitType->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(ui.pbtnGetSystemDateTime->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    // The register's button sits at the right end of its row.
    auto *row = qobject_cast<QBoxLayout *>(ui.gridLayout_frameRegisters->itemAtPosition(12, 0)->layout());
    // layout() is null when the item in the cell is a plain widget, and qobject_cast passes null
    // through, so this one check covers both a button put straight into the grid and a layout that
    // is not a box.
    ASSERT_NE(row, nullptr);
    // Two items, the spacer and the button. The count has to hold before either is dereferenced.
    ASSERT_EQ(row->count(), 2);
    // spacerItem() is non-null only for a spacer. Standing first, it takes up the free width and
    // pushes the button to the right end; with the two swapped the button would move left.
    EXPECT_NE(row->itemAt(0)->spacerItem(), nullptr);
    EXPECT_EQ(row->itemAt(1)->widget(), ui.pbtnGetRegister);
    auto *buttons = qobject_cast<QBoxLayout *>(ui.gridLayout_frameLowLevel->itemAtPosition(5, 0)->layout());
    // The same pattern as for the register's row, but here both items are buttons, so there is no
    // spacer and the order alone is in question.
    ASSERT_NE(buttons, nullptr);
    ASSERT_EQ(buttons->count(), 2);
    EXPECT_EQ(buttons->itemAt(0)->widget(), ui.pbtnRunCommand);
    EXPECT_EQ(buttons->itemAt(1)->widget(), ui.pbtnWriteData);
}

TEST_F(ServicePagesForm, NoControlOfThePagesHasATooltip)
{
    // findChildren goes through all levels, so it also visits widgets that Qt creates inside
    // others, such as the editor of a spin box. The page widgets themselves are not among their
    // own children and are not checked. The failure message carries the object name, since the
    // loop runs over many widgets; for an unnamed one it is empty.
    for (QWidget *page : {ui.pageRegisters, ui.pageQueries, ui.pageDataReports, ui.pageLowLevel, ui.pageService,
                          ui.pagePeripherials, ui.pageSD})
        for (const QWidget *widget : page->findChildren<QWidget *>())
            EXPECT_TRUE(widget->toolTip().isEmpty()) << widget->objectName().toStdString();
}

TEST_F(ServicePagesForm, TheFocusChainRunsThroughThePagesInOrder)
{
    // Within a page the order often goes down a column before moving right. On the service page
    // pbtnDemoPrint, pbtnTestConnector, pbtnTestDevice and pbtnPrintInfo run down column 0 from
    // row 8 to 11, and only then come pbtnTechZero, pbtnInitTables and pbtnResetSummary in column
    // 2. On the memory-card page pbtnOpenDirectory at 8, 0 is followed by pbtnOpenFile at 9, 0 and
    // then by pbtnReadDirectory at 8, 1. A new control belongs at its place in the chain, which
    // need not be its place in the grid.
    const QStringList declared = {
        "cmbRegisterNumber", "cmbRegisterChequeType", "cmbRegisterPaymentType", "cmbOperationType",
        "spinDiscountTypeNumber", "spinTaxTypeNumber", "cmbCounterType", "cmbStepCounterType", "cmbPowerSupplyType",
        "cmbCounterDimension", "spinRegisterDepartment", "spinRegisterCounter", "pbtnGetRegister", "teRegisterData",
        "teQueryResult", "pbtnQueryGetStatus", "pbtnQueryGetSumm", "spinUnitType", "pbtnGetUnitVersion",
        "cmbDataReportType", "cmbECRUnitType", "teDataReportResult", "pbtnBeginReport", "pbtnGetRecord",
        "pbtnGetAllRecords", "pbtnEndReport",
        "leCommandBuffer", "cbLowLevelNeedResultFlag", "leAnswerBuffer", "spinPortNumber", "spinTimeoutACK",
        "spinTimeoutENQ", "pbtnRunCommand", "pbtnWriteData",
        "dateEdit", "timeEdit", "pbtnGetSystemDateTime", "pbtnGetStatus", "pbtnSetDate", "spinPointPosition",
        "pbtnSetPointPosition", "cmbConnectorType", "cmbDemoPrintPurpose", "pbtnDemoPrint", "pbtnTestConnector",
        "pbtnTestDevice", "pbtnPrintInfo", "pbtnTechZero", "pbtnInitTables", "pbtnResetSummary",
        "spinFrequency", "spinDuration", "spinDrawerOnTimeout", "spinDrawerOffTimeout", "spinDrawerOnQuantity",
        "pbtnBeep", "pbtnSound", "pbtnOpedDrawer", "pbtnAdvancedOpenDrawer", "pbtnFullCut", "pbtnPartialCut",
        "pbtnPowerOff",
        "leSDDirectory", "leSDFileName", "spinSDFileSize", "spinSDFileOffset", "spinSDFileReadSize",
        "cmbSDFileOpenMode", "cmbSDFileOpenType", "leSDFileData", "pbtnOpenDirectory", "pbtnOpenFile",
        "pbtnReadDirectory", "pbtnCloseFile", "pbtnRemoveFile", "pbtnCloseDirectory", "pbtnWriteFile", "pbtnReadFile"};
    QStringList walked;
    // The start has to be the first declared name. The chain is a ring, so starting at
    // cmbRegisterChequeType would collect the same names with cmbRegisterNumber at the end, and
    // the comparison would fail although the order is right.
    QWidget *start = ui.cmbRegisterNumber;
    QWidget *widget = start;
    // The body runs before the test because the loop starts and ends at the same widget; a plain
    // while would stop at once and collect nothing.
    do {
        // The ring holds the window's other widgets too, labels and the inner editors of spin
        // boxes among them, so names that are not declared are passed over. It also holds widgets
        // that refuse focus, which is why teQueryResult can be declared in spite of its focus
        // policy 0. The second condition keeps a name from being entered twice if two widgets
        // share it.
        if (declared.contains(widget->objectName()) && !walked.contains(widget->objectName()))
            walked << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget && widget != start);
    // Joining gives one readable line on each side of a failure message. A declared control
    // missing from the chain fails here as well, because its name is absent from the walked list;
    // an undeclared control between two declared ones goes unnoticed.
    EXPECT_EQ(walked.join(' ').toStdString(), declared.join(' ').toStdString());
}

}  // namespace
