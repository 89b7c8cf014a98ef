// The printing page's four tabs and the barcode tab's inner pages: captions,
// buttons and check-box texts in their cells, as rows of the form table.
#include "formfixture.h"
#include "formtable.h"
#include "regnbenchresources.h"
#include "ui_regnmainwindow.h"

#include <QHBoxLayout>
#include <gtest/gtest.h>

namespace {

// Sets out the expected contents of the printing tabs in three tables and hands each to
// expectControls with the fixture's window, one test per table. A row holds object name, class,
// enclosing widget, property values as text, and the cell as grid name, row, column, row span and
// column span. Where the cell is empty the position is left out here; form_skeleton_test.cpp gives
// it for those controls, except the three print-type radios. The last test reads two layouts
// directly for what a row cannot say: which cells stay empty and which of two buttons comes first.
const std::vector<Control> &textTabs()
{
    // On tabText the buttons take column 2, because the inputs sit in column 1. On tabField the
    // inputs span columns 1 and 2, so the buttons move to column 3. The caption of label_411 has a
    // space before its line break and that of label_415 has none, so neither text can be made from
    // the other by changing the last letters alone.
    static const std::vector<Control> table = {
        // "Текст": caption, control, button
        {"label_401", "QLabel", "tabText", {{"text", "Строка:"}}, {"gridLayout_tabText", 0, 0, 1, 1}},
        {"pbtnPrintText", "QPushButton", "tabText", {{"text", "Печать текста"}}, {"gridLayout_tabText", 0, 2, 1, 1}},
        {"label_402", "QLabel", "tabText", {{"text", "Перенос текста:"}}, {"gridLayout_tabText", 1, 0, 1, 1}},
        {"pbtnPrintHeader", "QPushButton", "tabText", {{"text", "Печать клише"}}, {"gridLayout_tabText", 1, 2, 1, 1}},
        {"label_403", "QLabel", "tabText", {{"text", "Выравнивание:"}}, {"gridLayout_tabText", 2, 0, 1, 1}},
        {"pbtnPrintFooter", "QPushButton", "tabText", {{"text", "Печать конца чека"}}, {"gridLayout_tabText", 2, 2, 1, 1}},
        {"pbtnContinuePrint", "QPushButton", "tabText", {{"text", "Допечатать"}}, {"gridLayout_tabText", 3, 2, 1, 1}},
        // "Текстовые поля": captions left, attributes and buttons right
        {"label_404", "QLabel", "tabField", {{"text", "Строка:"}}, {"gridLayout_tabField", 0, 0, 1, 1}},
        {"label_405", "QLabel", "tabField", {{"text", "Перенос текста:"}}, {"gridLayout_tabField", 1, 0, 1, 1}},
        {"label_406", "QLabel", "tabField", {{"text", "Выравнивание:"}}, {"gridLayout_tabField", 2, 0, 1, 1}},
        {"label_407", "QLabel", "tabField", {{"text", "Печать на:"}}, {"gridLayout_tabField", 3, 0, 1, 1}},
        {"label_408", "QLabel", "tabField", {{"text", "Шрифт ЧЛ:"}}, {"gridLayout_tabField", 4, 0, 1, 1}},
        {"label_409", "QLabel", "tabField", {{"text", "Высота ЧЛ:"}}, {"gridLayout_tabField", 5, 0, 1, 1}},
        {"label_410", "QLabel", "tabField", {{"text", "Яркость ЧЛ:"}}, {"gridLayout_tabField", 6, 0, 1, 1}},
        {"label_411", "QLabel", "tabField", {{"text", "Межстрочный \nинтервал ЧЛ:"}}, {"gridLayout_tabField", 7, 0, 1, 1}},
        {"label_412", "QLabel", "tabField", {{"text", "Шрифт КЛ:"}}, {"gridLayout_tabField", 8, 0, 1, 1}},
        {"label_413", "QLabel", "tabField", {{"text", "Высота КЛ:"}}, {"gridLayout_tabField", 9, 0, 1, 1}},
        {"label_414", "QLabel", "tabField", {{"text", "Яркость КЛ:"}}, {"gridLayout_tabField", 10, 0, 1, 1}},
        {"label_415", "QLabel", "tabField", {{"text", "Межстрочный\nинтервал КЛ:"}}, {"gridLayout_tabField", 11, 0, 1, 1}},
        {"cbTextFieldTestMode", "QCheckBox", "tabField", {{"text", "Тестовый режим"}, {"checked", "false"}}, {}},
        {"cbFontDblWidth", "QCheckBox", "tabField", {{"text", "Двойная ширина"}, {"checked", "false"}}, {}},
        {"cbFontBold", "QCheckBox", "tabField", {{"text", "Жирный"}, {"checked", "false"}}, {}},
        {"cbFontNegative", "QCheckBox", "tabField", {{"text", "Инверсный"}, {"checked", "false"}}, {}},
        {"cbFontUnderline", "QCheckBox", "tabField", {{"text", "Подчеркнутый"}, {"checked", "false"}}, {}},
        {"pbtnPrintFormattedText", "QPushButton", "tabField", {{"text", "Печать с форматир."}}, {"gridLayout_tabField", 10, 3, 1, 1}},
        {"pbtnAddField", "QPushButton", "tabField", {{"text", "Добавить поле"}}, {"gridLayout_tabField", 11, 3, 1, 1}},
    };
    // The static table is built on the first call and lives until the program ends, so the
    // reference stays valid and nothing is copied per test.
    return table;
}

// The enclosing widget differs from row to row: the tab itself, the group box with the radios, or
// one of the inner pages. The radios name gbBarcodePrintType here but tabBarcodes in the
// skeleton's table, so that column names a widget somewhere above the control and not necessarily
// its direct parent.
const std::vector<Control> &barcodeTab()
{
    // Column 2 is filled without overlap. The button takes row 0, the group box starts at row 1
    // and spans three rows, so 1 to 3, the three check boxes follow in rows 4 to 6 and the second
    // button in row 7. The stacked widget then takes row 8 across all three columns. A change of
    // the group box's span therefore moves what stands below it.
    static const std::vector<Control> table = {
        {"label_416", "QLabel", "tabBarcodes", {{"text", "Тип штрихкода:"}}, {"gridLayout_tabBarcodes", 0, 0, 1, 1}},
        {"pbtnPrintBarcode", "QPushButton", "tabBarcodes", {{"text", "Печать штрихкода"}}, {"gridLayout_tabBarcodes", 0, 2, 1, 1}},
        {"label_417", "QLabel", "tabBarcodes", {{"text", "Штрихкод:"}}, {"gridLayout_tabBarcodes", 1, 0, 1, 1}},
        {"gbBarcodePrintType", "QGroupBox", "tabBarcodes", {{"title", ""}}, {"gridLayout_tabBarcodes", 1, 2, 3, 1}},
        {"rbBarcodeAuto", "QRadioButton", "gbBarcodePrintType", {{"text", "Автоматически"}, {"checked", "true"}}, {}},
        {"rbBarcodeSoftware", "QRadioButton", "gbBarcodePrintType", {{"text", "Программно"}, {"checked", "false"}}, {}},
        {"rbBarcodeHardware", "QRadioButton", "gbBarcodePrintType", {{"text", "Аппаратно"}, {"checked", "false"}}, {}},
        {"label_418", "QLabel", "tabBarcodes", {{"text", "Масштаб:"}}, {"gridLayout_tabBarcodes", 2, 0, 1, 1}},
        {"spinBarcodeScale", "QDoubleSpinBox", "tabBarcodes", {{"decimals", "2"}, {"singleStep", "1"}}, {}},
        {"label_419", "QLabel", "tabBarcodes", {{"text", "Отступ слева:"}}, {"gridLayout_tabBarcodes", 3, 0, 1, 1}},
        {"label_420", "QLabel", "tabBarcodes", {{"text", "Отступ после:"}}, {"gridLayout_tabBarcodes", 4, 0, 1, 1}},
        {"cbBarcodeCheckCRC", "QCheckBox", "tabBarcodes", {{"text", "Штрихкод с CRC"}, {"checked", "false"}}, {}},
        {"label_421", "QLabel", "tabBarcodes", {{"text", "Выравнивание:"}}, {"gridLayout_tabBarcodes", 5, 0, 1, 1}},
        {"cbBarcodePrintText", "QCheckBox", "tabBarcodes", {{"text", "Печатать текст"}, {"checked", "true"}}, {}},
        {"label_422", "QLabel", "tabBarcodes", {{"text", "Номер ШК:"}}, {"gridLayout_tabBarcodes", 6, 0, 1, 1}},
        {"cbBarcodeDefferedPrint", "QCheckBox", "tabBarcodes", {{"text", "Отложенная печать"}, {"checked", "false"}}, {}},
        {"label_423", "QLabel", "tabBarcodes", {{"text", "Печатать на:"}}, {"gridLayout_tabBarcodes", 7, 0, 1, 1}},
        {"pbtnPrintBarcodeByNumber", "QPushButton", "tabBarcodes", {{"text", "Печать из ККТ"}}, {"gridLayout_tabBarcodes", 7, 2, 1, 1}},
        {"stackedWidgetBarcodes", "QStackedWidget", "tabBarcodes", {}, {"gridLayout_tabBarcodes", 8, 0, 1, 3}},
        // the inner pages
        {"label_424", "QLabel", "pageSimpleBarcodes", {{"text", "Высота:"}}, {"gridLayout_pageSimpleBarcodes", 0, 0, 1, 1}},
        {"label_425", "QLabel", "pageQR", {{"text", "Коррекция:"}}, {"gridLayout_pageQR", 0, 0, 1, 1}},
        {"label_426", "QLabel", "pageQR", {{"text", "Кодировка:"}}, {"gridLayout_pageQR", 1, 0, 1, 1}},
        {"label_427", "QLabel", "pageQR", {{"text", "Режим кодировки:"}}, {"gridLayout_pageQR", 2, 0, 1, 1}},
        {"label_428", "QLabel", "pageQR", {{"text", "Версия:"}}, {"gridLayout_pageQR", 3, 0, 1, 1}},
        {"label_429", "QLabel", "pagePDF", {{"text", "Коррекция:"}}, {"gridLayout_pagePDF", 0, 0, 1, 1}},
        {"label_430", "QLabel", "pagePDF", {{"text", "Режим упаковки:"}}, {"gridLayout_pagePDF", 1, 0, 1, 1}},
        {"label_431", "QLabel", "pagePDF", {{"text", "Пропорции ШК:"}}, {"gridLayout_pagePDF", 2, 0, 1, 1}},
        {"label_432", "QLabel", "pagePDF", {{"text", "Пропорции пикс.:"}}, {"gridLayout_pagePDF", 3, 0, 1, 1}},
        {"label_433", "QLabel", "pagePDF", {{"text", "Строки / столбцы:"}}, {"gridLayout_pagePDF", 4, 0, 1, 1}},
        {"cbBarcodePDFUseCorrection", "QCheckBox", "pagePDF", {{"text", "Корреция"}, {"checked", "false"}}, {}},
        {"cbBarcodePDFUseProprotions", "QCheckBox", "pagePDF", {{"text", "Пропорции"}, {"checked", "true"}}, {}},
        {"cbBarcodePDFUseRows", "QCheckBox", "pagePDF", {{"text", "Строки"}, {"checked", "false"}}, {}},
        {"cbBarcodePDFUseColumns", "QCheckBox", "pagePDF", {{"text", "Столбцы"}, {"checked", "false"}}, {}},
        {"cbBarcodePDFUseCodewords", "QCheckBox", "pagePDF", {{"text", "Кодовые слова"}, {"checked", "false"}}, {}},
        {"cbBarcodePDFInvert", "QCheckBox", "pagePDF", {{"text", "Инвертировать"}, {"checked", "false"}}, {}},
    };
    // Each inner page has a grid of its own, so its rows count from 0 again: label_424, label_425
    // and label_429 are all at 0, 0 without clashing.
    return table;
}

const std::vector<Control> &pictureTab()
{
    // The two print buttons give the same cell, row 5 across columns 0 to 2, because both stand in
    // a horizontal layout placed there. The cell alone cannot tell left from right;
    // LoneAndPairedButtonRows checks that.
    static const std::vector<Control> table = {
        {"label_434", "QLabel", "tabPictures", {{"text", "Файл изображения:"}}, {"gridLayout_tabPictures", 0, 0, 1, 1}},
        {"toolbtnPictureFileNameDialog", "QToolButton", "tabPictures", {{"text", "..."}}, {}},
        {"label_435", "QLabel", "tabPictures", {{"text", "Масштаб:"}}, {"gridLayout_tabPictures", 1, 0, 1, 1}},
        {"spinPictureScale", "QDoubleSpinBox", "tabPictures", {{"decimals", "2"}, {"singleStep", "1"}}, {}},
        {"label_436", "QLabel", "tabPictures", {{"text", "Выравнивание:"}}, {"gridLayout_tabPictures", 2, 0, 1, 1}},
        {"label_437", "QLabel", "tabPictures", {{"text", "Отступ слева:"}}, {"gridLayout_tabPictures", 3, 0, 1, 1}},
        {"spinPictureLeftMargine", "QSpinBox", "tabPictures", {{"singleStep", "1"}}, {}},
        {"label_438", "QLabel", "tabPictures", {{"text", "Номер изображения:"}}, {"gridLayout_tabPictures", 4, 0, 1, 1}},
        {"spinPrintPictureNumber", "QSpinBox", "tabPictures", {{"singleStep", "1"}}, {}},
        // side by side across the tab's width
        {"pbtnPrintPictureFromFile", "QPushButton", "tabPictures", {{"text", "Печать изображения\nиз файла"}}, {"gridLayout_tabPictures", 5, 0, 1, 3}},
        {"pbtnPrintPictureFromDevice", "QPushButton", "tabPictures", {{"text", "Печать изображения\nиз ККТ"}}, {"gridLayout_tabPictures", 5, 0, 1, 3}},
    };
    return table;
}

// Adds nothing to the fixture; it gives these tests a suite name of their own, so that a filter
// such as FormPrintPage.* picks them. GoogleTest builds a new fixture object for each test.
class FormPrintPage : public FormFixture
{
};

TEST_F(FormPrintPage, TextAndFormattedTextTabs)
{
    expectControls(window, textTabs());
}

TEST_F(FormPrintPage, BarcodeTabAndItsThreePages)
{
    // Radio buttons with one parent exclude each other by default in Qt, so the true for
    // rbBarcodeAuto goes with the false for the other two. A new default needs both rows changed.
    expectControls(window, barcodeTab());
}

TEST_F(FormPrintPage, PictureTab)
{
    expectControls(window, pictureTab());
}

// The row of "Допечатать" holds its button alone; the picture buttons share
// their row left to right.
TEST_F(FormPrintPage, LoneAndPairedButtonRows)
{
    // Layouts are QObjects too, so findChild reaches them by type and object name at any depth
    // below the window. Renaming the layout in the form makes this return null at run time, with
    // no compile error.
    const auto *text = window.findChild<QGridLayout *>("gridLayout_tabText");
    ASSERT_NE(text, nullptr);
    // itemAtPosition gives null for a cell that nothing covers, spans included. A caption or input
    // stretched down into row 3 would make this fail. The button itself, at 3, 2, is checked
    // through the text table.
    EXPECT_EQ(text->itemAtPosition(3, 0), nullptr);
    EXPECT_EQ(text->itemAtPosition(3, 1), nullptr);
    const auto *pictures = window.findChild<QHBoxLayout *>("horizontalLayout_pictureButtons");
    ASSERT_NE(pictures, nullptr);
    // Spacers count as layout items, so exactly two means the buttons alone, with no stretch
    // between or beside them. A fatal check, because the next lines dereference items 0 and 1.
    ASSERT_EQ(pictures->count(), 2);
    EXPECT_EQ(pictures->itemAt(0)->widget(), ui.pbtnPrintPictureFromFile);
    EXPECT_EQ(pictures->itemAt(1)->widget(), ui.pbtnPrintPictureFromDevice);
}

}  // namespace
