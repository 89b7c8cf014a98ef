/*
 * Serialises a DOM document by walking its nodes recursively and appending to one string.
 * toString() handles the top level and the doctype, and Writer handles the nodes below. Attributes
 * are sorted by name before they are written, so equal documents give equal text. Line breaks and
 * margins are left out beside text nodes, where added whitespace would become part of the content.
 */
#include "qstablexml.h"

#include <QDomNamedNodeMap>

#include <algorithm>

namespace {

// An indent of 0 breaks lines without margins, while -1 also drops the breaks around elements.
// Comments, processing instructions and the doctype still end their lines at -1.
struct Writer {
    int indent;
    QString out;

    // A null node is not text, so a missing sibling or child counts as a place where a break is
    // allowed.
    static bool isText(const QDomNode &node)
    {
        return node.nodeType() == QDomNode::TextNode || node.nodeType() == QDomNode::CDATASectionNode;
    }

    QString margin(int depth) const { return QString(indent < 1 ? 0 : depth * indent, QLatin1Char(' ')); }

    void endLine() { out += QLatin1Char('\n'); }

    // Escapes what a parser would misread or alter. Parsers turn raw tabs and line feeds in
    // attributes into blanks and normalise carriage returns everywhere, so these are written as
    // character references to survive a round trip.
    static QString escaped(const QString &text, bool quotes, bool attribute)
    {
        QString result;
        result.reserve(text.size());
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('<'))
                result += QLatin1String("&lt;");
            else if (quotes && c == QLatin1Char('"'))
                result += QLatin1String("&quot;");
            else if (c == QLatin1Char('&'))
                result += QLatin1String("&amp;");
            else if (c == QLatin1Char('>') && result.endsWith(QLatin1String("]]")))
                result += QLatin1String("&gt;");
            else if (attribute && c == QLatin1Char('\n'))
                result += QLatin1String("&#xa;");
            else if (attribute && c == QLatin1Char('\t'))
                result += QLatin1String("&#x9;");
            else if (c == QLatin1Char('\r'))
                result += QLatin1String("&#xd;");
            else
                result += c;
        }
        return result;
    }

    void children(const QDomNode &parent, int depth)
    {
        for (QDomNode n = parent.firstChild(); !n.isNull(); n = n.nextSibling())
            node(n, depth);
    }

    // Checks the neighbours on both sides and the first and last child, so <a>x<b/>y</a> stays on
    // one line. With indent 1, <a><b/></a> puts <b/> on its own line behind one blank.
    void element(const QDomElement &e, int depth)
    {
        if (!isText(e.previousSibling()))
            out += margin(depth);
        out += QLatin1Char('<') + e.tagName();
        for (const QDomAttr &attr : QStableXml::attributes(e))
            out += QLatin1Char(' ') + attr.name() + QLatin1String("=\"")
                   + escaped(attr.value(), true, true) + QLatin1Char('"');
        if (e.hasChildNodes()) {
            out += QLatin1Char('>');
            if (!isText(e.firstChild()) && indent != -1)
                endLine();
            children(e, depth + 1);
            if (!isText(e.lastChild()))
                out += margin(depth);
            out += QLatin1String("</") + e.tagName() + QLatin1Char('>');
        } else {
            out += QLatin1String("/>");
        }
        if (!isText(e.nextSibling()) && indent != -1)
            endLine();
    }

    void node(const QDomNode &n, int depth)
    {
        switch (n.nodeType()) {
        case QDomNode::ElementNode:
            element(n.toElement(), depth);
            break;
        case QDomNode::TextNode:
            // Quotes stay as they are in element content, where they have no special meaning.
            out += escaped(n.nodeValue(), !n.parentNode().isElement(), false);
            break;
        case QDomNode::CDATASectionNode:
            // A CDATA section cannot contain its own end mark, so the mark is split over two
            // sections: "a]]>b" becomes <![CDATA[a]]]]><![CDATA[>b]]>.
            out += QLatin1String("<![CDATA[")
                   + QString(n.nodeValue()).replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"))
                   + QLatin1String("]]>");
            break;
        case QDomNode::CommentNode:
            if (!isText(n.previousSibling()))
                out += margin(depth);
            out += QLatin1String("<!--") + n.nodeValue();
            // A value ending in "-" would produce "--->", which XML forbids, so a blank is put
            // between.
            if (n.nodeValue().endsWith(QLatin1Char('-')))
                out += QLatin1Char(' ');
            out += QLatin1String("-->");
            if (!isText(n.nextSibling()))
                endLine();
            break;
        case QDomNode::ProcessingInstructionNode:
            out += QLatin1String("<?") + n.nodeName() + QLatin1Char(' ') + n.nodeValue()
                   + QLatin1String("?>");
            endLine();
            break;
        case QDomNode::EntityReferenceNode:
            out += QLatin1Char('&') + n.nodeName() + QLatin1Char(';');
            break;
        default:
            break;
        }
    }
};

} // namespace

QString QStableXml::toString(const QDomDocument &document, int indent)
{
    Writer writer{indent, QString()};
    bool doctypeWritten = false;
    for (QDomNode n = document.firstChild(); !n.isNull(); n = n.nextSibling()) {
        const bool declaration = n.isProcessingInstruction() && n.nodeName() == QLatin1String("xml");
        // An XML declaration must stay first, so the doctype waits for the first node that is not
        // one. The flag makes sure it is written once.
        if (!doctypeWritten && !declaration) {
            doctypeWritten = true;
            if (!document.doctype().name().isEmpty()) {
                writer.out += QLatin1String("<!DOCTYPE ") + document.doctype().name()
                              + QLatin1Char('>');
                writer.endLine();
            }
        }
        // The doctype was handled above; passing its node on is unnecessary.
        if (n.nodeType() != QDomNode::DocumentTypeNode)
            writer.node(n, 0);
    }
    return writer.out;
}

QList<QDomAttr> QStableXml::attributes(const QDomElement &element)
{
    const QDomNamedNodeMap map = element.attributes();
    QList<QDomAttr> result;
    result.reserve(map.count());
    for (int i = 0; i < map.count(); ++i)
        result << map.item(i).toAttr();
    // Names are unique within an element, so the order is fully determined whatever order the map
    // gave. Comparison is by character code: "Zed" comes before "abs".
    std::sort(result.begin(), result.end(),
              [](const QDomAttr &a, const QDomAttr &b) { return a.name() < b.name(); });
    return result;
}
