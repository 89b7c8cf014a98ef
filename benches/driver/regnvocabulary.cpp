/*
 * Builds the texts that fill the bench's selection lists, as strings of "key:label;" items. Lists
 * with literal keys pass through source(), lists keyed by driver constants through withKeys(), and
 * the long numbered ones are expanded from runs by vocabularyFromRuns(). All of it happens during
 * static initialization, so objects of other source files must not read these strings while they
 * are being initialized themselves: the order between source files is not fixed.
 */
#include "regnvocabulary.h"

#include "regnvocabularyruns.h"
#include "regntypes.h"

#include <QCoreApplication>

using namespace Nox::Regn;

namespace {

// The source text is what the lists show: no translation is loaded yet.
QString source(const char *text)
{
    // translate() is static and returns the source text when no translation is found, so it can be
    // called before an application object exists.
    return QCoreApplication::translate("RegnVocabulary", text);
}

// Placeholders %1, %2 … of the source text take driver constants, in order.
QString withKeys(const char *text, std::initializer_list<int> keys)
{
    // Each arg() call fills the lowest-numbered placeholder left, so the constants must stand in
    // placeholder order: for "%1:A;%2:B;" and keys 5 and 8 the steps are "5:A;%2:B;" and
    // "5:A;8:B;". Two swapped constants would swap their labels without any error, and a missing
    // one would leave its placeholder in the list.
    QString filled = source(text);
    for (int key : keys)
        filled = filled.arg(key);
    return filled;
}

}  // namespace

// A const at namespace scope is local to its source file unless declared extern first, so a new
// list also needs its line in the header.
const QString operationTypes = source(
    "0:Приход;1:Расход;2:Возврат прихода;3:Возврат расхода;4:Коррекция прихода;5:Коррекция расхода;"
    "6:Коррекция возврата прихода;7:Коррекция возврата расхода;");

const QString modes = withKeys(
    "%1:Выбора;%2:Регистрации;%3:Отчетов без гашения;%4:Отчетов с гашением;%5:Программирования;"
    "%6:Доступа к ФП/Ввода ЗН;%7:Доступа к ЭКЛЗ/ФН;%8:Дополнительный;",
    {ModeSelect, ModeRegistration, ModeXReport, ModeZReport, ModeProgramming, ModeFiscalMemory,
     ModeFiscalStorage, ModeAdditional});

// Qt reads up to two digits after the percent sign, so %10 is the tenth key and not the first key
// followed by a 0.
const QString chequeTypes = withKeys(
    "%1:Продажа / приход;%2:Возврат продажи / прихода;%3:Анулирование продажи;%4:Покупка / расход;"
    "%5:Возврат покупки / расхода;%6:Аннулирование покупки;%7:Коррекция прихода;%8:Коррекция возврата прихода;"
    "%9:Коррекция расхода;%10:Коррекция возврата расхода;",
    {ChequeSale, ChequeReturn, ChequeAnnulate, ChequeBuy, ChequeBuyReturn, ChequeBuyAnnulate, ChequeCorrection,
     ChequeReturnCorrection, ChequeBuyCorrection, ChequeBuyReturnCorrection});

const QString paymentTypes = source(
    "0:Наличными;1:Тип оплаты 1;2:Тип оплаты 2;3:Тип оплаты 3;4:Тип оплаты 4;5:Тип оплаты 5;6:Тип оплаты 6;"
    "7:Тип оплаты 7;8:Тип оплаты 8;9:Тип оплаты 9;");

const QString discountTypes = withKeys("%1:Сумма;%2:Процент;", {DiscountSumm, DiscountPercent});

const QString destinations = withKeys("%1:На чек;%2:На позицию;", {DestinationCheque, DestinationPosition});

const QString textWraps = source("0:Нет переноса;1:По словам;2:По строке;");

const QString alignments = withKeys("%1:По левому краю;%2:По центру;%3:По правому краю;",
                                    {AlignLeft, AlignCenter, AlignRight});

// The keys are the numbers sent as ReportType and have gaps, such as 11 to 34, so a position in
// the list does not stand for a key.
const QString registrationReports = source(
    "0:Гашение контрольной ленты;1:Суточный отчет с гашением;2:Отчет без гашения;7:Отчет по секциям;"
    "8:Отчет по кассирам;10:Отчет по часам;11:Отчет по кол-ву;34:Печать документа по номеру;"
    "35:Печать КЛ полностью;36:Печать КЛ сокращенно;38:Служебный отчет;39:Электронный отчет с SD;"
    "50:ЭЖ по диапазону документов;51:ЭЖ по диапазону смен;");

const QString fiscalEklzReports = source(
    "3:ФП краткий по датам;4:ФП краткий по сменам;5:ФП полный по датам;6:ФП полный по сменам;"
    "22:ЭКЛЗ итоги активации;23:ЭКЛЗ итоги смены;24:ЭКЛЗ контрольная лента смены;25:ЭКЛЗ документ по номеру КПК;"
    "26:ЭКЛЗ по датам краткий по отделам;27:ЭКЛЗ по датам полный по отделам;"
    "28:ЭКЛЗ по датам краткий по итогам смен;29:ЭКЛЗ по датам полный по итогам смен;"
    "30:ЭКЛЗ по сменам краткий по отделам;31:ЭКЛЗ по сменам полный по отделам;"
    "32:ЭКЛЗ по сменам краткий по итогам смен;33:ЭКЛЗ по сменам полный по итогам смен;");

const QString dataReports = source("19:ПО ККТ;20:ПО модуля ККТ;41:Данные ЭЖ;46:Последний чек;");

const QString unitTypes = source(
    "1:Процессор с внутренним ПО ККТ;2:Процессор управления фискальной памятью;"
    "3:Bootblock процессора в внутренним ПО;4:Процессор управления принтером;"
    "5:Bootblock процессора управления принтером;");

// Twelve placeholders need twelve constants; a new type takes the next number and a constant in
// the same place.
const QString barcodeTypes = withKeys(
    "%1:EAN8;%2:EAN13;%3:UPCA;%4:Code39;%5:QR Code;%6:PDF 417;%7:ITF14;%8:Interleaved 2 of 5;%9:UPCE;"
    "%10:Codabar;%11:Code93;%12:Code128;",
    {BarcodeEan8, BarcodeEan13, BarcodeUpcA, BarcodeCode39, BarcodeQr, BarcodePdf417, BarcodeItf14,
     BarcodeInterleaved2of5, BarcodeUpcE, BarcodeCodabar, BarcodeCode93, BarcodeCode128});

// The percent signs here are plain text; source() fills nothing in, so they need no care.
const QString barcodeQRCorrections = source("0:По настройке;1:~20% (L);2:~37% (M);3:~55% (Q);4:~65% (H);");

const QString barcodeQREncodings = source("0:ISO8859;1:UTF-8;");

const QString barcodeQREncodingModes = source("0:Числовой;1:Буквенно-числовой;2:8-битный;3:ECI;");

const QString barcodePDFPackingMode = source("0:Автоматический;1:Текстовый;2:Бинарный;3:Числовой;");

const QString printPurpose = withKeys("%1:Только на ЧЛ;%2:Только на КЛ;%3:На ЧЛ и КЛ;",
                                      {PrintReceipt, PrintJournal, PrintBoth});

const QString fontHeights = source("0:По настройке;1:Растянутый;2:Единичный;");

const QString fieldFormat = withKeys(
    "%1:Целое (BCD);%2:Строка (тип 1);%3:Массив байтов;%4:Целое (BIN);%5:Строка (тип 2);",
    {FieldBcd, FieldText, FieldRaw, FieldBinary, FieldText866});

const QString connectorTypes = source("0:USB;1:Ethernet;2:RS232 (дисплейный порт);");

// A run with keys 5 to 7, label "X %1" and first number 1 stands for "5:X 1;6:X 2;7:X 3;". The
// function supplying the runs is called before main(), so its data must be ready by then.
const QString values = vocabularyFromRuns(valueRuns());

const QString captions = vocabularyFromRuns(captionRuns());

const QString registers = vocabularyFromRuns(registerRuns());

const QString fileOpenModes = source("0:На чтение;1:На запись;2:На чтение и запись;");

const QString fileOpenTypes = source("0:Открыть существующий;1:Создать новый;");

// Keys start at 1 here and at 0 in the next list, so take the key and not the row.
const QString counterTypes = source("1:Постоянный;2:Сбрасываемый;");

const QString stepCounterTypes = source("0:Общее кол-во шагов;1:Кол-во шагов вперед;");

const QString powerSupplyTypes = source("0:Внешний блок питания;1:Батарея часов;2:Встроенные аккумуляторы;");

// Pin pad, modem and Wi-Fi share one numbering of their exchange modes.
const QString externalPortModes = withKeys("%1:Выключен;%2:Синхронно;%3:Асинхронно;",
                                           {PinPadOff, PinPadSync, PinPadAsync});

const QString modemConnectionTypes = source("1:TCP/IP;2:UDP;");

const QString fiscalPropertyTypes = withKeys(
    "%1:Сырые данные;%2:Беззнаковое целое (0..255);%3:Беззнаковое целое (0..65535);"
    "%4:Беззнаковое целое (0..4294967295);%5:UnixTime;%6:Строка;",
    {FiscalHex, FiscalByte, FiscalWord, FiscalDword, FiscalUnixTime, FiscalString});

// The key ends at the first colon; the 7 and the 9 belong to the labels.
const QString counterDimensions = source("0:7 BCD;1:9 BCD;");

// Keys 22 and 25 also occur in fiscalEklzReports under other labels, though both lists feed the
// same ReportType property.
const QString fnReportTypes = source(
    "22:Отчет о регистрации/перерегистрации;25:Документ по номеру;42:Состояние расчетов;"
    "45:Диагностика соединения с ОФД;47:Счетчики итогов смены;48:Счетчики итогов ФН;"
    "49:Счетчики по непереданным ФД;");

const QString taxModes = source("0:На позицию;1:На единицу;");

// A percent sign in these labels is followed by a semicolon, which keeps arg() from taking it for
// a placeholder; a digit right after it would be filled in.
const QString taxNumbersFull = withKeys(
    "%1:По секции;%2:НДС 0%;%3:НДС 10%;%4:НДС 18%;%5:Без НДС;%6:НДС 110/10;%7:НДС 118/18;",
    {TaxByDepartment, TaxVat0, TaxVat10, TaxVat18, TaxNone, TaxVat10of110, TaxVat18of118});

// The list above without its first item, so the same tax sits one row higher here and only the key
// identifies it.
const QString taxNumbers = withKeys(
    "%1:НДС 0%;%2:НДС 10%;%3:НДС 18%;%4:Без НДС;%5:НДС 110/10;%6:НДС 118/18;",
    {TaxVat0, TaxVat10, TaxVat18, TaxNone, TaxVat10of110, TaxVat18of118});

// Given as Unicode code points, », ¶ and ¥, so they do not depend on the encoding of this source
// file.
const QChar DoubleWidthChar(0x00BB);
const QChar PictureNumChar(0x00B6);
const QChar BarcodeNumChar(0x00A5);

// A bare file name; the folder has to be put in front of it before opening.
const QString RegnConfigName("regn.cfg");
