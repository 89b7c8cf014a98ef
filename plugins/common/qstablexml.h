#pragma once
// XML documents written with their attributes in one fixed order. Qt's DOM
// keeps an element's attributes in a hash whose order changes from process
// to process, so the same answer came out differently on every run. Here
// attributes follow their names' order; everything else is written as Qt's
// DOM writer writes it (indent, line ends, escapes). Readers take attributes
// by name, so nothing they rely on changes.

#include <QDomDocument>
#include <QList>
#include <QString>

namespace QStableXml {

// The document as QDomDocument::toString(indent) writes it, attributes in
// name order.
QString toString(const QDomDocument &document, int indent);

// The attributes of `element` in name order.
QList<QDomAttr> attributes(const QDomElement &element);

} // namespace QStableXml
