/*
 * Builds the XML envelopes of the control protocol and takes answers apart again. Requests and
 * answers share the root and command helpers; an answer also carries an error element ahead of the
 * command. The functions keep no state between calls, and each compile function returns a new
 * document.
 */
#include "qcontrolprotocol.h"

namespace {

// QDom objects are handles to shared nodes, so the root returned by value still edits the tree
// inside doc.
QDomElement appendRoot(QDomDocument &doc, const QString &messageType)
{
    QDomElement root = doc.createElement(QStringLiteral("ControlProtocol"));
    root.setAttribute(QStringLiteral("messageType"), messageType);
    doc.appendChild(root);
    return root;
}

// Map keys become attribute names as they stand, so they must be valid XML names. An empty map
// gives a bare element such as <Beep/>.
void appendCommand(QDomDocument &doc, QDomElement &root, const QString &command,
                   const QMap<QString, QString> &attributes)
{
    QDomElement element = doc.createElement(command);
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        element.setAttribute(it.key(), it.value());
    root.appendChild(element);
}

} // namespace

QControlProtocol::QControlProtocol()
    : QObject(nullptr)
{
}

QDomDocument QControlProtocol::compileRequest(const QString &command,
                                              const QMap<QString, QString> &params)
{
    QDomDocument doc;
    QDomElement root = appendRoot(doc, QStringLiteral("request"));
    appendCommand(doc, root, command, params);
    return doc;
}

QDomDocument QControlProtocol::compileRequest(const QString &command)
{
    return compileRequest(command, {});
}

// The id is text here, so the caller formats the number; parseAnswer turns it back into an int.
QDomDocument QControlProtocol::compileAnswerByRequest(const QString &id, const QString &text,
                                                      const QString &command,
                                                      const QMap<QString, QString> &values)
{
    QDomDocument doc;
    QDomElement root = appendRoot(doc, QStringLiteral("answer"));
    QDomElement error = doc.createElement(QStringLiteral("error"));
    error.setAttribute(QStringLiteral("id"), id);
    error.setAttribute(QStringLiteral("text"), text);
    root.appendChild(error);
    appendCommand(doc, root, command, values);
    return doc;
}

QDomDocument QControlProtocol::compileAnswerByRequest(const QString &id, const QString &text,
                                                      const QString &command)
{
    return compileAnswerByRequest(id, text, command, {});
}

// Tells the elements apart by name, not position, so the error may come before or after the
// command. If there is no element besides the error, command stays empty.
QControlProtocol::answerByCommand QControlProtocol::parseAnswer(const QDomDocument &answer)
{
    answerByCommand result;
    for (QDomElement child = answer.documentElement().firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("error")) {
            bool ok = false;
            const int id = child.attribute(QStringLiteral("id")).toInt(&ok);
            result.errorId = ok ? id : 0;
            result.errorText = child.attribute(QStringLiteral("text"));
            // Skipping the rest keeps the error's id and text out of values, where they could
            // collide with the command's own attributes.
            continue;
        }
        // With several command elements the last name wins, while their attributes gather in one
        // map and a later duplicate replaces the earlier value.
        result.command = child.tagName();
        const QDomNamedNodeMap attributes = child.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr attr = attributes.item(i).toAttr();
            result.values.insert(attr.name(), attr.value());
        }
    }
    return result;
}
