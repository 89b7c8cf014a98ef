#pragma once
// A plug-in object wired to a register emulator over a pseudo-terminal or a
// loopback address, with the register's record at hand.

#include <QDomDocument>
#include <QMap>
#include <QString>
#include <vector>

#include "vavizaemulator.h"
#include "vaviza/kkmplugin.h"

QDomDocument configuration(const QMap<QString, QString> &connection);

struct Answered {
    int id = -1;
    QString text;
    QString element;
    QMap<QString, QString> values;
};
Answered answered(const QDomDocument &answer);

class PluginTestBed
{
public:
    PluginTestBed();
    // Starts the emulator on a pseudo-terminal and runs init through portName.
    bool initOnPty(const QMap<QString, QString> &more = {});
    // Starts it on 7778 of a loopback address of its own and runs init
    // through IPAddress.
    bool initOnTcp();
    std::vector<uint16_t> codes() const;

    vavizaemu::Emulator emu;
    KkmPluginDevice device;
};
