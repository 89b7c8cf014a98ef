/*
 * Checks how QKkmControlProtocol reads requests and writes its own error documents. Each request
 * is wrapped in an envelope, parsed to a DOM document and given to parseCommand, whose type,
 * parameters and validity are then compared. A table holds the vocabulary with its defaults;
 * further tests cover given attributes, unknown elements and refused envelopes. A command can be
 * valid and still name nothing, so the validity and the type are checked separately.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "qkkmcontrolprotocol.h"

namespace {

using Params = QMap<QString, QString>;

QDomDocument parse(const QString &text)
{
    QDomDocument doc;
    // A failure is recorded with the text but does not stop the test, as ASSERT is not allowed in
    // a function that returns a value.
    EXPECT_TRUE(doc.setContent(text)) << text.toStdString();
    return doc;
}

// Wraps the body in an envelope that parseCommand accepts, so the tests that use it vary the
// content alone.
QDomDocument request(const QString &body)
{
    return parse(QStringLiteral("<ControlProtocol messageType=\"request\">%1</ControlProtocol>").arg(body));
}

// Shared by Sale, Buy, ReturnSale and ReturnBuy. Tax1 starts at 1 here, whereas CloseCheck and
// DiscountCheck start it at 0.
const Params sale = {{"Text", ""}, {"Amount", "0"}, {"Price", "0"}, {"Group", "1"}, {"Tax1", "1"},
                     {"PositionType", "0"}, {"PositionPaymentType", "0"}, {"Tax4", "0"}};
const Params text = {{"Text", ""}, {"DocumentType", "docCheck"}};

// One element name, the type number it must give and the complete parameters expected when it has
// no attributes.
struct Entry {
    const char *element;
    int type;
    Params defaults;
};

// Every element of the vocabulary with the parameters an attribute-less element gets.
const Entry vocabulary[] = {
    {"getDeviceStatus", 0, {}},
    {"Beep", 1, {}},
    {"getMoneyReg", 2, {{"idReg", "0"}}},
    {"getOperReg", 3, {{"idReg", "0"}}},
    {"CutCheck", 4, {{"isFullCut", "1"}}},
    {"FeedDocument", 5, {{"Positions", "1"}, {"DocumentType", "docCheck"}}},
    {"XReport", 6, {}},
    {"ZReport", 7, {}},
    {"SectionsReport", 8, {}},
    {"GetNotClearedSumma", 9, {}},
    {"Sale", 10, sale},
    {"Buy", 11, sale},
    {"ReturnSale", 12, sale},
    {"ReturnBuy", 13, sale},
    {"CashIn", 14, {{"Summa", "0"}}},
    {"CashOut", 15, {{"Summa", "0"}}},
    {"ChancelCheck", 16, {}},
    {"CancelCheck", 16, {}},
    {"CloseCheck", 17, {{"Text", ""}, {"Discount", "0"}, {"SummaCash", "0"}, {"Summa2", "0"},
                        {"Summa3", "0"}, {"Summa4", "0"}, {"Tax1", "0"}, {"Tax2", "0"},
                        {"Tax3", "0"}, {"Tax4", "0"}}},
    {"SubTotal", 18, {}},
    {"ContinuePrint", 19, {}},
    {"PrintTextLine", 20, text},
    {"PrintTextLineLong", 21, text},
    {"RepeatDocument", 22, {}},
    {"DiscountCheck", 23, {{"Summa", "0"}, {"Text", ""}, {"Tax1", "0"}, {"Tax2", "0"},
                           {"Tax3", "0"}, {"Tax4", "0"}}},
    {"LoadImage", 25, {{"Image", ""}}},
    {"PrintImage", 26, {{"StartLine", "1"}, {"EndLine", "2"}}},
    {"OpenCashBox", 27, {{"BoxId", "0"}}},
    {"PrintTextLineFont", 28, {{"Text", ""}, {"DocumentType", "docCheck"}, {"FontId", "0"}}},
    {"PrintTextLineBold", 29, text},
    {"OpenSession", 30, {}},
    {"OpenSessionFN", 31, {}},
    {"SetTLV", 32, {{"tag", "0"}, {"type", ""}, {"data", ""}}},
    {"StartDoCorrectionCheck", 33, {}},
    {"CorrectionCheck", 34, {{"type", "docIn"}, {"summa", "0"}}},
    {"OpenCheck", 35, {{"type", "Sale"}, {"operator", ""}, {"isprint", "1"}}},
    {"GetLastFdId", 36, {}},
    {"GetFiskalMarkById", 37, {{"doc_id", "0"}}},
    {"GetNumSaleCheck", 38, {}},
    {"GetNumReturnSaleCheck", 39, {}},
    {"GetNumBuyCheck", 40, {}},
    {"GetNumReturnBuyCheck", 41, {}},
    {"PrintClishe", 42, {}},
    {"PrintReklama", 43, {}},
    {"SetPrinterEnable", 44, {{"value", "1"}}},
    {"PrintQR", 45, {{"data", ""}}},
    {"CloseCheckV2", 46, {{"Text", ""}, {"SNO", "0"}, {"SummaCash", "0"}, {"SummaElectro", "0"},
                          {"SummaPresale", "0"}, {"SummaPostsale", "0"}, {"SummaVstr", "0"}}},
};

// Tests the range only. 24 lies inside it and so counts as naming a command here, although no
// element of the vocabulary gives it.
bool namesNoCommand(int type) { return type < 0 || type > 46; }

} // namespace

TEST(RequestVocabulary, EveryElementGetsItsTypeAndDefaults)
{
    QKkmControlProtocol protocol;
    // Collects the distinct types, so that a number used twice or left out shows up in the counts
    // after the loop.
    QSet<int> types;
    for (const Entry &e : vocabulary) {
        SCOPED_TRACE(e.element);
        const auto command = protocol.parseCommand(request(QStringLiteral("<%1/>").arg(e.element)));
        EXPECT_TRUE(command.isValid);
        EXPECT_EQ(command.type, e.type);
        // The whole map is compared, so a parameter too many fails as well as a missing one.
        EXPECT_EQ(command.params, e.defaults);
        types.insert(command.type);
    }
    // 47 elements give 46 types because ChancelCheck and CancelCheck share 16. The numbers 0 to 46
    // are 47 values, and without 24 that also leaves 46. A new element needs a row above and new
    // counts here.
    EXPECT_EQ(std::size(vocabulary), 47u);
    EXPECT_EQ(types.size(), 46);
    EXPECT_FALSE(types.contains(24));
}

TEST(RequestVocabulary, PresentAttributesWinOverDefaults)
{
    QKkmControlProtocol protocol;
    struct Case {
        const char *body;
        int type;
        Params params;
    };
    // Each row gives the full result: defaults for what the element leaves out and the given text
    // for the rest. In the row for Sale, Group and Tax1 keep their 1 while Tax4 turns from 0 into
    // 2.
    const Case cases[] = {
        {R"(<getMoneyReg idReg="12"/>)", 2, {{"idReg", "12"}}},
        // Present but empty is the empty text, not the default.
        {R"(<getMoneyReg idReg=""/>)", 2, {{"idReg", ""}}},
        // Unlisted attributes leave no entry; a sale keeps Tax4 only.
        {R"(<Sale Text="Хлеб" Price="4550" Amount="1500" Tax2="3" Tax3="4" Tax4="2" Extra="x"/>)", 10,
         {{"Text", "Хлеб"}, {"Amount", "1500"}, {"Price", "4550"}, {"Group", "1"}, {"Tax1", "1"},
          {"PositionType", "0"}, {"PositionPaymentType", "0"}, {"Tax4", "2"}}},
        // Values stay text; conversion belongs to execution.
        {R"(<CashIn Summa="12,50"/>)", 14, {{"Summa", "12,50"}}},
        // Case matters in attribute names.
        {R"(<CorrectionCheck Summa="5" summa="7" type="docOut"/>)", 34, {{"type", "docOut"}, {"summa", "7"}}},
        // Only the first command element counts.
        {R"(<Beep/><XReport/>)", 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const auto command = protocol.parseCommand(request(QString::fromUtf8(c.body)));
        EXPECT_TRUE(command.isValid);
        EXPECT_EQ(command.type, c.type);
        EXPECT_EQ(command.params, c.params);
    }
}

TEST(RequestVocabulary, SetTlvDataStopsAtNul)
{
    QKkmControlProtocol protocol;
    QDomDocument doc = request("<SetTLV/>");
    QDomElement element = doc.documentElement().firstChildElement();
    // A NUL cannot be written in XML text, so the attribute is set in the finished document. The
    // value has five characters, ab, NUL and cd, of which the command keeps the first two.
    element.setAttribute("data", QString("ab") + QChar(0) + "cd");
    element.setAttribute("tag", "1008");
    const auto command = protocol.parseCommand(doc);
    EXPECT_EQ(command.params.value("data"), "ab");
    EXPECT_EQ(command.params.value("tag"), "1008");
}

TEST(RequestVocabulary, UnknownElementsAreValidButNameNoCommand)
{
    QKkmControlProtocol protocol;
    // Names are matched with their case. The last two bodies do contain a Beep, but a comment or
    // text stands in front of it: the first node of the envelope decides, not the first element.
    for (const char *body : {"<sale/>", "<BEEP/>", "<NoSuchCommand a=\"1\"/>", "<!-- c --><Beep/>",
                             "text<Beep/>"}) {
        SCOPED_TRACE(body);
        const auto command = protocol.parseCommand(request(body));
        // The envelope is sound, so the command is valid; the type outside 0 to 46 is what tells
        // the caller that there is nothing to run.
        EXPECT_TRUE(command.isValid);
        EXPECT_TRUE(namesNoCommand(command.type));
        EXPECT_TRUE(command.params.isEmpty());
    }
}

TEST(RequestVocabulary, RefusedEnvelopes)
{
    QKkmControlProtocol protocol;
    // Each text breaks one condition: the case of the root's name, the case of the message type, a
    // missing type, the type of an answer, an envelope with no command, and a prefix on the root.
    for (const char *text : {
             R"(<controlprotocol messageType="request"><Beep/></controlprotocol>)",
             R"(<ControlProtocol messageType="Request"><Beep/></ControlProtocol>)",
             R"(<ControlProtocol><Beep/></ControlProtocol>)",
             R"(<ControlProtocol messageType="answer"><Beep/></ControlProtocol>)",
             R"(<ControlProtocol messageType="request"/>)",
             R"(<x:ControlProtocol xmlns:x="urn:x" messageType="request"><Beep/></x:ControlProtocol>)",
         }) {
        SCOPED_TRACE(text);
        // Parsed without namespace processing, so the prefix stays part of the tag name and
        // x:ControlProtocol is not equal to ControlProtocol.
        const auto command = protocol.parseCommand(parse(text));
        EXPECT_FALSE(command.isValid);
        // A refused envelope leaves no parameters and no usable type, even where it holds a Beep.
        EXPECT_TRUE(command.params.isEmpty());
        EXPECT_TRUE(namesNoCommand(command.type));
    }
    // A document without a root is refused in the same way.
    EXPECT_FALSE(protocol.parseCommand(QDomDocument()).isValid);
}

TEST(ServerErrorCodes, ErrorDocuments)
{
    QKkmControlProtocol protocol;
    // Codes without a text of their own, here 4 and -7, still give a document: the number is kept
    // and the text is empty.
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {0, "No errors."},
        {1, "Data not getted. Time is out."},
        {2, "Not correct message. Ignore."},
        {3, "Server is busy. Retry in next time."},
        {4, ""},
        {-7, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const QDomDocument doc = protocol.getErrorsByCode(c.code);
        const QDomElement root = doc.documentElement();
        EXPECT_EQ(root.tagName(), "ControlProtocol");
        // Without a message type this document does not pass as a request, as the refused
        // envelopes above show.
        EXPECT_TRUE(root.attributes().isEmpty());
        ASSERT_EQ(root.childNodes().count(), 1);
        const QDomElement error = root.firstChildElement();
        EXPECT_EQ(error.tagName(), "error");
        // The count comes with the two values below, so a further attribute on the error would be
        // noticed.
        EXPECT_EQ(error.attributes().count(), 2);
        EXPECT_EQ(error.attribute("id"), QString::number(c.code));
        EXPECT_EQ(error.attribute("text"), c.text);
        // Readers of answers find the server's code where they find a device's.
        EXPECT_EQ(QControlProtocol::parseAnswer(doc).errorId, c.code);
    }
}
