/*
 * Runs task files through XConvert::convertFile() and checks the records it returns. A line either
 * becomes an XML request for the device server, which QKkmControlProtocol parses back here, or is
 * answered by the reader itself, or gives no record. The reader carries state between files: the
 * kind of the open receipt, and the memory of a task file it could not remove. Tests that share
 * one reader therefore depend on the order of lines. Later tests cover reading order, deleting and
 * renaming of the file, and the restart signal of the Connect line.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "qkkmcontrolprotocol.h"
#include "qstringprint.h"
#include "temproot.h"
#include "xconvert.h"

namespace {

using Params = QMap<QString, QString>;
using C = QControlProtocol;

QString envelope(const QString &element)
{
    // Joined with + and not filled in by arg(), so a "%1" in a text stays as it is.
    return QStringLiteral("<ControlProtocol messageType=\"request\">") + element
           + QStringLiteral("</ControlProtocol>");
}

// One reader over task files in a temporary folder.
class Reader
{
public:
    Reader() { reader.setRestartPause(0); }

    // The file is closed when the local QFile goes out of scope, so the content is on disk before
    // the reader opens it. Truncate lets a test write a second task under the same name.
    QString write(const QByteArray &content, const QString &name = QStringLiteral("task.txt"))
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }

    // Reader state lives on between calls: a receipt opened in one run still names the items of
    // the next.
    QList<XConvert::strQueueData> run(const QByteArray &content)
    {
        return reader.convertFile(write(content));
    }

    // Declared before reader, so it is in place when the reader is built and outlives it.
    TempRoot root; // the reader's settings stay in the test's own root
    QTemporaryDir dir;
    XConvert reader;
};

struct Row {
    // The line break is part of the last field. So x followed directly by a break matches no
    // keyword, while a bare x at the end of the file does, and a p line without a closing ';'
    // sends the break as part of its text.
    const char *line;
    // Compared as a string, doubled spaces included. The number of fields can choose the element:
    // tmde with six values gives CloseCheckV2, with eight CloseCheck, and with three an empty
    // envelope.
    const char *element; // nullptr: no record
    // The type the server must recognise. The empty envelope reads as cmdUnknown, which must also
    // make the command invalid; where no record is expected the 0 is not looked at.
    int type;
    Params params;        // as the device server reads them
};

const Row rows[] = {
    {"x;\n", "<XReport />", C::cmdXReport, {}},
    {"X;\n", "<XReport />", C::cmdXReport, {}},
    {"n;\n", "<XReport />", C::cmdXReport, {}},
    {"x\n", nullptr, 0, {}},
    {"x", "<XReport />", C::cmdXReport, {}},
    {"z;\n", "<ZReport />", C::cmdZReport, {}},
    {"i;2.5;\n", "<CashIn Summa=\"250\" />", C::cmdCashIn, {{"Summa", "250"}}},
    {"i;-20;\n", "<CashOut Summa=\"2000\" />", C::cmdCashOut, {{"Summa", "2000"}}},
    {"i;-2.5;\n", "<CashOut Summa=\"250\" />", C::cmdCashOut, {{"Summa", "250"}}},
    {"i;0.53;\n", "<CashIn Summa=\"53\" />", C::cmdCashIn, {{"Summa", "53"}}},
    {"i;2.10;\n", "<CashIn Summa=\"210\" />", C::cmdCashIn, {{"Summa", "210"}}},
    {"i;150.15;\n", "<CashIn Summa=\"15015\" />", C::cmdCashIn, {{"Summa", "15015"}}},
    {"i;0;\n", nullptr, 0, {}},
    {"i;\n", nullptr, 0, {}},
    {"imde;-150;\n", "<CashOut Summa=\"150\" />", C::cmdCashOut, {{"Summa", "150"}}},
    {"imde;30000000000;\n", "<CashIn Summa=\"30000000000\" />", C::cmdCashIn, {{"Summa", "30000000000"}}},
    {"c;\n", "<RepeatDocument />", C::cmdRepeatDocument, {}},
    {"g;\n", "<CancelCheck />", C::cmdChancelCheck, {}},
    {"b;1;Иванов;\n", "<OpenCheck operator=\"Иванов\" type=\"ReturnSale\" isprint=\"1\" />", C::cmdOpenCheck,
     {{"operator", "Иванов"}, {"type", "ReturnSale"}, {"isprint", "1"}}},
    {"b;0;К;0;\n", "<OpenCheck operator=\"К\" type=\"Sale\" isprint=\"0\" />", C::cmdOpenCheck, {{"isprint", "0"}}},
    {"b;0;К;7;\n", "<OpenCheck operator=\"К\" type=\"Sale\" isprint=\"1\" />", C::cmdOpenCheck, {{"isprint", "1"}}},
    {"b;7;К;\n", "<OpenCheck operator=\"К\" type=\"\" isprint=\"1\" />", C::cmdOpenCheck, {{"type", ""}}},
    {"b;1;\n", nullptr, 0, {}},
    {"s;Молоко;12.34;1.5;1;\n",
     "<Sale Text=\"Молоко\" Price=\"1234\" Amount=\"1500\" Group=\"1\" Tax1=\"1\" Tax2=\"0\" Tax3=\"0\" Tax4=\"0\" />",
     C::cmdSale, {{"Text", "Молоко"}, {"Price", "1234"}, {"Amount", "1500"}, {"Group", "1"}, {"Tax1", "1"}}},
    {"s;Хлеб;150.15;0.251;2;3;\n",
     "<Sale Text=\"Хлеб\" Price=\"15015\" Amount=\"251\" Group=\"3\" Tax1=\"2\" Tax2=\"0\" Tax3=\"0\" Tax4=\"0\" />",
     C::cmdSale, {{"Price", "15015"}, {"Amount", "251"}, {"Group", "3"}, {"Tax1", "2"}}},
    {"sale;Хлеб;1;1;2;3;4;\n",
     "<Sale Text=\"Хлеб\" Price=\"100\" Amount=\"1000\" Group=\"1\" Tax1=\"2\" Tax2=\"0\" Tax3=\"0\" Tax4=\"0\" />",
     C::cmdSale, {{"Group", "1"}}},
    {"s;%1 скидка %2;0.1;2;1;\n",
     "<Sale Text=\"%1 скидка %2\" Price=\"10\" Amount=\"2000\" Group=\"1\" Tax1=\"1\" Tax2=\"0\" Tax3=\"0\" Tax4=\"0\" />",
     C::cmdSale, {{"Text", "%1 скидка %2"}, {"Price", "10"}, {"Amount", "2000"}}},
    {"s;Хлеб;1;1;\n", nullptr, 0, {}},
    {"smde;Сок;5300;1000;1;2;\n", "<Sale Text=\"Сок\" Price=\"5300\" Amount=\"1000\" Group=\"2\" Tax1=\"1\" />",
     C::cmdSale, {{"Price", "5300"}, {"Amount", "1000"}, {"Group", "2"}, {"Tax1", "1"}}},
    {"salemde;Сок;5300;1000;1;2;3;\n", "<Sale Text=\"Сок\" Price=\"5300\" Amount=\"1000\" Group=\"2\" Tax1=\"1\" />",
     C::cmdSale, {{"PositionType", "0"}}},
    {"smde;Сок;5300;1000;1;2;3;4;\n",
     "<Sale Text=\"Сок\" Price=\"5300\" Amount=\"1000\" Group=\"2\" Tax1=\"1\" PositionType=\"3\" "
     "PositionPaymentType=\"4\" Tax4=\"0\" />",
     C::cmdSale, {{"PositionType", "3"}, {"PositionPaymentType", "4"}, {"Tax4", "0"}}},
    {"smde;Сок;1;1;1;\n", nullptr, 0, {}},
    {"p;Привет;\n", "<PrintTextLine Text=\"Привет\" />", C::cmdPrintTextLine, {{"Text", "Привет"}}},
    {"p;Привет\n", "<PrintTextLine Text=\"Привет\n\" />", C::cmdPrintTextLine, {{"Text", "Привет\n"}}},
    {"p;Он сказал \"да\";\n", "<PrintTextLine Text=\"Он сказал ''да''\" />", C::cmdPrintTextLine,
     {{"Text", "Он сказал ''да''"}}},
    {"pm;Длинный;\n", "<PrintTextLineLong Text=\"Длинный\" />", C::cmdPrintTextLineLong, {{"Text", "Длинный"}}},
    {"print_bold;Ж;\n", "<PrintTextLineBold Text=\"Ж\" />", C::cmdPrintTextLineBold, {{"Text", "Ж"}}},
    {"print_font;2;Текст;\n", "<PrintTextLineFont FontId=\"2\"  Text=\"Текст\"  />", C::cmdPrintTextLineFont,
     {{"FontId", "2"}, {"Text", "Текст"}}},
    {"t;100.5;2;\n",
     "<CloseCheck Text=\"\" Discount=\"0\" SummaCash=\"0\" Summa2=\"0\" Summa3=\"10050\" Summa4=\"0\" "
     "Tax1=\"0\" Tax2=\"0\" Tax3=\"0\" Tax4=\"0\" />",
     C::cmdCloseCheck, {{"Summa3", "10050"}, {"SummaCash", "0"}}},
    {"t;1;5;\n",
     "<CloseCheck Text=\"\" Discount=\"0\" SummaCash=\"100\" Summa2=\"0\" Summa3=\"0\" Summa4=\"0\" "
     "Tax1=\"0\" Tax2=\"0\" Tax3=\"0\" Tax4=\"0\" />",
     C::cmdCloseCheck, {{"SummaCash", "100"}}},
    {"tmde;500;1;\n",
     "<CloseCheck Text=\"\" Discount=\"0\" SummaCash=\"0\" Summa2=\"500\" Summa3=\"0\" Summa4=\"0\" "
     "Tax1=\"0\" Tax2=\"0\" Tax3=\"0\" Tax4=\"0\" />",
     C::cmdCloseCheck, {{"Summa2", "500"}}},
    {"tmde;1;2;3;4;5;6;\n",
     "<CloseCheckV2 Text=\"\" SummaCash=\"1\" SummaElectro=\"2\" SummaPresale=\"3\" SummaPostsale=\"4\" "
     "SummaVstr=\"5\" SNO=\"6\" />",
     C::cmdCloseCheckV2,
     {{"SummaCash", "1"}, {"SummaElectro", "2"}, {"SummaPresale", "3"}, {"SummaPostsale", "4"},
      {"SummaVstr", "5"}, {"SNO", "6"}}},
    {"tmde;1;2;3;4;5;6;7;8;\n",
     "<CloseCheck Text=\"\" Discount=\"0\" SummaCash=\"1\" Summa2=\"2\" Summa3=\"3\" Summa4=\"4\" "
     "Tax1=\"5\" Tax2=\"6\" Tax3=\"7\" Tax4=\"8\" />",
     C::cmdCloseCheck, {{"Summa4", "4"}, {"Tax1", "5"}, {"Tax4", "8"}}},
    {"tmde;1;2;3;\n", "", C::cmdUnknown, {}},
    {"m;193;\n", "<getMoneyReg idReg=\"193\" />", C::cmdGetMoneyReg, {{"idReg", "193"}}},
    {"a;\n", "<GetNotClearedSumma />", C::cmdGetNotClearedSumma, {}},
    {"d;\n", "<getDeviceStatus />", C::cmdGetDeviceStatus, {}},
    {"load_image;QUJD;\n", "<LoadImage Image=\"QUJD\" />", C::cmdLoadImage, {{"Image", "QUJD"}}},
    {"print_image;40;\n", "<PrintImage StartLine=\"1\" EndLine=\"40\"  />", C::cmdPrintImage,
     {{"StartLine", "1"}, {"EndLine", "40"}}},
    {"open_cash_box;1;\n", "<OpenCashBox BoxId=\"1\" />", C::cmdOpenCashBox, {{"BoxId", "1"}}},
    {"cut_check;\n", "<CutCheck />", C::cmdCutCheck, {}},
    {"feed;3;\n", "<FeedDocument Positions=\"3\" />", C::cmdFeedDocument, {{"Positions", "3"}}},
    {"rep_sections;\n", "<SectionsReport />", C::cmdSectionsReport, {}},
    {"continue_print;\n", "<ContinuePrint />", C::cmdContinuePrint, {}},
    {"open_session;\n", "<OpenSession />", C::cmdOpenSession, {}},
    {"open_session_fn;\n", "<OpenSessionFN />", C::cmdOpenSessionFN, {}},
    {"set_tlv;1008;7;mail@example.test;\n", "<SetTLV  tag=\"1008\"  type=\"7\"  data=\"mail@example.test\"  />",
     C::cmdSetTLV, {{"tag", "1008"}, {"type", "7"}, {"data", "mail@example.test"}}},
    {"set_tlv;1008;7;\n", nullptr, 0, {}},
    {"correction;1500;docOut;\n", "<CorrectionCheck  type=\"docOut\"  summa=\"1500\"  />", C::cmdCorrectionCheck,
     {{"type", "docOut"}, {"summa", "1500"}}},
    {"get_fiscal_mark;12;\n", "<GetFiskalMarkById  doc_id=\"12\"  />", C::cmdGetFiskalMarkById, {{"doc_id", "12"}}},
    {"get_num_sale_check;\n", "<GetNumSaleCheck  />", C::cmdGetNumSaleCheck, {}},
    {"get_num_returnsale_check;\n", "<GetNumReturnSaleCheck  />", C::cmdGetNumReturnSaleCheck, {}},
    {"get_num_buy_check;\n", "<GetNumBuyCheck  />", C::cmdGetNumBuyCheck, {}},
    {"get_num_returnbuy_check;\n", "<GetNumReturnBuyCheck  />", C::cmdGetNumReturnBuyCheck, {}},
    {"print_clishe;\n", "<PrintClishe  />", C::cmdPrintClishe, {}},
    {"print_reklama;\n", "<PrintReklama  />", C::cmdPrintReklama, {}},
    {"PrintQR;https://example.test/q;\n", "<PrintQR data=\"https://example.test/q\"  />", C::cmdPrintQR,
     {{"data", "https://example.test/q"}}},
    {"unknown;1;\n", nullptr, 0, {}},
    {"\n", nullptr, 0, {}},
};

} // namespace

TEST(TaskLines, EachKeywordGivesItsExactRequestAndTheServerReadsItBack)
{
    // One reader serves all rows, so their order counts: b;1 switches items to ReturnSale, and the
    // b;0 rows after it switch back before the first s row expects a Sale element.
    Reader r;
    const QKkmControlProtocol server;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        const QList<XConvert::strQueueData> records = r.run(row.line);
        if (!row.element) {
            EXPECT_TRUE(records.isEmpty());
            continue;
        }
        ASSERT_EQ(1, records.size());
        const XConvert::strQueueData &record = records.first();
        EXPECT_EQ(envelope(QString::fromUtf8(row.element)), record.requestText);
        // The keyword is reported as written, so X stays in upper case though it gives the same
        // request as x.
        EXPECT_EQ(QString::fromUtf8(row.line).split(';').first(), record.commandWord);
        EXPECT_TRUE(record.answerCode.isEmpty());

        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(record.requestText));
        const QControlProtocol::kkmCommand command = server.parseCommand(doc);
        EXPECT_EQ(row.type, command.type);
        EXPECT_EQ(row.type != C::cmdUnknown, command.isValid);
        for (auto it = row.params.begin(); it != row.params.end(); ++it)
            EXPECT_EQ(it.value(), command.params.value(it.key())) << it.key().toStdString();
    }
}

// Texts are written into attributes so that the server reads back exactly
// what the task line says, whatever characters it holds.
TEST(TaskLines, TextsWithMarkupCharactersReachTheServerUnchanged)
{
    // No entity can be written: ";" ends a field.
    const char *const texts[] = {"M&M's", "a<b", "a>b", "5 \"звёзд\"", "it's", "Щи & каша <горячие>",
                                 "&lt", "]]>", "<!--"};
    struct Field {
        const char *line; // %1 is the text
        const char *attribute;
    };
    // Where %1 stands twice, arg() puts the text in both fields, and the two attributes are
    // checked as separate rows. The sum of a correction stays 1, since a sum that does not parse
    // would be refused; fields such as idReg or Positions go through without a number check.
    const Field fields[] = {
        {"s;%1;1;1;1;", "Text"},       {"smde;%1;100;1000;1;1;", "Text"}, {"b;0;%1;", "operator"},
        {"p;%1;", "Text"},             {"pm;%1;", "Text"},                {"print_bold;%1;", "Text"},
        {"print_font;%1;%1;", "Text"}, {"print_font;%1;%1;", "FontId"},   {"set_tlv;%1;1;%1;", "data"},
        {"set_tlv;%1;1;%1;", "tag"},   {"correction;1;%1;", "type"},      {"PrintQR;%1;", "data"},
        {"load_image;%1;", "Image"},   {"m;%1;", "idReg"},                {"feed;%1;", "Positions"},
        {"open_cash_box;%1;", "BoxId"}, {"print_image;%1;", "EndLine"},
    };
    Reader r;
    const QKkmControlProtocol server;
    for (const Field &f : fields) {
        for (const char *text : texts) {
            const QString line = QString::fromUtf8(f.line).arg(QString::fromUtf8(text));
            SCOPED_TRACE(line.toStdString());
            const QList<XConvert::strQueueData> records = r.run(line.toUtf8());
            ASSERT_EQ(1, records.size());
            QDomDocument doc;
            // An unescaped less-than sign or ampersand in an attribute would already fail here,
            // before a value is compared.
            ASSERT_TRUE(doc.setContent(records.first().requestText)) << records.first().requestText.toStdString();
            const QControlProtocol::kkmCommand command = server.parseCommand(doc);
            QString expected = QString::fromUtf8(text);
            expected.replace('"', "''"); // as the file reader turns them
            EXPECT_EQ(expected, command.params.value(f.attribute)) << f.attribute;
        }
    }
}

TEST(TaskLines, LinesThatSendNothingAreAnsweredAtOnce)
{
    Reader r;
    // Five lines, two records: unknown matches no keyword, the s line lacks fields and a zero sum
    // has nothing to move.
    const QList<XConvert::strQueueData> records = r.run("e;\nConnect;3;\nunknown;1;\ns;short;\ni;0;\n");
    ASSERT_EQ(2, records.size()) << "unknown and short lines stay unanswered";
    EXPECT_EQ("e", records[0].commandWord);
    EXPECT_EQ("0;Чек завершён", records[0].answerCode);
    EXPECT_EQ("Connect", records[1].commandWord);
    EXPECT_EQ("0;Перезапуск кассового сервера запрошен", records[1].answerCode);
    for (const XConvert::strQueueData &record : records)
        EXPECT_TRUE(record.requestText.isEmpty());
}

TEST(TaskLines, NumbersThatDoNotParseRefuseTheLineNamingTheField)
{
    struct Refusal {
        const char *line;
        const char *answerCode;
    };
    // The message quotes the text as written and names the field: Summa for i, lower-case summa
    // for correction, SummaPresale or Summa4 for tmde by its field count. An empty number is
    // refused like a malformed one and leaves nothing after the colon. A blank inside a number is
    // an error too, as in "1 500".
    const Refusal refusals[] = {
        {"i;12,50;\n", "2;Неверное число в поле Summa: 12,50"},
        {"imde;1.5e3;\n", "2;Неверное число в поле Summa: 1.5e3"},
        {"s;Хлеб;1,5;1;1;\n", "2;Неверное число в поле Price: 1,5"},
        {"s;Хлеб;1;один;1;\n", "2;Неверное число в поле Amount: один"},
        {"s;Хлеб;;1;1;\n", "2;Неверное число в поле Price: "},
        {"smde;Сок;53.00.1;1000;1;2;\n", "2;Неверное число в поле Price: 53.00.1"},
        {"t;abc;1;\n", "2;Неверное число в поле Summa: abc"},
        {"tmde;1;2;x;4;5;6;\n", "2;Неверное число в поле SummaPresale: x"},
        {"tmde;1;2;3;4-;5;6;7;8;\n", "2;Неверное число в поле Summa4: 4-"},
        {"correction;1 500;docIn;\n", "2;Неверное число в поле summa: 1 500"},
        {"i;99999999999999999;\n", "2;Неверное число в поле Summa: 99999999999999999"},
        {"Connect;2a;\n", "2;Неверный номер конфигурации: 2a"},
        {"Connect;;;\n", "2;Неверный номер конфигурации: "},
    };
    Reader r;
    QSignalSpy restarts(&r.reader, &XConvert::sigRestartCore);
    for (const Refusal &refusal : refusals) {
        SCOPED_TRACE(refusal.line);
        const QList<XConvert::strQueueData> records = r.run(refusal.line);
        ASSERT_EQ(1, records.size());
        EXPECT_EQ(QString::fromUtf8(refusal.line).split(';').first(), records.first().commandWord);
        EXPECT_EQ(QString::fromUtf8(refusal.answerCode), records.first().answerCode);
        EXPECT_TRUE(records.first().requestText.isEmpty()) << "nothing goes to the device server";
    }
    // A Connect line with a bad number must not restart the server on its way to being refused.
    EXPECT_EQ(0, restarts.count());
}

TEST(TaskLines, FixedPointTextIsExactAndRoundsHalfAwayFromZero)
{
    struct Case {
        const char *text;
        int decimals;
        bool ok;
        qint64 value;
    };
    // 1.005 with two decimals is exactly 100.5 and rounds to 101, while a product in double falls
    // just short of 100.5 and would give 100. The whole part may have fifteen digits:
    // 999999999999999 passes, and 1000000000000000 is refused although times 100 it would fit a
    // qint64. Blanks around the number are accepted; a comma, an exponent, hex and Arabic-Indic
    // digits are not.
    const Case cases[] = {
        {"0.53", 2, true, 53},     {"2.10", 2, true, 210},      {"150.15", 2, true, 15015},
        {"0.251", 3, true, 251},   {"1.005", 2, true, 101},     {"-1.005", 2, true, -101},
        {"1.0049", 2, true, 100},  {" 7 \n", 2, true, 700},      {"+3", 0, true, 3},
        {".5", 2, true, 50},       {"5.", 2, true, 500},        {"12.5", 0, true, 13},
        {"-0.004", 2, true, 0},    {"999999999999999", 2, true, 99999999999999900},
        {"12,50", 2, false, 0},    {"", 2, false, 0},           {"-", 2, false, 0},
        {".", 2, false, 0},        {"1.2.3", 2, false, 0},      {"1e3", 2, false, 0},
        {"0x10", 0, false, 0},     {"1000000000000000", 2, false, 0}, {"١٢", 0, false, 0},
    };
    for (const Case &c : cases) {
        // Starts as the opposite of the expected result, so a call that leaves it untouched fails.
        bool ok = !c.ok;
        const qint64 value = XConvert::parseFixedPoint(QString::fromUtf8(c.text), c.decimals, &ok);
        EXPECT_EQ(c.ok, ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.value, value) << c.text;
        }
    }
}

TEST(TaskLines, ReceiptKindNamesItemsUntilTheReceiptEndsAcrossFiles)
{
    Reader r;
    // Reduces records to a string of element names, with the type added to OpenCheck. An empty
    // envelope has no child element, so it adds an empty name, which shows as an extra space.
    auto elements = [](const QList<XConvert::strQueueData> &records) {
        QStringList names;
        for (const XConvert::strQueueData &record : records) {
            if (record.requestText.isEmpty())
                continue; // answered by the reader itself
            QDomDocument doc;
            doc.setContent(record.requestText);
            const QDomElement e = doc.documentElement().firstChildElement();
            names << (e.tagName() == "OpenCheck" ? "OpenCheck:" + e.attribute("type") : e.tagName());
        }
        return names.join(' ');
    };
    // Receipt type 1 renames the s line to ReturnSale; t ends the receipt, so the item after it is
    // a plain Sale again.
    EXPECT_EQ("OpenCheck:ReturnSale ReturnSale CloseCheck Sale",
              elements(r.run("b;1;К;\ns;A;1;1;1;\nt;1;0;\ns;B;1;1;1;\n")));
    EXPECT_EQ("OpenCheck:Buy", elements(r.run("b;2;К;\n")));
    EXPECT_EQ("Buy", elements(r.run("s;A;1;1;1;\n"))) << "the kind survives into the next file";
    // The Buy is left from the b;2 line two runs earlier, and smde follows the kind just as s
    // does.
    EXPECT_EQ("OpenCheck: Buy", elements(r.run("b;7;К;\nsmde;A;1;1;1;1;\n"))) << "an unknown type changes nothing";
    // e sends no request, so it is missing from the string, yet it ends the receipt too.
    EXPECT_EQ("Sale", elements(r.run("e;\ns;A;1;1;1;\n")));
    // The trailing space is the bare close: tmde with three values has no element in its envelope.
    EXPECT_EQ("OpenCheck:ReturnBuy ", elements(r.run("b;3;К;\ntmde;1;2;3;\n")));
    EXPECT_EQ("Sale", elements(r.run("s;A;1;1;1;\n"))) << "even a bare close ends the receipt";
}

TEST(TaskFiles, AreReadInLineOrderAndDeleted)
{
    Reader r;
    // The explicit length keeps what follows the NUL inside the array and drops only the
    // terminator; built from the pointer alone, the task would end at the NUL. The last z has no
    // line break and still counts.
    static const char content[] = "x;\r\nzz;\np;Раз\0два;\nz";
    const QString path = r.write(QByteArray(content, sizeof(content) - 1));
    const QList<XConvert::strQueueData> records = r.reader.convertFile(path);
    ASSERT_EQ(3, records.size());
    EXPECT_EQ(envelope("<XReport />"), records[0].requestText);
    EXPECT_EQ(envelope("<PrintTextLine Text=\"Раз\" />"), records[1].requestText) << "a NUL ends the line";
    EXPECT_EQ(envelope("<ZReport />"), records[2].requestText);
    EXPECT_EQ(QStringList({"x", "p", "z"}),
              QStringList({records[0].commandWord, records[1].commandWord, records[2].commandWord}));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(TaskFiles, AMissingFileYieldsNothing)
{
    Reader r;
    QSignalSpy errors(&r.reader, &XConvert::sigError);
    EXPECT_TRUE(r.reader.convertFile(r.dir.filePath("absent.txt")).isEmpty());
    ASSERT_EQ(1, errors.count());
    EXPECT_EQ("Ошибка открытия файла с заданием для печати чека", errors.first().first().toString());
}

namespace {

// A file system on which the task file cannot be deleted, and optionally not renamed.
class StickyReader : public XConvert
{
public:
    bool canRename = true;
    int removeAttempts = 0;

protected:
    // Reports failure without touching the file, which makes convertFile() go on to its further
    // attempts and then to the rename.
    bool removeTaskFile(QFile &) override
    {
        ++removeAttempts;
        return false;
    }
    bool renameTaskFile(QFile &file, const QString &newName) override
    {
        return canRename && XConvert::renameTaskFile(file, newName);
    }
};

} // namespace

TEST(TaskFiles, AnUndeletableFileIsRenamedBad)
{
    TempRoot root;
    QTemporaryDir dir;
    const QString path = dir.filePath("1.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x;\n");
    // The QFile stays in scope to the end of the test, so it is closed by hand to get the content
    // on disk before the reader opens the path.
    file.close();

    StickyReader reader;
    EXPECT_EQ(1, reader.convertFile(path).size());
    EXPECT_EQ(3, reader.removeAttempts);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(path + "_bad"));
}

TEST(TaskFiles, AFileThatCanBeNeitherDeletedNorRenamedRunsOnlyOnce)
{
    TempRoot root;
    QTemporaryDir dir;
    const QString path = dir.filePath("1.txt");
    // ASSERT_TRUE returns from the lambda only, not from the test, and needs it to return void.
    // The QFile closes on leaving, ahead of the next convertFile().
    auto write = [&](const QByteArray &content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    };
    write("x;\n");
    StickyReader reader;
    reader.canRename = false;
    EXPECT_EQ(1, reader.convertFile(path).size());
    ASSERT_TRUE(QFile::exists(path));
    // The task file is still there with the same content, so the reader has to remember it.
    EXPECT_TRUE(reader.convertFile(path).isEmpty()) << "the same receipt is never printed twice";

    // As long as the first task, three bytes, so size alone cannot tell the two apart.
    write("z;\n");
    EXPECT_EQ(1, reader.convertFile(path).size()) << "new content under the old name is a new task";
}

TEST(TaskFiles, ConnectAsksForARestartWithItsConfigurationNumber)
{
    Reader r;
    QSignalSpy restarts(&r.reader, &XConvert::sigRestartCore);
    // Connect is taken in either case, and "--" passes where a number is expected. The last line
    // has no closing ';', yet the signal carries a plain 17 without the line break, unlike the
    // text of a p line.
    const QList<XConvert::strQueueData> records = r.run("Connect;2;\nconnect;--;\nConnect;17\n");
    ASSERT_EQ(3, records.size());
    for (const XConvert::strQueueData &record : records) {
        EXPECT_TRUE(record.requestText.isEmpty());
        EXPECT_EQ("0;Перезапуск кассового сервера запрошен", record.answerCode);
    }
    // No event loop runs in between, so the signals must have been sent by the time convertFile()
    // returns.
    ASSERT_EQ(3, restarts.count());
    EXPECT_EQ("2", restarts[0].first().toString());
    EXPECT_EQ("--", restarts[1].first().toString());
    EXPECT_EQ("17", restarts[2].first().toString());
}
