// The caption and value name lists and their look-up.
#include "paramnames.h"

#include <gtest/gtest.h>

#include <string>

using namespace Nox::Regn;

namespace {

// Checks the two name tables directly, row by row, and then through params_get_name. A table is an
// array that ends at the first row with a negative id; spanOf walks it once and sums it up in a
// Span, from which the tests judge size, range and order. The look-up test goes through the public
// function with ids at the edges of both tables and with kinds that have no table.
struct Span {
    int rows;
    int firstId;
    int lastId;
    bool rising;  // never falls; equal ids allowed
};

// The first and last id start from row 0, so a table holding nothing but its end row gives 0 rows
// and a negative firstId.
Span spanOf(const ParamName *table)
{
    Span s{0, table[0].id, table[0].id, true};
    for (const ParamName *row = table; row->id >= 0; ++row) {
        // The first row has no predecessor, so it is left out before row[-1] is read.
        if (row != table && row->id < row[-1].id)
            s.rising = false;
        EXPECT_NE(row->name, nullptr) << "id " << row->id;
        s.lastId = row->id;
        ++s.rows;
    }
    return s;
}

// A null name becomes a visible text, because a std::wstring must not be built from a null pointer
// and a failure message should show what came back.
std::wstring nameOf(int id, int kind)
{
    const wchar_t *name = params_get_name(id, kind);
    return name ? name : L"<null>";
}

}  // namespace

TEST(ParamNames, TablesHoldEveryIdOnceInRisingOrder)
{
    const Span captions = spanOf(captionNames);
    // 300 rows over the 299 ids from 0 to 298 mean that at least one id repeats; it is 201,
    // counted in the last test.
    EXPECT_EQ(captions.rows, 300);
    EXPECT_EQ(captions.firstId, 0);
    EXPECT_EQ(captions.lastId, 298);
    EXPECT_TRUE(captions.rising);
    // The row after the last caption is the end row, and its name is null.
    EXPECT_EQ(captionNames[300].name, nullptr);

    const Span values = spanOf(valueNames);
    EXPECT_EQ(values.rows, 400);
    EXPECT_EQ(values.firstId, 0);
    EXPECT_EQ(values.lastId, 399);
    EXPECT_TRUE(values.rising);
    EXPECT_EQ(valueNames[400].name, nullptr);
    // No gaps: 400 rows from 0 to 399 rising means one row per id.
    for (int id = 0; id < 400; ++id)
        EXPECT_EQ(valueNames[id].id, id);
}

TEST(ParamNames, LookUp)
{
    const struct {
        int id;
        int kind;
        const wchar_t *name;  // null: no name
    } cases[] = {
        {0, 0, L"1 строка клише"},
        {5, 0, L"6 строка клише"},
        {33, 0, L"Пароль кассира 28"},
        {66, 0, L"Наименование типа оплаты 2"},
        {122, 0, L"Наименование 31 секции"},
        {190, 0, L"Наименование 99 секции"},
        {201, 0, L"Символ разделителя"},
        {202, 0, L"Наименование 1 налога"},
        {248, 0, L"40 строка текста после документа"},
        {292, 0, L"ИНН кассира 28"},
        {298, 0, L"Время снятия отчета с гашением"},
        {299, 0, nullptr},
        {-1, 0, nullptr},
        {0, 1, L"Номер ККТ в магазине"},
        {30, 1, L"Значение 16 налога"},
        {76, 1, L"Зарезервировано"},
        {77, 1, L"Зарезервировано"},
        {83, 1, L"Команда \"Печать строки\" и \"Формирование реквизита\""},
        {84, 1, L"Значение 17 налога"},
        {166, 1, L"Значение 99 налога"},
        {267, 1, L"Скорость печати для шрифта №6"},
        {368, 1, L"Номер фискального типа оплаты 6"},
        {377, 1, L"Номер фискального типа оплаты 5"},
        {399, 1, L"Работа с ЭЖ"},
        {400, 1, nullptr},
        {-1, 1, nullptr},
        {0, 2, nullptr},
        {201, 2, nullptr},
        {0, -1, nullptr},
    };
    // Kind 0 looks in the captions and kind 1 in the values. Id 299 has no caption but 400 is the
    // first id without a value name, and kinds 2 and -1 give null even for ids that exist.
    for (const auto &c : cases)
        EXPECT_EQ(nameOf(c.id, c.kind), c.name ? c.name : L"<null>") << "id " << c.id << " kind " << c.kind;
}

TEST(ParamNames, SeparatorHasTwoRowsAndValue338StartsWithLatinC)
{
    int separators = 0;
    for (const ParamName *row = captionNames; row->id >= 0; ++row)
        if (row->id == 201) {
            EXPECT_EQ(std::wstring(row->name), L"Символ разделителя");
            ++separators;
        }
    EXPECT_EQ(separators, 2);

    const wchar_t *name = params_get_name(338, ValueNameKind);
    ASSERT_NE(name, nullptr);
    // The first letter is compared apart from the rest because the Latin and the Cyrillic letter
    // look the same in print.
    EXPECT_EQ(name[0], L'C');
    EXPECT_EQ(std::wstring(name + 1), L"брасывать дисплей в «0.00» по завершении чека");
}
