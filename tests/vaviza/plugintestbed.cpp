/*
 * Builds the XML configuration that the device's init takes and starts the emulator that will
 * answer it. Both init helpers start the emulator first, put its address into the connection map
 * and only then run init, so the device has a peer from its first byte. A parsed answer is
 * flattened into a plain struct for assertions.
 */
#include "plugintestbed.h"

#include "freeport.h"
#include "qcontrolprotocol.h"

QDomDocument configuration(const QMap<QString, QString> &connection)
{
    QDomDocument doc;
    QDomElement root = doc.createElement("Pellora");
    doc.appendChild(root);
    QDomElement element = doc.createElement("connection");
    for (auto it = connection.begin(); it != connection.end(); ++it)
        element.setAttribute(it.key(), it.value());
    root.appendChild(element);
    return doc;
}

Answered answered(const QDomDocument &answer)
{
    const QControlProtocol::answerByCommand parsed = QControlProtocol::parseAnswer(answer);
    return {parsed.errorId, parsed.errorText, parsed.command, parsed.values};
}

PluginTestBed::PluginTestBed()
{
    // Reports and the session opening would hold each test for seconds.
    KkmPluginDevice::LinkTimings timings;
    timings.maxCommandPauseMs = 50;
    device.setLinkTimings(timings);
}

bool PluginTestBed::initOnPty(const QMap<QString, QString> &more)
{
    if (!emu.startPty())
        return false;
    QMap<QString, QString> connection = more;
    // Inserted after the caller's entries are copied, so the emulator's path replaces any portName
    // among them.
    connection.insert("portName", QString::fromStdString(emu.ptyPath()));
    QDomDocument config = configuration(connection);
    return device.init(config);
}

bool PluginTestBed::initOnTcp()
{
    const QString address = freeLoopbackAddress();
    // A false result from here means that init has not run at all.
    if (!emu.startTcp(address.toStdString(), KkmPluginDevice::VavizaTcpPort))
        return false;
    QDomDocument config = configuration({{"IPAddress", address}});
    return device.init(config);
}

std::vector<uint16_t> PluginTestBed::codes() const
{
    std::vector<uint16_t> result;
    for (const vavizaemu::CommandRecord &c : emu.commands())
        result.push_back(c.code);
    return result;
}
