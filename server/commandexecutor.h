#pragma once
// Runs one parsed request as exactly one plug-in operation (LoadImage as one
// operation per raster row), converting the attribute texts into the
// operation's argument types. Requests it cannot run, and numbers that do not
// fit their argument, get the server's error document of code 2.

#include <QDomDocument>

#include "kkmplugin.h"
#include "qcontrolprotocol.h"
#include "qkkmcontrolprotocol.h"

class CommandExecutor
{
public:
    // Picture limits, checked before decoding.
    static constexpr int maxImageSide = 4096;
    static constexpr int printerDots = 320;
    static constexpr int rowBytes = printerDots / 8;

    CommandExecutor(KkmPlugin *plugin, const QKkmControlProtocol &protocol);

    QDomDocument doCommand(const QControlProtocol::kkmCommand &command);

private:
    QDomDocument loadImage(const QString &base64);
    QDomDocument refused() const;

    KkmPlugin *plugin_;
    const QKkmControlProtocol &protocol_;
};
