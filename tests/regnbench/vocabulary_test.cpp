// The bench's fixed vocabularies: every list's items, keys and labels as the
// selection lists show them.
#include "paramnames.h"
#include "qt_utils.h"
#include "regnvocabulary.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

// Checks the fixed lists behind the bench's selection boxes, which are strings of "key:label;"
// items. The helpers split such a string into Item values or bare keys, and the tests compare
// these with expected counts, ends, gaps and labels. Further tests hold the setting names against
// the driver's own, and pass lists through a combo box to see the key come back. Parsing reports
// malformed items as test failures, so a broken list shows up in whichever test reads it.
struct Item
{
    int key;
    QString label;
    bool operator==(const Item &other) const { return key == other.key && label == other.label; }
};

// Splits a list into its items and reports a wrong format without stopping. "0:A;1:B;" splits into
// three parts, the last one empty, which is checked and dropped before the loop.
std::vector<Item> items(const QString &vocabulary)
{
    std::vector<Item> found;
    QStringList parts = vocabulary.split(';');
    EXPECT_TRUE(parts.last().isEmpty()) << "each item ends with ';'";
    parts.removeLast();
    for (const QString &part : parts) {
        // The first colon ends the key, so a label may contain further colons.
        const int colon = part.indexOf(':');
        bool number = false;
        const int key = part.left(colon).toInt(&number);
        // The colon is checked separately because left(-1) returns the whole string: a part "5"
        // without a colon would still parse as a number.
        EXPECT_TRUE(colon > 0 && number) << part.toStdString();
        found.push_back({key, part.mid(colon + 1)});
    }
    return found;
}

std::vector<int> keys(const QString &vocabulary)
{
    std::vector<int> found;
    for (const Item &item : items(vocabulary))
        found.push_back(item.key);
    return found;
}

// Both ends are included: range(38, 48) gives 11 keys.
std::vector<int> range(int first, int last)
{
    std::vector<int> keys;
    for (int key = first; key <= last; ++key)
        keys.push_back(key);
    return keys;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Item's namespace; a
// failed comparison then prints as key:label.
void PrintTo(const Item &item, std::ostream *out)
{
    *out << item.key << ":" << item.label.toStdString();
}

TEST(Vocabularies, EveryListHasItsItems)
{
    struct Row
    {
        const char *name;
        const QString &vocabulary;
        size_t count;
        Item first;
        Item last;
    };
    // The count and the two end items together show whether a list has gaps. 395 items running
    // from 0 to 394 leave no room for one, given the ascending unique keys checked below, while 14
    // items ending at 51 must skip some keys.
    const Row rows[] = {
        {"operationTypes", operationTypes, 8, {0, "Приход"}, {7, "Коррекция возврата расхода"}},
        {"modes", modes, 8, {0, "Выбора"}, {7, "Дополнительный"}},
        {"chequeTypes", chequeTypes, 10, {1, "Продажа / приход"}, {10, "Коррекция возврата расхода"}},
        {"paymentTypes", paymentTypes, 10, {0, "Наличными"}, {9, "Тип оплаты 9"}},
        {"discountTypes", discountTypes, 2, {0, "Сумма"}, {1, "Процент"}},
        {"destinations", destinations, 2, {0, "На чек"}, {1, "На позицию"}},
        {"textWraps", textWraps, 3, {0, "Нет переноса"}, {2, "По строке"}},
        {"alignments", alignments, 3, {0, "По левому краю"}, {2, "По правому краю"}},
        {"registrationReports", registrationReports, 14, {0, "Гашение контрольной ленты"},
         {51, "ЭЖ по диапазону смен"}},
        {"fiscalEklzReports", fiscalEklzReports, 16, {3, "ФП краткий по датам"},
         {33, "ЭКЛЗ по сменам полный по итогам смен"}},
        {"dataReports", dataReports, 4, {19, "ПО ККТ"}, {46, "Последний чек"}},
        {"unitTypes", unitTypes, 5, {1, "Процессор с внутренним ПО ККТ"},
         {5, "Bootblock процессора управления принтером"}},
        {"barcodeTypes", barcodeTypes, 12, {0, "EAN8"}, {11, "Code128"}},
        {"barcodeQRCorrections", barcodeQRCorrections, 5, {0, "По настройке"}, {4, "~65% (H)"}},
        {"barcodeQREncodings", barcodeQREncodings, 2, {0, "ISO8859"}, {1, "UTF-8"}},
        {"barcodeQREncodingModes", barcodeQREncodingModes, 4, {0, "Числовой"}, {3, "ECI"}},
        {"barcodePDFPackingMode", barcodePDFPackingMode, 4, {0, "Автоматический"}, {3, "Числовой"}},
        {"printPurpose", printPurpose, 3, {0, "Только на ЧЛ"}, {2, "На ЧЛ и КЛ"}},
        {"fontHeights", fontHeights, 3, {0, "По настройке"}, {2, "Единичный"}},
        {"fieldFormat", fieldFormat, 5, {0, "Целое (BCD)"}, {4, "Строка (тип 2)"}},
        {"connectorTypes", connectorTypes, 3, {0, "USB"}, {2, "RS232 (дисплейный порт)"}},
        {"values", values, 395, {0, "Номер ККТ в магазине"}, {394, "Работа в режиме ФР"}},
        {"captions", captions, 299, {0, "1 строка клише"}, {298, "Время снятия отчета с гашением"}},
        {"registers", registers, 63, {1, "Сумма регистраций"}, {70, "Информация о предыдущей смене"}},
        {"fileOpenModes", fileOpenModes, 3, {0, "На чтение"}, {2, "На чтение и запись"}},
        {"fileOpenTypes", fileOpenTypes, 2, {0, "Открыть существующий"}, {1, "Создать новый"}},
        {"counterTypes", counterTypes, 2, {1, "Постоянный"}, {2, "Сбрасываемый"}},
        {"stepCounterTypes", stepCounterTypes, 2, {0, "Общее кол-во шагов"}, {1, "Кол-во шагов вперед"}},
        {"powerSupplyTypes", powerSupplyTypes, 3, {0, "Внешний блок питания"}, {2, "Встроенные аккумуляторы"}},
        {"externalPortModes", externalPortModes, 3, {0, "Выключен"}, {2, "Асинхронно"}},
        {"modemConnectionTypes", modemConnectionTypes, 2, {1, "TCP/IP"}, {2, "UDP"}},
        {"fiscalPropertyTypes", fiscalPropertyTypes, 6, {0, "Сырые данные"}, {5, "Строка"}},
        {"counterDimensions", counterDimensions, 2, {0, "7 BCD"}, {1, "9 BCD"}},
        {"fnReportTypes", fnReportTypes, 7, {22, "Отчет о регистрации/перерегистрации"},
         {49, "Счетчики по непереданным ФД"}},
        {"taxModes", taxModes, 2, {0, "На позицию"}, {1, "На единицу"}},
        {"taxNumbersFull", taxNumbersFull, 7, {0, "По секции"}, {6, "НДС 118/18"}},
        {"taxNumbers", taxNumbers, 6, {1, "НДС 0%"}, {6, "НДС 118/18"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Item> found = items(row.vocabulary);
        // Fatal on purpose of the next two lines: front() and back() need a non-empty list. A
        // mismatch therefore ends the test, and the rows after it are not checked.
        ASSERT_EQ(found.size(), row.count);
        EXPECT_EQ(found.front(), row.first);
        EXPECT_EQ(found.back(), row.last);
        const std::vector<int> order = keys(row.vocabulary);
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
        // is_sorted accepts equal neighbours, so repeats need this second check; in a sorted list
        // duplicates stand side by side. Together the two checks mean strictly ascending keys.
        EXPECT_EQ(std::adjacent_find(order.begin(), order.end()), order.end()) << "a key twice";
    }
}

TEST(Vocabularies, KeysKeepTheirGaps)
{
    const std::vector<int> reports = keys(registrationReports);
    // The keys jump from 2 to 7, so a position in this list is not its key.
    EXPECT_EQ(std::vector<int>(reports.begin(), reports.begin() + 4), (std::vector<int>{0, 1, 2, 7}));
    EXPECT_EQ(keys(captions), range(0, 298));
    EXPECT_EQ(keys(values), range(0, 394));
    // Builds the expected keys from runs: 36 + 11 + 11 + 5 = 63, the count given in the table
    // above. Keys 37, 49, 50, 62, 64, 68 and 69 are absent.
    std::vector<int> registerKeys = range(1, 36);
    for (const std::vector<int> &part : {range(38, 48), range(51, 61), std::vector<int>{63, 65, 66, 67, 70}})
        registerKeys.insert(registerKeys.end(), part.begin(), part.end());
    EXPECT_EQ(keys(registers), registerKeys);
}

TEST(Vocabularies, LabelsOfTheLongListsFollowTheDriversNumbering)
{
    struct Row
    {
        const char *name;
        const QString &vocabulary;
        int key;
        QString label;
    };
    const Row rows[] = {
        {"captions", captions, 5, "6 строка клише"},
        {"captions", captions, 66, "Наименование типа оплаты 2"},
        {"captions", captions, 68, "Наименование типа оплаты 4"},
        {"captions", captions, 122, "Наименование 31 секции"},
        {"captions", captions, 223, "Наименование типа оплаты 5"},
        {"captions", captions, 248, "40 строка текста после документа"},
        {"values", values, 2, "Разрешение вида оплаты 2"},
        {"values", values, 30, "Значение 16 налога"},
        {"values", values, 44, "Тип устройства на порту 4"},
        {"values", values, 76, "Зарезервировано"},
        {"values", values, 77, "Зарезервировано"},
        {"values", values, 166, "Значение 99 налога"},
        {"values", values, 268, "Скорость печати для графики"},
        {"values", values, 368, "Номер фискального типа оплаты 6"},
        {"values", values, 377, "Номер фискального типа оплаты 5"},
        {"registers", registers, 23, "Модель, версия, подверсия ККТ"},
        {"registers", registers, 67, "Время работы ККТ после включения / перезагрузки"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(mappingValue(row.vocabulary, QString::number(row.key)), row.label) << row.name << " " << row.key;
}

// The bench names each setting number exactly as the driver does.
TEST(Vocabularies, ValueLabelsAreTheDriversValueNames)
{
    for (const Item &item : items(values)) {
        const wchar_t *name = Nox::Regn::params_get_name(item.key, Nox::Regn::ValueNameKind);
        // Fatal, so that a key the driver has no name for stops here instead of passing null to
        // the conversion below.
        ASSERT_NE(name, nullptr) << item.key;
        EXPECT_EQ(item.label, QString::fromWCharArray(name)) << item.key;
    }
}

TEST(Vocabularies, ListsShowKeyAndLabelAndReadBackTheKey)
{
    QComboBox box;
    strToComboBox(&box, modes, true);
    EXPECT_EQ(box.itemText(0), "0 - Выбора");
    // The modes run from 0 to 7, so key 9 matches nothing and the box must read back -1 rather
    // than keep an earlier choice.
    QComboSelect(&box, 9);
    EXPECT_EQ(cmbData(&box), -1);
    QComboSelect(&box, 4);
    EXPECT_EQ(cmbData(&box), 4);

    // Refilling must replace the old items: if the new ones were appended, index 1 would still
    // show a mode.
    strToComboBox(&box, barcodeQRCorrections, true);
    EXPECT_EQ(box.itemText(1), "1 - ~20% (L)");
}

TEST(Vocabularies, MarkersAndTheDeviceFile)
{
    // Compared as code points, which keeps the check independent of how this source is encoded.
    EXPECT_EQ(DoubleWidthChar.unicode(), 0x00BB);
    EXPECT_EQ(PictureNumChar.unicode(), 0x00B6);
    EXPECT_EQ(BarcodeNumChar.unicode(), 0x00A5);
    EXPECT_EQ(RegnConfigName, "regn.cfg");
}

}  // namespace
