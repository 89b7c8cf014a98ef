#pragma once
// The device server's side of the control link: parsing a request into a
// command record, and the server's own error documents.

#include <QDomDocument>
#include <QMap>
#include <QObject>

#include "qcontrolprotocol.h"

class QKkmControlProtocol : public QObject
{
    Q_OBJECT
public:
    enum enumErrCode {
        errNone = 0,
        errTimeout = 1,
        errIncorrectMessage = 2,
        errBusy = 3,
    };

    QKkmControlProtocol();

    void setErrorsCodes();
    // <ControlProtocol><error id=".." text=".."/></ControlProtocol>
    QDomDocument getErrorsByCode(int code) const;
    QControlProtocol::kkmCommand parseCommand(QDomDocument request) const;
    // The text the parser puts in for an attribute the request leaves out
    // (null when the command has no such attribute).
    static QString defaultValue(int type, const QString &attribute);

private:
    QMap<int, QString> errors_;
};
