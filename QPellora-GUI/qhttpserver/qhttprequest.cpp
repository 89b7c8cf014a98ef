/*
 * Looks up a request header; the first match wins if names repeat.
 */
#include "qhttprequest.h"

QByteArray QHttpRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers_) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}
