#pragma once
// The device server's central object: reads the server settings from the
// configuration document, loads exactly one device plug-in from the
// program's folder, checks the plug-in's port every second and starts the
// listener that hands every client request to the plug-in.

#include <QDomDocument>
#include <QHostAddress>
#include <QPluginLoader>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include "kkmplugin.h"
#include "sslserver.h"

class QConnectManager : public QThread
{
    Q_OBJECT
public:
    static constexpr int portCheckMs = 1000;

    static constexpr quint16 defaultPort = 20000;

    explicit QConnectManager(QDomDocument configuration, QObject *parent = nullptr);
    // Closes the listener and releases the plug-in, so the register port is
    // closed when the program stops.
    ~QConnectManager() override;

    // The configuration at `path`; a file that is missing, unreadable or not
    // well-formed gives the empty document (the defaults), with a line that
    // says so and names the defaults.
    static QDomDocument readConfiguration(const QString &path);

    // Loads one plug-in file of the program's folder and calls its init;
    // returns what init returns, false on every failure.
    bool loadPlugin(const QString &fileName);
    int getPortNumberFromConfig() const;
    // The configuration's isFreePort flag; recorded, nothing depends on it.
    bool isFreePort() const { return freePort_; }

public slots:
    void checkPortKkmAndFree();

protected:
    void run() override;

private:
    QHostAddress listenAddress() const;
    // Records what was tried, for the line that says no equipment was found.
    void noteAttempt(const QString &fileName, const QString &outcome);
    QString portSettings() const;

    SslServer *server_ = nullptr;
    QTimer *portTimer_ = nullptr;
    KkmPlugin *plugin_ = nullptr;
    quint16 port_ = 0;
    QDomDocument configuration_;
    bool fastMode_ = false;
    bool tls_ = false;
    bool freePort_ = false;
    QPluginLoader *loader_ = nullptr;
    QStringList attempts_;
};
