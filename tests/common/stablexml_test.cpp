#include <gtest/gtest.h>

#include <QHash>

#include "qcontrolprotocol.h"
#include "qstablexml.h"

namespace {

QDomDocument parse(const QString &text)
{
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(text)) << text.toStdString();
    return doc;
}

// An answer with several attributes per element, built under a given hash seed.
QDomDocument answerUnderSeed(int seed)
{
    qSetGlobalQHashSeed(seed);
    const QDomDocument doc = QControlProtocol::compileAnswerByRequest(
        "0", "Ошибок нет", "CloseCheck",
        {{"Money", "3450"}, {"Summa", "15550"}, {"Change", "-"}, {"checkNumber", "12"},
         {"fiskalSign", "3826110212"}, {"docNumber", "77"}, {"Type", "0"}});
    qSetGlobalQHashSeed(-1);
    return doc;
}

} // namespace

// Where an element has at most one attribute the order cannot differ, and
// the text must be Qt's own, byte for byte, for every indent.
TEST(StableXml, WritesWhatQtWritesApartFromTheOrder)
{
    const char *const documents[] = {
        "<ControlProtocol messageType=\"answer\"><error id=\"0\"/><getMoneyReg/></ControlProtocol>",
        "<a><b>text &amp; more &lt;x&gt; \"quoted\" ]]&gt;</b><c/></a>",
        "<a v=\"line&#xa;next&#x9;tab&#xd;cr &quot;q&quot; &lt;&amp;&gt; ]]&gt;\"/>",
        "<a>mixed <b>bold</b> tail<c/>end</a>",
        "<a><!-- note -->\n<b/><!-- end -->\n</a>",
        "<a><![CDATA[raw <stuff> ]]]]><![CDATA[> here]]></a>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a x=\"Кассир №1\"><b>Привет</b></a>",
        "<?xml version=\"1.0\"?><?style sheet?><a/>",
        "<a>\n  <b x=\"1\">\n    <c/>\n  </b>\n</a>",
    };
    QList<QDomDocument> docs;
    for (const char *text : documents)
        docs << parse(QString::fromUtf8(text));
    // What the parser never yields: a comment ending in "-", a reference.
    QDomDocument built;
    QDomElement root = built.createElement("a");
    built.appendChild(root);
    root.appendChild(built.createComment("dash-"));
    root.appendChild(built.createEntityReference("nbsp"));
    root.appendChild(built.createTextNode("x\ry"));
    docs << built;

    for (const QDomDocument &doc : docs) {
        const std::string text = doc.toString(-1).toStdString();
        for (int indent : {-1, 0, 1, 4}) {
            SCOPED_TRACE(text + " indent " + std::to_string(indent));
            EXPECT_EQ(QStableXml::toString(doc, indent).toStdString(), doc.toString(indent).toStdString());
        }
    }
}

// The same answer comes out the same whatever the process's hash seed:
// attributes in name order, in the text and in the attribute list.
TEST(StableXml, AttributesFollowTheirNamesWhateverTheHashSeed)
{
    const QDomDocument first = answerUnderSeed(1);
    const QDomDocument second = answerUnderSeed(977);
    const QString text = QStableXml::toString(first, 1);
    EXPECT_EQ(text, QStableXml::toString(second, 1));
    EXPECT_EQ(text.toStdString(),
              "<ControlProtocol messageType=\"answer\">\n"
              " <error id=\"0\" text=\"Ошибок нет\"/>\n"
              " <CloseCheck Change=\"-\" Money=\"3450\" Summa=\"15550\" Type=\"0\" checkNumber=\"12\" "
              "docNumber=\"77\" fiskalSign=\"3826110212\"/>\n"
              "</ControlProtocol>\n");

    QStringList names;
    for (const QDomAttr &attr : QStableXml::attributes(second.documentElement().lastChildElement()))
        names << attr.name();
    EXPECT_EQ(names.join(','), "Change,Money,Summa,Type,checkNumber,docNumber,fiskalSign");
    EXPECT_TRUE(QStableXml::attributes(QDomElement()).isEmpty());
}
