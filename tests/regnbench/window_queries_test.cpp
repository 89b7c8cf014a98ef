// The driver bench window's status and register queries against the
// recording fake driver: the texts built from scripted getters.
#include "qt_utils.h"
#include "windowslots.h"
#include "windowtest.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLocale>
#include <QTextEdit>
#include <QTimeEdit>

#include <string>
#include <vector>

namespace {


// One scripted getter: its numbers, or its text, or a refusal.
struct Getter
{
    // Name of the driver call to script, such as "get_Summ"; the fake looks up its texts, numbers
    // and results by it.
    std::string op;
    // A date takes three numbers, day, month, year, and a time takes hours, minutes, seconds, in
    // one scripted getter.
    std::vector<double> numbers = {};
    // An empty text counts as no text, so script() leaves the text of a numeric getter alone.
    std::wstring text = {};
    // Zero means that no result is scripted; a nonzero value such as -1 makes the getter refuse.
    int result = 0;
};

// Scripts the fake driver's getters, picks a register in the window's list and reads back the two
// result boxes. The tests script first, then press a button, because the slot reads the getters
// during the press.
class RegnQueryTest : public RegnWindowTest
{
protected:
    void script(const std::vector<Getter> &getters)
    {
        // Numbers are set for text getters as well, as an empty list, so a number left from an
        // earlier script does not linger under the same name.
        for (const Getter &getter : getters) {
            if (!getter.text.empty())
                regn->setText(getter.op, getter.text);
            regn->setNumbers(getter.op, getter.numbers);
            // A scripted result would also stand for a text getter's size.
            if (getter.result != 0)
                regn->setResult(getter.op, getter.result);
        }
    }
    void unscript(const std::vector<Getter> &getters)
    {
        // Needed between rows that share one driver. The row refusing get_Date leaves -1 on it,
        // and script() passes over zero results, so without this reset the next row's plain Date
        // would be refused too.
        for (const Getter &getter : getters) {
            regn->setText(getter.op, L"");
            regn->setNumbers(getter.op, {});
            if (getter.result != 0)
                regn->setResult(getter.op, 0);
        }
    }
    // Makes `number` the current register, adding it to the list when the
    // list has none of that number; -1 leaves the list without a current item.
    void chooseRegister(int number)
    {
        auto *box = child<QComboBox>("cmbRegisterNumber");
        // Index -1 is how a combo box expresses "nothing selected", which the slot then sends as
        // register number -1.
        if (number < 0) {
            box->setCurrentIndex(-1);
            return;
        }
        // A negative answer means that no item carries the number. The new item gets the number as
        // its text and as its data, so the QComboSelect below can find it either way.
        if (QComboCanSelect(box, number) < 0)
            box->addItem(QString::number(number), QString::number(number));
        QComboSelect(box, number);
    }
    QString registerData() const { return child<QTextEdit>("teRegisterData")->toPlainText(); }
    QString queryResult() const { return child<QTextEdit>("teQueryResult")->toPlainText(); }
};

// Day 19 cannot be a month, so a mix-up of the first two numbers would show in the expected
// 19.12.2026.
const Getter Date{"get_Date", {19, 12, 2026}};
// All three parts are single digits and all differ, so the expected 08:05:03 checks both the zero
// padding and the order.
const Getter Time{"get_Time", {8, 5, 3}};

// One press of the register button: what the driver answers and the exact text expected from it.
struct RegisterRow
{
    int number;
    // Must name each getter whose value the text shows; they are scripted before the press and
    // cleared after it.
    std::vector<Getter> getters;
    QString text;
    // Runs the row under a Russian default locale, whose decimal comma must not get into the text.
    bool russianLocale = false;
};

// Registers by their formats; a number without a text reads nothing.
TEST_F(RegnQueryTest, RegisterTexts)
{
    // The values are picked for their formats. Error codes come out as two hex digits, 10 as 0a
    // and 255 as ff; the state 5 of register 47 as eight binary digits, 00000101. A count of -1
    // wraps to 4294967295, and 3.9 is cut to 3, not rounded to 4. The total of register 51 keeps
    // six significant digits, 1234567 giving 1.23457e+06, while 3456789012, too large for a signed
    // 32-bit integer, is printed in full.
    const std::vector<RegisterRow> rows = {
        {20, {{"get_Summ", {1234.5}}, {"get_Remainder", {0}}, {"get_Change", {0.25}}},
         "Сумма: 1234.50\nОстаток: 0.00\nСдача: 0.25"},
        {20, {{"get_Summ", {1234.5}}, {"get_Remainder", {0}}, {"get_Change", {0.25}}},
         "Сумма: 1234.50\nОстаток: 0.00\nСдача: 0.25", true},
        {1, {{"get_Summ", {100}}}, "Сумма: 100.00"},
        {6, {{"get_Count", {12}}}, "Количество: 12"},
        {43, {{"get_NetworkError", {0}}, {"get_OFDError", {10}}, {"get_FNError", {255}}},
         "Ошибка сети: 00\nОшибка ОФД: 0a\nОшибка ФН: ff"},
        {47, {{"get_SerialNumber", {}, L"9999078900001234"}, {"get_FNState", {5}}},
         "Номер ФН: 9999078900001234\nФлаги состояния ФН: 00000101"},
        {38, {{"get_PowerSupplyState", {5}}, {"get_PowerSupplyValue", {12.6}}, {"get_BatteryCharge", {80}}},
         "Состояние: работает от аккумуляторов, печать невозможна\nНапряжение: 12.6\nЗаряд аккумулятора: 80"},
        {38, {{"get_PowerSupplyState", {1}}, {"get_PowerSupplyValue", {4.25}}, {"get_BatteryCharge", {100}}},
         "Состояние: работает от аккумуляторов, печать возможна\nНапряжение: 4.25\nЗаряд аккумулятора: 100"},
        {38, {{"get_PowerSupplyState", {4}}, {"get_PowerSupplyValue", {24}}, {"get_BatteryCharge", {0}}},
         "Состояние: работает от сети\nНапряжение: 24\nЗаряд аккумулятора: 0"},
        {65, {{"get_Count", {12}}, {"get_Value", {3.9}}},
         "Количество закрытых чеков: 12\nКоличество отмененных чеков: 3"},
        {33, {{"get_Count", {-1}}}, "Количество: 4294967295"},
        {17, {Date, Time}, "Дата: 19.12.2026\nВремя: 08:05:03"},
        // Refused date and time getters: an empty date, midnight.
        {17, {{"get_Date", {19, 12, 2026}, {}, -1}, {"get_Time", {8, 5, 3}, {}, -1}}, "Дата: \nВремя: 00:00:00"},
        {18, {{"get_SessionOpened", {1}}, Date, Time}, "Смена открыта\nДата: 19.12.2026\nВремя: 08:05:03"},
        {19, {{"get_Mode", {1}}, {"get_AdvancedMode", {1}}, {"get_CheckNumber", {42}}, {"get_CheckState", {2}},
              {"get_DocNumber", {100}}},
         "Режим Регистрация / Ввод пароля (1.1)\nНомер чека: 42\nЧек возврата продажи / прихода\nНомер документа: 100"},
        {24, {{"get_RcpCharLineLength", {48}}, {"get_RcpPixelLineLength", {576}}, {"get_JrnCharLineLength", {40}},
              {"get_JrnPixelLineLength", {320}}, {"get_SlipCharLineLength", {0}}, {"get_SlipPixelLineLength", {0}}},
         "Ширина ЧЛ: 48 / 576\nШирина КЛ: 40 / 320\nШирина ПД: 0 / 0"},
        {51, {{"get_DocNumber", {7}}, {"get_CheckType", {1}}, {"get_Summ", {1234567.0}}, Date, Time,
              {"get_Value", {3456789012.0}}},
         "Номер ФД последнего сформированного чека: 7\nЧек продажи / прихода\nИтог: 1.23457e+06\n"
         "Дата и время чека: 19.12.2026 08:05\nФискальный признак: 3456789012"},
        {70, {Date, Time, {"get_DateEnd", {20, 12, 2026}}, {"get_TimeEnd", {7, 0, 0}}},
         "Дата и время открытия предыдущей смены: 19.12.2026 08:05:03\n"
         "Дата и время закрытия предыдущей смены: 20.12.2026 07:00:00"},
    };
    // A default-constructed QLocale takes the current default, so this has to be saved before the
    // loop changes it.
    const QLocale previous;
    for (const RegisterRow &row : rows) {
        // Registers 17, 20 and 38 have several rows, so the trace gives the number but the
        // expected text tells which row failed.
        SCOPED_TRACE(row.number);
        // Set anew for each row, so the Russian row does not affect those after it.
        QLocale::setDefault(row.russianLocale ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c());
        script(row.getters);
        chooseRegister(row.number);
        // A leftover error makes the empty error text below meaningful: the press itself has to
        // clear it.
        window->setError("earlier");
        pressButton(window.get(), "pbtnGetRegister");
        EXPECT_EQ(registerData(), row.text);
        // Holds for the refused date and time getters too: their failure changes the text but is
        // not reported as an error.
        EXPECT_EQ(errorText(), "");
        unscript(row.getters);
    }
    // The default locale is shared by the whole process, so later tests would inherit the last
    // row's. A failed EXPECT does not leave the loop, so this is still reached.
    QLocale::setDefault(previous);
}

TEST_F(RegnQueryTest, ARegisterWithoutATextShowsNothingAndReadsNothing)
{
    // The -1 stands for a list without a current item: the driver accepts it here, and the result
    // is still empty.
    for (int number : {0, 37, 49, 50, 62, 64, 68, 69, 71, -1}) {
        SCOPED_TRACE(number);
        chooseRegister(number);
        child<QTextEdit>("teRegisterData")->setPlainText("earlier");
        markLog();
        pressButton(window.get(), "pbtnGetRegister");
        // The full log is needed, since the default one lists puts and commands but not getters.
        const QStringList calls = log(AllCalls);
        // first() and last() need a list that is not empty, so the test stops here otherwise.
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_EQ(calls.first(), QString("put_RegisterNumber(%1)").arg(number));
        // With GetRegister as the last call, no getter was read after the command.
        EXPECT_EQ(calls.last(), "GetRegister()");
        EXPECT_EQ(registerData(), "");
        EXPECT_EQ(errorText(), "");
    }
}

// An empty list sends -1; the driver's refusal empties the result and is shown.
TEST_F(RegnQueryTest, ARefusedRegisterEmptiesTheResult)
{
    chooseRegister(-1);
    child<QTextEdit>("teRegisterData")->setPlainText("earlier");
    // The returned string is the error text the window is expected to show for this refusal.
    const QString refusal = scriptFailure("put_RegisterNumber", -3842, "Неверный номер регистра");
    markLog();
    pressButton(window.get(), "pbtnGetRegister");
    // The refused put is itself logged, and neither the other register puts nor GetRegister follow
    // it.
    EXPECT_EQ(log(), QStringList{"put_RegisterNumber(-1)"});
    EXPECT_EQ(registerData(), "");
    EXPECT_EQ(errorText(), refusal);
}

TEST_F(RegnQueryTest, StatusReport)
{
    // Paired flags get opposite values where they could be confused: Fiscal 1 with FNFiscal 0,
    // receipt paper 1 with control paper 0. The version comes from three text getters, joined as
    // 3.1.6332.
    script({{"get_Operator", {3}}, {"get_LogicalNumber", {2}}, {"get_Fiscal", {1}}, {"get_FNFiscal", {0}}, Time, Date,
            {"get_DeviceDescription", {}, L"Тестовая ККТ"}, {"get_VerHi", {}, L"3"}, {"get_VerLo", {}, L"1"},
            {"get_Build", {}, L"6332"}, {"get_SerialNumber", {}, L"0001234567"}, {"get_Mode", {1}},
            {"get_AdvancedMode", {1}}, {"get_SlotNumber", {1}}, {"get_DrawerOpened", {1}}, {"get_SessionOpened", {0}},
            {"get_CheckPaperPresent", {1}}, {"get_ControlPaperPresent", {0}}, {"get_CoverOpened", {0}},
            {"get_Model", {12}}, {"get_CheckNumber", {42}}, {"get_Session", {7}}, {"get_SummPointPosition", {2}},
            {"get_CheckState", {1}}, {"get_Summ", {123456789.0}}});
    child<QTextEdit>("teQueryResult")->setPlainText("earlier");
    pressButton(window.get(), "pbtnQueryGetStatus");
    // Compares the whole box, so the earlier text must be replaced, not added to. The sum keeps
    // six significant digits: 123456789 gives 1.23457e+08.
    EXPECT_EQ(queryResult(),
              "Кассир: 3\n"
              "Номер ККТ в зале: 2\n"
              "Касса фискализирована\n"
              "ФН не фискализирован\n"
              "Время: 08:05:03\n"
              "Дата: 19.12.2026\n"
              "Название ККТ: Тестовая ККТ\n"
              "Версия ПО ККТ: 3.1.6332\n"
              "Заводской номер: 0001234567\n"
              "Текущий режим: Регистрация / Ввод пароля (1.1)\n"
              "Соединение с ПК по порту 1\n"
              "Ящик открыт\n"
              "Смена закрыта\n"
              "Датчик ЧЛ: бумага есть\n"
              "Датчик КЛ: бумаги нет\n"
              "Крышка принтера закрыта\n"
              "Модель: 12\n"
              "Номер чека: 42\n"
              "Номер последней закрытой смены: 7\n"
              "Положение десятичной точки: 2\n"
              "Чек продажи / прихода (1)\n"
              "Текущая сумма чека: 1.23457e+08\n");
    EXPECT_EQ(errorText(), "");
}

// The other flag words of the report, and a refused status, which empties it.
TEST_F(RegnQueryTest, StatusReportFlagsAndRefusal)
{
    // Each flag is the reverse of its value in StatusReport, so the two tests together cover both
    // wordings.
    script({{"get_Fiscal", {0}}, {"get_FNFiscal", {1}}, {"get_DrawerOpened", {0}}, {"get_SessionOpened", {1}},
            {"get_CheckPaperPresent", {0}}, {"get_ControlPaperPresent", {1}}, {"get_CoverOpened", {1}}});
    pressButton(window.get(), "pbtnQueryGetStatus");
    const QStringList lines = queryResult().split('\n');
    // The report has 22 lines, each ended by a line break, so the split yields 23 parts, the last
    // one empty. ASSERT, because the checks below index into the list.
    ASSERT_EQ(lines.size(), 23);
    EXPECT_EQ(lines[2], "Касса не фискализирована");
    EXPECT_EQ(lines[3], "ФН фискализирован");
    EXPECT_EQ(lines.mid(11, 5),
              (QStringList{"Ящик закрыт", "Смена открыта", "Датчик ЧЛ: бумаги нет", "Датчик КЛ: бумага есть",
                           "Крышка принтера открыта"}));
    EXPECT_EQ(lines[22], "");

    // The getters stay scripted, so a report built in spite of the refusal would not be empty.
    const QString refusal = scriptFailure("GetStatus", -1, "Нет связи");
    pressButton(window.get(), "pbtnQueryGetStatus");
    EXPECT_EQ(queryResult(), "");
    EXPECT_EQ(errorText(), refusal);
}

// The service page's refresh: date and time from the register, or, refused,
// the fields as they were.
TEST_F(RegnQueryTest, StatusRefreshFillsDateAndTime)
{
    auto *date = child<QDateEdit>("dateEdit");
    auto *time = child<QTimeEdit>("timeEdit");
    script({Date, Time});
    pressButton(window.get(), "pbtnGetStatus");
    // The driver gives day, month, year and QDate takes year, month, day, so the numbers change
    // places.
    EXPECT_EQ(date->date(), QDate(2026, 12, 19));
    EXPECT_EQ(time->time(), QTime(8, 5, 3));
    EXPECT_EQ(errorText(), "");

    // Values unlike the first ones: if the slot read the getters after a refused GetStatus, the
    // fields would change to 1 February 2027, 09:00.
    script({{"get_Date", {1, 2, 2027}}, {"get_Time", {9, 0, 0}}});
    const QString refusal = scriptFailure("GetStatus", -1, "Нет связи");
    pressButton(window.get(), "pbtnGetStatus");
    EXPECT_EQ(date->date(), QDate(2026, 12, 19));
    EXPECT_EQ(time->time(), QTime(8, 5, 3));
    EXPECT_EQ(errorText(), refusal);
}

}  // namespace
