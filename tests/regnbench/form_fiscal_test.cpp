// The form's fiscal memory and protected journal page, fiscal storage page
// and programming page: captions, buttons and their cells, the date fields,
// the separator lines and the pages' part of the focus chain.
#include "formfixture.h"
#include "formtable.h"
#include "regnbenchresources.h"
#include "ui_regnmainwindow.h"

#include <QStringList>

namespace {

// Property name used as the key in the rows below. Qt looks properties up by their exact,
// case-sensitive name, so the value must stay "text". Going through the constant means a slip in a
// row stops the build instead of asking for a property that does not exist.
const char *const Text = "text";

// Labels, buttons and check boxes with their captions, one group per tab.
const std::vector<Control> &fiscalControls()
{
    // A row holds the object name, class, page, expected properties as text, and grid cell. A cell
    // is the grid's name, row and column, then the rows and columns spanned: teEKLZStatus at 1, 0,
    // 8, 1 covers rows 1 to 8 of column 0, beside the buttons in column 1. Rows that stop after
    // the column rely on the cell type's defaults for the spans. Enum values are written as
    // numbers: frameShape 4 is QFrame::HLine, frameShadow 48 is QFrame::Sunken and echoMode 0 is
    // QLineEdit::Normal.
    static const std::vector<Control> table = {
        // "ФП"
        {"label_40", "QLabel", "tabFiscal", {{Text, "Заводской номер:"}}, {"gridLayout_tabFiscal", 0, 0}},
        {"label_41", "QLabel", "tabFiscal", {{Text, "РНМ:"}}, {"gridLayout_tabFiscal", 1, 0}},
        {"label_42", "QLabel", "tabFiscal", {{Text, "ИНН / РНН:"}}, {"gridLayout_tabFiscal", 2, 0}},
        {"label_43", "QLabel", "tabFiscal", {{Text, "Новый пароль НИ:"}}, {"gridLayout_tabFiscal", 3, 0}},
        {"leTaxPassword", "QLineEdit", "tabFiscal", {{"echoMode", "0"}}, {"gridLayout_tabFiscal", 3, 1}},
        {"pbtnFiscalization", "QPushButton", "tabFiscal", {{Text, "Фискализация"}}, {"gridLayout_tabFiscal", 4, 0, 1, 2}},
        {"pbtnSetSerialNumber", "QPushButton", "tabFiscal", {{Text, "Ввод заводского номера"}}, {"gridLayout_tabFiscal", 5, 0, 1, 2}},
        // "ЭКЛЗ"
        {"label_44", "QLabel", "tabEKLZ", {{Text, "Состояние ЭКЛЗ:"}}, {"gridLayout_tabEKLZ", 0, 0}},
        {"teEKLZStatus", "QTextEdit", "tabEKLZ", {{"readOnly", "true"}, {"plainText", ""}}, {"gridLayout_tabEKLZ", 1, 0, 8, 1}},
        {"pbtnEKLZActivation", "QPushButton", "tabEKLZ", {{Text, "Активация ЭКЛЗ"}}, {"gridLayout_tabEKLZ", 1, 1}},
        {"pbtnEKLZClose", "QPushButton", "tabEKLZ", {{Text, "Закрытие архива ЭКЛЗ"}}, {"gridLayout_tabEKLZ", 2, 1}},
        {"pbtnEKLZStatus", "QPushButton", "tabEKLZ", {{Text, "Запрос состояния ЭКЛЗ"}}, {"gridLayout_tabEKLZ", 3, 1}},
        {"label_45", "QLabel", "tabEKLZ", {{Text, "Номер КПК:"}}, {"gridLayout_tabEKLZ", 5, 1}},
        {"pbtnEKLZGetKPK", "QPushButton", "tabEKLZ", {{Text, "Получить значение КПК"}}, {"gridLayout_tabEKLZ", 7, 1}},
        // "Отчеты"
        {"label_46", "QLabel", "tabFiscalReports", {{Text, "Дата с:"}}, {"gridLayout_tabFiscalReports", 0, 0}},
        {"label_47", "QLabel", "tabFiscalReports", {{Text, "Дата по:"}}, {"gridLayout_tabFiscalReports", 1, 0}},
        {"label_48", "QLabel", "tabFiscalReports", {{Text, "Смена с:"}}, {"gridLayout_tabFiscalReports", 2, 0}},
        {"label_49", "QLabel", "tabFiscalReports", {{Text, "Смена по:"}}, {"gridLayout_tabFiscalReports", 3, 0}},
        {"label_50", "QLabel", "tabFiscalReports", {{Text, "Номер документа:"}}, {"gridLayout_tabFiscalReports", 4, 0}},
        {"label_51", "QLabel", "tabFiscalReports", {{Text, "Тип отчета:"}}, {"gridLayout_tabFiscalReports", 5, 0}},
        {"dateFrom", "QDateEdit", "tabFiscalReports", {{"displayFormat", "dd.MM.yyyy"}, {"calendarPopup", "false"}, {"readOnly", "false"}, {"date", "2000-01-01"}}, {"gridLayout_tabFiscalReports", 0, 1}},
        {"dateTo", "QDateEdit", "tabFiscalReports", {{"displayFormat", "dd.MM.yyyy"}, {"calendarPopup", "false"}, {"readOnly", "false"}}, {"gridLayout_tabFiscalReports", 1, 1}},
        {"pbtnFPReport", "QPushButton", "tabFiscalReports", {{Text, "Снять отчет"}}, {"gridLayout_tabFiscalReports", 0, 2}},
        {"pbtnGetRange", "QPushButton", "tabFiscalReports", {{Text, "Запрос диапазонов"}}, {"gridLayout_tabFiscalReports", 1, 2}},
        // "ФН"
        {"label_153", "QLabel", "pageFN", {{Text, "Номер реквизита:"}}, {"gridLayout_fiscalProperty", 0, 0}},
        {"label_154", "QLabel", "pageFN", {{Text, "Тип значения реквизита:"}}, {"gridLayout_fiscalProperty", 1, 0}},
        {"label_155", "QLabel", "pageFN", {{Text, "Значение реквизита:"}}, {"gridLayout_fiscalProperty", 2, 0}},
        {"cbFiscalPropertyPrint", "QCheckBox", "pageFN", {{Text, "Печатать реквизит"}, {"checked", "false"}}, {"gridLayout_fiscalProperty", 3, 0}},
        {"cbFiscalPropertyUser", "QCheckBox", "pageFN", {{Text, "Пользовательский реквизит"}, {"checked", "false"}}, {"gridLayout_fiscalProperty", 4, 0}},
        {"pbtnReadFiscalProperty", "QPushButton", "pageFN", {{Text, "Получить реквизит"}}, {"gridLayout_frameFN", 0, 1}},
        {"pbtnWriteFiscalProperty", "QPushButton", "pageFN", {{Text, "Ввести реквизит"}}, {"gridLayout_frameFN", 0, 1}},
        {"line_5", "QFrame", "pageFN", {{"frameShape", "4"}, {"frameShadow", "48"}}, {"gridLayout_frameFN", 1, 0, 1, 2}},
        {"label_152", "QLabel", "pageFN", {{Text, "Команда:"}}, {"gridLayout_fnCommand", 0, 0}},
        {"label_156", "QLabel", "pageFN", {{Text, "Ответ:"}}, {"gridLayout_fnCommand", 1, 0}},
        {"pbtnRunFNCommand", "QPushButton", "pageFN", {{Text, "Выполнить"}}, {"gridLayout_frameFN", 2, 1}},
        {"line_6", "QFrame", "pageFN", {{"frameShape", "4"}, {"frameShadow", "48"}}, {"gridLayout_frameFN", 3, 0, 1, 2}},
        {"label_131", "QLabel", "pageFN", {{Text, "Номер документа:"}}, {"gridLayout_fnReports", 0, 0}},
        {"label_150", "QLabel", "pageFN", {{Text, "Тип отчета:"}}, {"gridLayout_fnReports", 1, 0}},
        {"pbtnPrintFNReport", "QPushButton", "pageFN", {{Text, "Печать отчета"}}, {"gridLayout_frameFN", 4, 1, 2, 1}},
        {"pbtnFNActivation", "QPushButton", "pageFN", {{Text, "Активация ФН"}}, {"gridLayout_frameFN", 4, 1, 2, 1}},
        {"pbtnFNClose", "QPushButton", "pageFN", {{Text, "Закрытие архива ФН"}}, {"gridLayout_frameFN", 4, 1, 2, 1}},
        // "Таблицы"
        {"label_53", "QLabel", "tabTables", {{Text, "Тип строки:"}}, {"gridLayout_tabTables", 0, 0}},
        {"label_55", "QLabel", "tabTables", {{Text, "Строка:"}}, {"gridLayout_tabTables", 1, 0}},
        {"pbtnGetCaption", "QPushButton", "tabTables", {{Text, "Получить строку"}}, {"gridLayout_tabTables", 2, 0}},
        {"pbtnSetCaption", "QPushButton", "tabTables", {{Text, "Установить строку"}}, {"gridLayout_tabTables", 2, 1}},
        {"label_56", "QLabel", "tabTables", {{Text, "Тип числа:"}}, {"gridLayout_tabTables", 3, 0}},
        {"label_57", "QLabel", "tabTables", {{Text, "Число:"}}, {"gridLayout_tabTables", 4, 0}},
        {"spinValue", "QDoubleSpinBox", "tabTables", {{"decimals", "2"}}, {"gridLayout_tabTables", 4, 1}},
        {"pbtnGetValue", "QPushButton", "tabTables", {{Text, "Получить число"}}, {"gridLayout_tabTables", 5, 0}},
        {"pbtnSetValue", "QPushButton", "tabTables", {{Text, "Установить число"}}, {"gridLayout_tabTables", 5, 1}},
        {"label_58", "QLabel", "tabTables", {{Text, "Таблица:"}}, {"gridLayout_tabTables", 6, 0}},
        {"label_59", "QLabel", "tabTables", {{Text, "Ряд:"}}, {"gridLayout_tabTables", 7, 0}},
        {"label_60", "QLabel", "tabTables", {{Text, "Поле:"}}, {"gridLayout_tabTables", 8, 0}},
        {"label_61", "QLabel", "tabTables", {{Text, "Тип:"}}, {"gridLayout_tabTables", 9, 0}},
        {"label_62", "QLabel", "tabTables", {{Text, "Значение:"}}, {"gridLayout_tabTables", 10, 0}},
        {"pbtnGetField", "QPushButton", "tabTables", {{Text, "Получить поле"}}, {"gridLayout_tabTables", 11, 0}},
        {"pbtnSetField", "QPushButton", "tabTables", {{Text, "Установить поле"}}, {"gridLayout_tabTables", 11, 1}},
        // "Изображения в памяти"
        {"label_63", "QLabel", "tabPicturesInMem", {{Text, "Номер изображения:"}}, {"gridLayout_tabPicturesInMem", 0, 0}},
        {"label_64", "QLabel", "tabPicturesInMem", {{Text, "Сост. картинки:"}}, {"gridLayout_tabPicturesInMem", 1, 0}},
        {"label_65", "QLabel", "tabPicturesInMem", {{Text, "Свободное место:"}}, {"gridLayout_tabPicturesInMem", 2, 0}},
        {"label_66", "QLabel", "tabPicturesInMem", {{Text, "Размеры:"}}, {"gridLayout_tabPicturesInMem", 3, 0}},
        {"label_68", "QLabel", "tabPicturesInMem", {{Text, "x"}}, {"gridLayout_tabPicturesInMem", 3, 1, 1, 2}},
        {"label_67", "QLabel", "tabPicturesInMem", {{Text, "Имя файла:"}}, {"gridLayout_tabPicturesInMem", 4, 0}},
        {"toolbtnPictureMemFileDialog", "QToolButton", "tabPicturesInMem", {{Text, "..."}}, {"gridLayout_tabPicturesInMem", 4, 1, 1, 2}},
        {"lePicture", "QLabel", "tabPicturesInMem", {{Text, ""}}, {"gridLayout_tabPicturesInMem", 5, 0, 7, 1}},
        {"pbtnGetPictureArrayStatus", "QPushButton", "tabPicturesInMem", {{Text, "Состояние массива"}}, {"gridLayout_tabPicturesInMem", 5, 1, 1, 2}},
        {"pbtnGetPictureStatus", "QPushButton", "tabPicturesInMem", {{Text, "Состояние изображения"}}, {"gridLayout_tabPicturesInMem", 6, 1, 1, 2}},
        {"pbtnClearPictureArray", "QPushButton", "tabPicturesInMem", {{Text, "Очистить массив"}}, {"gridLayout_tabPicturesInMem", 7, 1, 1, 2}},
        {"pbtnRemoveLastPicture", "QPushButton", "tabPicturesInMem", {{Text, "Удалить последнее изображение"}}, {"gridLayout_tabPicturesInMem", 8, 1, 1, 2}},
        {"pbtnLoadPictureFromFile", "QPushButton", "tabPicturesInMem", {{Text, "Загрузить из файла"}}, {"gridLayout_tabPicturesInMem", 9, 1}},
        {"pbtnSavePictureToFile", "QPushButton", "tabPicturesInMem", {{Text, "Выгрузить в файл"}}, {"gridLayout_tabPicturesInMem", 9, 2}},
        {"pbtnLoadPictureFromBuffer", "QPushButton", "tabPicturesInMem", {{Text, "Загрузить из теста"}}, {"gridLayout_tabPicturesInMem", 10, 1}},
        {"pbtnSavePictureToBuffer", "QPushButton", "tabPicturesInMem", {{Text, "Выгрузить в тест"}}, {"gridLayout_tabPicturesInMem", 10, 2}},
        // "Штрихкоды в памяти"
        {"label_98", "QLabel", "tab_3", {{Text, "Номер ШК:"}}, {"gridLayout_tab_3", 0, 0, 1, 2}},
        {"label_144", "QLabel", "tab_3", {{Text, "Свободное место:"}}, {"gridLayout_tab_3", 1, 0, 1, 2}},
        {"pbtnGetBarcode", "QPushButton", "tab_3", {{Text, "Выгрузить в тест"}}, {"gridLayout_tab_3", 2, 0, 1, 2}},
        {"pbtnDeleteBarcode", "QPushButton", "tab_3", {{Text, "Удалить последний штрихкод"}}, {"gridLayout_tab_3", 2, 2, 1, 2}},
        {"pbtnClearBarcodeArray", "QPushButton", "tab_3", {{Text, "Очистить массив штрихкодов"}}, {"gridLayout_tab_3", 3, 0, 1, 2}},
        {"pushGetBarcodeArrayStatus", "QPushButton", "tab_3", {{Text, "Состояние массива"}}, {"gridLayout_tab_3", 3, 2, 1, 2}},
    };
    // The static table is built on the first call and lives until the program ends, so the
    // returned reference stays valid. Cells are not unique keys: pbtnPrintFNReport,
    // pbtnFNActivation and pbtnFNClose share the cell 4, 1, 2, 1 and differ only by name and
    // caption. A property left out of a row is not stated for that control, so dateFrom has an
    // expected date and dateTo has none.
    return table;
}

// Adds nothing to the base; it gives these tests a suite name of their own. GoogleTest builds a
// new fixture object for each TEST_F, so a test must not count on what another one left behind.
class FiscalFormTest : public FormFixture
{
};

TEST_F(FiscalFormTest, CaptionsButtonsAndTheirCells)
{
    // The groups go in as one flat list, so a failure has no tab name from this side; the page
    // column of each row tells where the control belongs.
    expectControls(window, fiscalControls());
}

// The read-only outputs take a selection but no typing.
TEST_F(FiscalFormTest, OutputsAreReadOnlyAndInputsAreNot)
{
    // The names are the single source of the expectation in the loop: moving one from this list to
    // the next flips what is expected of it. Read-only line edits still take the focus, which is
    // why these four also appear in the tab order test below.
    const QStringList readOnly{"leFNAnswerBuffer", "lePictureMemState", "leFreeMemory", "leBarcodeFreeMemory"};
    // lePicture is missing on purpose of its class: the table above has it as a QLabel despite its
    // prefix, and the lookup below accepts line edits only.
    const QStringList editable{"leSerialNumber", "leMachineNumber", "leINN", "leTaxPassword",
                               "leFiscalPropertyValue", "leFNCommandBuffer", "lePictureMemFilename"};
    // The joined list is a temporary that the range-for keeps alive for the whole loop. It yields
    // eleven names, the four read-only ones first.
    for (const QString &name : readOnly + editable) {
        // The loop body is the same for each name, so without this trace a failure would not tell
        // which field it came from.
        SCOPED_TRACE(name.toStdString());
        // findChild searches the whole object tree below the window, so nested pages need no path.
        // It returns null both for an unknown name and for a widget of another class.
        const auto *edit = window.findChild<QLineEdit *>(name);
        // Must stay an ASSERT, since the pointer is used right after it. A failure ends the test
        // at once, leaving the later names and the two text edits unchecked.
        ASSERT_NE(edit, nullptr);
        // One comparison serves both lists: for leFreeMemory contains() gives true and the field
        // must be read-only, for leINN it gives false and the field must accept typing.
        EXPECT_EQ(edit->isReadOnly(), readOnly.contains(name));
        // 32767 is the limit a QLineEdit has when none is set, so this line pins that the form
        // sets no shorter one. Together with the empty mask it means that the fields themselves do
        // not restrict what is entered.
        EXPECT_EQ(edit->maxLength(), 32767);
        EXPECT_TRUE(edit->inputMask().isEmpty());
        EXPECT_TRUE(edit->text().isEmpty());
    }
    // Checked through the ui member because the loop handles line edits only. This one stays
    // editable, unlike the status text on the next line.
    EXPECT_FALSE(ui.teBarcodeInfo->isReadOnly());
    // The same expectation stands as a property in the table's teEKLZStatus row, so a change of
    // this flag has to be made in both places.
    EXPECT_TRUE(ui.teEKLZStatus->isReadOnly());
}

// Each page's stops run in the page's order, its buttons among them.
TEST_F(FiscalFormTest, ThePagesStopsFollowThePageOrder)
{
    // The first run crosses three tabs (tabFiscal, tabEKLZ, tabFiscalReports), the second
    // tabTables, tabPicturesInMem and tab_3, and the third covers pageFN. The order is the tab
    // order, not the grid's row order: cbFiscalPropertyUser opens its run from row 4, while
    // cbFiscalPropertyPrint in row 3 comes fifth. The barcode buttons go down by column:
    // pbtnGetBarcode at 2, 0 and pbtnClearBarcodeArray at 3, 0 come before pbtnDeleteBarcode at 2,
    // 2.
    const QList<QStringList> runs = {
        {"leSerialNumber", "leMachineNumber", "leINN", "leTaxPassword", "pbtnFiscalization", "pbtnSetSerialNumber",
         "teEKLZStatus", "pbtnEKLZActivation", "pbtnEKLZClose", "pbtnEKLZStatus", "spinEKLZKPKNumber",
         "pbtnEKLZGetKPK", "dateFrom", "dateTo", "spinSessionFrom", "spinSessionTo", "spinReportKPKNumber",
         "cmbFiscalReportType", "pbtnFPReport", "pbtnGetRange"},
        {"cmbCaptionPurpose", "pbtnGetCaption", "pbtnSetCaption", "cmbValuePurpose", "spinValue", "pbtnGetValue",
         "pbtnSetValue", "spinTableNumber", "spinRowNumber", "spinFieldNumber", "cmbFieldType", "pbtnGetField",
         "pbtnSetField", "spinPictureMemNumber", "lePictureMemState", "leFreeMemory", "spinPictureMemWidth",
         "spinPictureMemHeight", "lePictureMemFilename", "toolbtnPictureMemFileDialog", "pbtnGetPictureArrayStatus",
         "pbtnGetPictureStatus", "pbtnClearPictureArray", "pbtnRemoveLastPicture", "pbtnLoadPictureFromFile",
         "pbtnLoadPictureFromBuffer", "pbtnSavePictureToFile", "pbtnSavePictureToBuffer", "spinBarcodeMemNumber",
         "leBarcodeFreeMemory", "pbtnGetBarcode", "pbtnClearBarcodeArray", "pbtnDeleteBarcode",
         "pushGetBarcodeArrayStatus", "teBarcodeInfo"},
        {"cbFiscalPropertyUser", "cmbFiscalPropertyType", "spinFiscalPropertyNumber", "leFiscalPropertyValue",
         "cbFiscalPropertyPrint", "leFNCommandBuffer", "leFNAnswerBuffer", "cmbFNReportType", "spinFNDocNumber",
         "pbtnRunFNCommand", "pbtnPrintFNReport", "pbtnFNActivation", "pbtnFNClose", "pbtnReadFiscalProperty",
         "pbtnWriteFiscalProperty"},
    };
    // The widget passed here is in none of the runs. That works because Qt links the widgets of a
    // window into a ring, in which each of them can be reached from any other.
    expectRunsInFocusChain(ui.pbtnSectionDevices, runs);
}

}  // namespace
