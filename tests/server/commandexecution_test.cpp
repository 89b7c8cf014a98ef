/*
 * Follows a request from XML text through the protocol parser and the command executor to a fake
 * plug-in, then checks the recorded call and the answer document. Accepted requests must produce
 * one recorded call and an answer with error id 0. Refused ones must leave the record empty and
 * produce the server's own error document. The last test takes an answer through its wire text and
 * back into a document.
 */
#include <gtest/gtest.h>

#include <QDomDocument>

#include "commandexecutor.h"
#include "fakeplugin.h"
#include "qcontrolprotocol.h"
#include "qkkmcontrolprotocol.h"
#include "sslserver.h"

namespace {

// Wraps the element in a valid envelope and uses the real parser, so a case exercises attribute
// defaults and conversions as well as the executor.
QControlProtocol::kkmCommand parse(const QString &element)
{
    QDomDocument request;
    request.setContent(QStringLiteral("<ControlProtocol messageType=\"request\">%1</ControlProtocol>")
                           .arg(element));
    return QKkmControlProtocol().parseCommand(request);
}

// Protocol and executor live for one command only. The fake belongs to the caller, which can
// therefore read the recorded calls afterwards.
QDomDocument execute(const FakePlugin &fake, const QControlProtocol::kkmCommand &command)
{
    QKkmControlProtocol protocol;
    CommandExecutor executor(fake.plugin(), protocol);
    return executor.doCommand(command);
}

void expectServerRefusal(const QDomDocument &answer)
{
    const QDomElement root = answer.documentElement();
    EXPECT_EQ(root.tagName(), "ControlProtocol");
    // The missing attribute sets this document apart from a plug-in's answer, whose messageType is
    // "answer".
    EXPECT_FALSE(root.hasAttribute("messageType"));
    EXPECT_EQ(root.childNodes().size(), 1);
    const QDomElement error = root.firstChildElement("error");
    EXPECT_EQ(error.attribute("id"), "2");
    EXPECT_EQ(error.attribute("text"), "Not correct message. Ignore.");
}

} // namespace

// Every request element reaches exactly one plug-in operation with the
// converted arguments, and the plug-in's answer comes back unchanged.
TEST(CommandExecution, EveryElementRunsItsOperation)
{
    // Longer than both text limits in the table: CloseCheck cuts it to 38 characters, while
    // DiscountCheck pads short text with spaces to 40 but passes longer text whole.
    const QString text50 = QString(50, QLatin1Char('x'));
    // The call column is the operation name followed by its arguments, separated by spaces, so an
    // empty text shows as two spaces in a row. SetTLV data is recorded as the hex of its UTF-8
    // bytes: "a@Я" gives 61 40 d0 af. The four trade elements share FiskalOperation and differ in
    // its first number: Sale 1, ReturnSale 2, Buy 3, ReturnBuy 4. The answer element can differ
    // from the request, as CancelCheck is answered as ChancelCheck.
    const struct {
        QString element;
        QString call;
        QString answerElement;
    } cases[] = {
        {"<getDeviceStatus/>", "GetStatus", "getDeviceStatus"},
        {"<Beep/>", "Beep", "Beep"},
        {"<getMoneyReg idReg=\"7\"/>", "getMoneyReg 7", "getMoneyReg"},
        {"<getMoneyReg/>", "getMoneyReg 0", "getMoneyReg"},
        {"<getOperReg idReg=\"9000000000\"/>", "getOperReg 9000000000", "getOperReg"},
        {"<CutCheck isFullCut=\"0\"/>", "CutCheck 0", "CutCheck"},
        {"<CutCheck isFullCut=\"no\"/>", "CutCheck 1", "CutCheck"},
        {"<CutCheck isFullCut=\"\"/>", "CutCheck 1", "CutCheck"},
        {"<CutCheck/>", "CutCheck 1", "CutCheck"},
        {"<FeedDocument Positions=\"-1\" DocumentType=\"docList\"/>", "FeedDocument -1 2", "FeedDocument"},
        {"<FeedDocument Positions=\"127\" DocumentType=\"docControl\"/>", "FeedDocument 127 1", "FeedDocument"},
        // Document types are matched exactly; anything else is the receipt tape.
        {"<FeedDocument DocumentType=\"doccontrol\"/>", "FeedDocument 1 0", "FeedDocument"},
        {"<XReport/>", "XReport", "XReport"},
        {"<ZReport/>", "ZReport", "ZReport"},
        {"<SectionsReport/>", "SectionReport", "SectionsReport"},
        {"<GetNotClearedSumma/>", "GetNotClearedSumma", "GetNotClearedSumma"},
        {"<Sale Text=\"Хлеб\" Amount=\"3\" Price=\"4550\" Group=\"2\" Tax1=\"3\" PositionType=\"4\""
         " PositionPaymentType=\"1\" Tax2=\"5\" Tax4=\"6\"/>",
         "FiskalOperation 1 Хлеб 3 4550 2 3 4 1", "Sale"},
        {"<Sale Text=\"x\" Price=\"100\" Amount=\"1\"/>", "FiskalOperation 1 x 1 100 1 1 0 0", "Sale"},
        {"<Buy Text=\"x\" Price=\"9000000000\"/>", "FiskalOperation 3 x 0 9000000000 1 1 0 0", "Buy"},
        {"<ReturnSale Text=\"x\" Price=\"-1\" Group=\"-128\"/>", "FiskalOperation 2 x 0 -1 -128 1 0 0", "ReturnSale"},
        {"<ReturnBuy Text=\"x\" Tax1=\"127\"/>", "FiskalOperation 4 x 0 0 1 127 0 0", "ReturnBuy"},
        // Amounts are 64-bit: no wrap or zero above the 32-bit range.
        {"<CashIn Summa=\"2147483648\"/>", "CashIn 2147483648", "CashIn"},
        {"<CashOut Summa=\"1250\"/>", "CashOut 1250", "CashOut"},
        {"<ChancelCheck/>", "ChancelCheck", "ChancelCheck"},
        {"<CancelCheck/>", "ChancelCheck", "ChancelCheck"},
        {"<CloseCheck SummaCash=\"100\" Text=\"" + text50 + "\" Discount=\"-300\" Summa2=\"1\" Summa3=\"2\""
         " Summa4=\"3\" Tax1=\"1\" Tax2=\"2\" Tax3=\"3\" Tax4=\"4\"/>",
         "CloseCheck 100 " + text50.left(38) + " -300 1 2 3 1 2 3 4", "CloseCheck"},
        {"<CloseCheck/>", "CloseCheck 0  0 0 0 0 0 0 0 0", "CloseCheck"},
        {"<SubTotal/>", "SubTotal", "SubTotal"},
        {"<ContinuePrint/>", "ContinuePrint", "ContinuePrint"},
        {"<PrintTextLine Text=\"a &amp; b\" DocumentType=\"docControl\"/>", "PrintTextLine a & b 1", "PrintTextLine"},
        {"<PrintTextLineLong Text=\"x#kkm_br#y\"/>", "PrintTextLineLong x#kkm_br#y 0", "PrintTextLineLong"},
        {"<RepeatDocument/>", "RepeatDocument", "RepeatDocument"},
        {"<DiscountCheck Summa=\"50\" Text=\"0123456789\" Tax1=\"1\" Tax4=\"4\"/>",
         "DiscountCheck 50 0123456789" + QString(30, QLatin1Char(' ')) + " 1 0 0 4", "DiscountCheck"},
        {"<DiscountCheck Text=\"" + text50 + "\"/>", "DiscountCheck 0 " + text50 + " 0 0 0 0", "DiscountCheck"},
        {"<PrintImage StartLine=\"3\" EndLine=\"255\"/>", "PrintImage 3 255", "PrintImage"},
        {"<PrintImage/>", "PrintImage 1 2", "PrintImage"},
        {"<OpenCashBox BoxId=\"255\"/>", "OpenCashBox 255", "OpenCashBox"},
        {"<PrintTextLineFont Text=\"t\" DocumentType=\"docList\" FontId=\"7\"/>", "PrintTextLineFont t 2 7", "PrintTextLineFont"},
        {"<PrintTextLineBold Text=\"Итог\"/>", "PrintTextLineBold Итог 0", "PrintTextLineBold"},
        {"<OpenSession/>", "OpenSession", "OpenSession"},
        {"<SetTLV tag=\"1008\" type=\"7\" data=\"a@Я\"/>", "SetTLV 1008 7 6140d0af", "SetTLV"},
        {"<StartDoCorrectionCheck/>", "StartDoCorrectionCheck", "StartDoCorrectionCheck"},
        {"<CorrectionCheck summa=\"100\" type=\"DOCRETOUT\"/>", "CorrectionCheck 100 3", "CorrectionCheck"},
        {"<CorrectionCheck/>", "CorrectionCheck 0 0", "CorrectionCheck"},
        {"<OpenCheck operator=\"Иванов\" type=\"returnsale\" isprint=\"0\"/>", "OpenCheck Иванов 5 0", "OpenCheck"},
        {"<OpenCheck type=\"ReturnBuy\" isprint=\"-2\"/>", "OpenCheck  7 1", "OpenCheck"},
        {"<OpenCheck/>", "OpenCheck  4 1", "OpenCheck"},
        {"<GetLastFdId/>", "GetLastFiscalDocID", "GetLastFdId"},
        {"<GetFiskalMarkById doc_id=\"4294967295\"/>", "GetFiskalMarkById 4294967295", "GetFiskalMarkById"},
        {"<GetNumSaleCheck/>", "Get_num_sale_check", "GetNumSaleCheck"},
        {"<GetNumReturnSaleCheck/>", "Get_num_returnsale_check", "GetNumReturnSaleCheck"},
        {"<GetNumBuyCheck/>", "Get_num_buy_check", "GetNumBuyCheck"},
        {"<GetNumReturnBuyCheck/>", "Get_num_returnbuy_check", "GetNumReturnBuyCheck"},
        {"<PrintClishe/>", "PrintClishe", "PrintClishe"},
        {"<PrintReklama/>", "PrintReklama", "PrintReklama"},
        {"<PrintQR data=\"https://x/?a=1&amp;b=2\"/>", "PrintQR https://x/?a=1&b=2", "PrintQR"},
        {"<CloseCheckV2 Text=\"t\" SNO=\"2\" SummaCash=\"1\" SummaElectro=\"2\" SummaPresale=\"3\""
         " SummaPostsale=\"4\" SummaVstr=\"5000000000\"/>",
         "CloseCheckV2 t 2 0 1 2 3 4 5000000000", "CloseCheckV2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.element.toStdString());
        // A new fake for each case keeps calls of earlier cases out of the record.
        FakePlugin fake;
        const QDomDocument answer = execute(fake, parse(c.element));
        // Comparing the whole list, not just looking for the entry, also catches a second or
        // repeated call.
        EXPECT_EQ(fake.calls(), QStringList{c.call});
        const auto parsed = QControlProtocol::parseAnswer(answer);
        EXPECT_EQ(answer.documentElement().attribute("messageType"), "answer");
        EXPECT_EQ(parsed.command, c.answerElement);
        EXPECT_EQ(parsed.errorId, 0);
    }
}

// Requests the server cannot or must not run get its code 2 document and
// never reach the plug-in.
// The strict reading of numbers holds for what a client sent, never for the
// defaults the parser put in itself: every attribute left out whose default
// is no number still lets the request run.
TEST(CommandExecution, DefaultsThatAreNoNumbersAreNeverRefused)
{
    // Omitted attributes show up in the call as their converted defaults: a missing text is empty,
    // a missing document type is 0, and a missing OpenCheck type is 4. DiscountCheck without Text
    // still gets its 40 spaces.
    const struct {
        QString element;
        QString call;
    } cases[] = {
        {"<SetTLV tag=\"1008\" data=\"abc\"/>", "SetTLV 1008 0 616263"},
        {"<SetTLV/>", "SetTLV 0 0 "},
        {"<FeedDocument Positions=\"2\"/>", "FeedDocument 2 0"},
        {"<PrintTextLineFont FontId=\"1\"/>", "PrintTextLineFont  0 1"},
        {"<PrintTextLine/>", "PrintTextLine  0"},
        {"<Sale Price=\"100\" Amount=\"1\"/>", "FiskalOperation 1  1 100 1 1 0 0"},
        {"<DiscountCheck Summa=\"5\"/>", "DiscountCheck 5 " + QString(40, QLatin1Char(' ')) + " 0 0 0 0"},
        {"<CorrectionCheck summa=\"7\"/>", "CorrectionCheck 7 0"},
        {"<OpenCheck isprint=\"1\"/>", "OpenCheck  4 1"},
        {"<PrintQR/>", "PrintQR "},
        {"<CloseCheckV2 SummaCash=\"1\"/>", "CloseCheckV2  0 0 1 0 0 0 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.element.toStdString());
        FakePlugin fake;
        // The answer is dropped here, because a refusal would already show as an empty call list.
        execute(fake, parse(c.element));
        EXPECT_EQ(fake.calls(), QStringList{c.call});
    }
}

TEST(CommandExecution, RefusedRequestsNeverReachThePlugin)
{
    // Element names are matched with their case, so "sale" is refused although "Sale" runs. A
    // comment in front of the element is refused too, even with a valid Beep behind it. An empty
    // OpenCheck type differs from a missing one: the missing one takes the default, the empty one
    // matches no type.
    const QString refused[] = {
        "<OpenSessionFN/>",
        "<SetPrinterEnable value=\"1\"/>",
        "<sale Text=\"x\"/>",
        "<NoSuchCommand/>",
        "<!-- comment --><Beep/>",
        "<CorrectionCheck type=\"docSale\"/>",
        "<OpenCheck type=\"Refund\"/>",
        "<OpenCheck type=\"\"/>",
    };
    for (const QString &element : refused) {
        SCOPED_TRACE(element.toStdString());
        FakePlugin fake;
        expectServerRefusal(execute(fake, parse(element)));
        EXPECT_TRUE(fake.calls().isEmpty());
    }

    // Shared by the three requests below, so the single check at the end covers them all.
    FakePlugin fake;
    // Built by hand, without the parser, to reach the executor's own handling of a command that
    // has no element.
    QControlProtocol::kkmCommand noElement;
    noElement.type = QControlProtocol::cmdNoElement;
    expectServerRefusal(execute(fake, noElement));

    QDomDocument badEnvelope;
    // The messageType value is case-sensitive: "Request" is refused although the element inside is
    // valid.
    badEnvelope.setContent(QStringLiteral("<ControlProtocol messageType=\"Request\"><Beep/></ControlProtocol>"));
    expectServerRefusal(execute(fake, QKkmControlProtocol().parseCommand(badEnvelope)));

    // Starts from a command that would run, so the cleared flag is the only cause of the refusal.
    QControlProtocol::kkmCommand invalid = parse("<Beep/>");
    invalid.isValid = false;
    expectServerRefusal(execute(fake, invalid));
    EXPECT_TRUE(fake.calls().isEmpty());
}

// A number that does not parse, or does not fit its argument, refuses the
// request with a log line naming the attribute; it never turns into 0 or
// into its low bits.
TEST(CommandExecution, BadNumbersRefuseTheRequest)
{
    // Many values sit just outside a type's range, where a plain cast would yield a believable
    // number: 257 would become 1 in eight bits, 256 and 65536 would become 0 in eight and sixteen,
    // and 9223372036854775808 is one above the signed 64-bit maximum. The others are forms that
    // are not plain decimal integers: a comma, a point, an exponent, a hex prefix, an inner space,
    // letters or nothing at all.
    const struct {
        const char *element;
        const char *attribute;
    } cases[] = {
        {"<CashIn Summa=\"12,50\"/>", "Summa"},
        {"<CashIn Summa=\"\"/>", "Summa"},
        {"<CashOut Summa=\"9223372036854775808\"/>", "Summa"},
        {"<Sale Text=\"x\" Price=\"12.50\" Amount=\"1\"/>", "Price"},
        {"<Sale Text=\"x\" Amount=\"1.5\"/>", "Amount"},
        {"<Sale Text=\"x\" Tax1=\"257\"/>", "Tax1"},
        {"<FeedDocument Positions=\"300\"/>", "Positions"},
        {"<OpenCashBox BoxId=\"256\"/>", "BoxId"},
        {"<OpenCashBox BoxId=\"-1\"/>", "BoxId"},
        {"<PrintTextLineFont FontId=\"abc\"/>", "FontId"},
        {"<GetFiskalMarkById doc_id=\"4294967296\"/>", "doc_id"},
        {"<GetFiskalMarkById doc_id=\"-1\"/>", "doc_id"},
        {"<SetTLV tag=\"65536\" type=\"1\"/>", "tag"},
        {"<SetTLV tag=\"1008\" type=\"abc\" data=\"x\"/>", "type"},
        {"<CloseCheck Discount=\"40000\"/>", "Discount"},
        {"<CloseCheckV2 SNO=\"1\" SummaElectro=\"1e3\"/>", "SummaElectro"},
        {"<DiscountCheck Summa=\"0x10\"/>", "Summa"},
        {"<OpenCheck isprint=\"yes\"/>", "isprint"},
        {"<CorrectionCheck summa=\"1 000\"/>", "summa"},
        {"<getMoneyReg idReg=\"\"/>", "idReg"},
        {"<PrintImage StartLine=\"1\" EndLine=\"256\"/>", "EndLine"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.element);
        FakePlugin fake;
        // Must exist before the request is parsed and executed, so that the log line is captured
        // whichever of the two steps writes it.
        MessageCapture log;
        expectServerRefusal(execute(fake, parse(c.element)));
        EXPECT_TRUE(fake.calls().isEmpty());
        // The equals sign keeps a longer name from matching: "Summa=" is not found in
        // "SummaElectro=". On failure the captured messages are printed.
        EXPECT_TRUE(log.contains(QStringLiteral("%1=").arg(c.attribute)))
            << log.messages().join('\n').toStdString();
    }
}

// The answer on the wire is the well-formed document: characters that XML
// escapes stay escaped, so the client reads back exactly the plug-in's values.
TEST(CommandExecution, AnswerTextStaysWellFormed)
{
    // Holds markup characters, a quote, a letter outside ASCII and the literal text "&nbsp;". That
    // name is not predefined in XML, so if its ampersand went out unescaped, the text would not
    // parse back to this value.
    const QString value = QStringLiteral("a & b <c> \"d\" &nbsp; Ё");
    const QDomDocument answer = QControlProtocol::compileAnswerByRequest(
        "0", "Ошибок нет", "PrintTextLine", {{"Text", value}});
    QDomDocument received;
    // Parsing the bytes again is the check for well-formedness. It is an ASSERT because the
    // comparison below means nothing without a parsed document.
    ASSERT_TRUE(received.setContent(QString::fromUtf8(SSLServerConnection::answerText(answer))));
    // "&nbsp;" must return as the same six characters, neither turned into a space nor escaped
    // twice.
    EXPECT_EQ(QControlProtocol::parseAnswer(received).values.value("Text"), value);
}
