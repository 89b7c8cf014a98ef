/*
 * Checks the XML envelope of requests and answers in both directions. The first tests build
 * documents with QControlProtocol and walk their elements, while the later ones feed handwritten
 * answers to parseAnswer and compare the fields it returns. Attributes are compared as maps, so
 * their order in the element does not matter. The tests share no state.
 */
#include <gtest/gtest.h>

#include "qcontrolprotocol.h"

namespace {

// Takes the attributes as they stand, so a comparison with the whole map also fails on an
// attribute that should not be there.
QMap<QString, QString> attributesOf(const QDomElement &element)
{
    QMap<QString, QString> map;
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        map.insert(attributes.item(i).toAttr().name(), attributes.item(i).toAttr().value());
    return map;
}

QDomDocument parse(const char *text)
{
    QDomDocument doc;
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void. Text
    // that does not parse marks the test as failed, and the caller goes on with the document as it
    // is.
    EXPECT_TRUE(doc.setContent(QString::fromUtf8(text)));
    return doc;
}

} // namespace

TEST(ControlEnvelope, RequestCarriesParametersAsAttributes)
{
    const QDomDocument doc = QControlProtocol::compileRequest(
        "CashIn", {{"Summa", "12345"}, {"Text", "Внесение"}});
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), "ControlProtocol");
    EXPECT_EQ(attributesOf(root), (QMap<QString, QString>{{"messageType", "request"}}));
    // ASSERT stops the test here, so the checks below do not run on a missing command element.
    ASSERT_EQ(root.childNodes().count(), 1);
    const QDomElement command = root.firstChildElement();
    EXPECT_EQ(command.tagName(), "CashIn");
    EXPECT_EQ(attributesOf(command), (QMap<QString, QString>{{"Summa", "12345"}, {"Text", "Внесение"}}));
    // Text form carries no declaration of its own and survives a round trip.
    const QString text = doc.toString();
    EXPECT_FALSE(text.contains("<?xml"));
    // The text is parsed anew and its attributes compared with the original's, which also covers
    // the Cyrillic value on its way through UTF-8.
    EXPECT_EQ(attributesOf(parse(text.toUtf8()).documentElement().firstChildElement()),
              attributesOf(command));

    const QDomElement bare = QControlProtocol::compileRequest("Beep").documentElement().firstChildElement();
    EXPECT_EQ(bare.tagName(), "Beep");
    EXPECT_TRUE(bare.attributes().isEmpty());
}

TEST(ControlEnvelope, AnswerHasErrorThenCommand)
{
    const QDomElement root =
        QControlProtocol::compileAnswerByRequest("0", "Ошибок нет", "Beep").documentElement();
    EXPECT_EQ(attributesOf(root), (QMap<QString, QString>{{"messageType", "answer"}}));
    // The count rules out extra nodes; the walk from first child to next sibling then fixes the
    // order, error before command.
    ASSERT_EQ(root.childNodes().count(), 2);
    const QDomElement error = root.firstChildElement();
    EXPECT_EQ(error.tagName(), "error");
    EXPECT_EQ(attributesOf(error), (QMap<QString, QString>{{"id", "0"}, {"text", "Ошибок нет"}}));
    const QDomElement command = error.nextSiblingElement();
    EXPECT_EQ(command.tagName(), "Beep");
    EXPECT_TRUE(command.attributes().isEmpty());
    EXPECT_FALSE(command.hasChildNodes());

    // The values belong to the command and not to the error, so they are read from the last child.
    const QDomElement withValues =
        QControlProtocol::compileAnswerByRequest("0", "", "getMoneyReg", {{"Value", "7"}, {"Money", "100"}})
            .documentElement().lastChildElement();
    EXPECT_EQ(attributesOf(withValues), (QMap<QString, QString>{{"Value", "7"}, {"Money", "100"}}));
}

TEST(ControlEnvelope, ParseAnswerReadsErrorAndValues)
{
    struct Case {
        const char *text;
        int id;
        const char *errorText;
        const char *command;
        // The attributes of all command elements merged. In the row with A and B, A gives v=1 and
        // w=2, the error in between adds nothing, and B overwrites v: the result is v=3, w=2, with
        // B as the command.
        QMap<QString, QString> values;
    };
    const Case cases[] = {
        {R"(<ControlProtocol messageType="answer"><error id="0" text="Ошибок нет"/><getMoneyReg Value="5" Money="250"/></ControlProtocol>)",
         0, "Ошибок нет", "getMoneyReg", {{"Value", "5"}, {"Money", "250"}}},
        {R"(<ControlProtocol messageType="answer"><error id="103" text="Нет бумаги"/><Sale/></ControlProtocol>)",
         103, "Нет бумаги", "Sale", {}},
        // Ids above a byte stay whole: 256 must not read as 0, success.
        {R"(<ControlProtocol><error id="256" text="x"/></ControlProtocol>)", 256, "x", "", {}},
        {R"(<ControlProtocol><error id="300" text=""/></ControlProtocol>)", 300, "", "", {}},
        {R"(<ControlProtocol><error id="-1" text=""/></ControlProtocol>)", -1, "", "", {}},
        // No error element, or a non-numeric id: 0 and no text.
        {R"(<ControlProtocol messageType="answer"><Beep a="1"/></ControlProtocol>)", 0, "", "Beep", {{"a", "1"}}},
        {R"(<ControlProtocol><error id="x1" text="t"/></ControlProtocol>)", 0, "t", "", {}},
        // Root is not examined; later command elements overwrite earlier values.
        {R"(<Other><A v="1" w="2"/><error id="2"/><B v="3"/></Other>)", 2, "", "B", {{"v", "3"}, {"w", "2"}}},
        // The tag must be exactly "error".
        {R"(<ControlProtocol><Error id="5"/></ControlProtocol>)", 0, "", "Error", {{"id", "5"}}},
    };
    for (const Case &c : cases) {
        // Names the row's XML in any failure message, since all rows share the same checks.
        SCOPED_TRACE(c.text);
        const auto answer = QControlProtocol::parseAnswer(parse(c.text));
        EXPECT_EQ(answer.errorId, c.id);
        EXPECT_EQ(answer.errorText, QString::fromUtf8(c.errorText));
        EXPECT_EQ(answer.command, QString::fromUtf8(c.command));
        EXPECT_EQ(answer.values, c.values);
    }
}

TEST(ControlEnvelope, ParseAnswerOfEmptyDocument)
{
    // A document without a root gives id 0, the same as success, so only the empty command sets it
    // apart from a real answer.
    const auto answer = QControlProtocol::parseAnswer(QDomDocument());
    EXPECT_EQ(answer.errorId, 0);
    EXPECT_TRUE(answer.command.isEmpty());
    EXPECT_TRUE(answer.values.isEmpty());
}
