/*
 * Builds a valid Qt plug-in that implements OtherInterface instead of KkmPlugin, so it loads but
 * can't be cast to the expected interface.
 */
#include <QObject>
#include <QtPlugin>

class OtherInterface
{
public:
    virtual int answer() = 0;

protected:
    ~OtherInterface() = default;
};
Q_DECLARE_INTERFACE(OtherInterface, "zelmarsoft.example-otherplugin/0.1")

class KkmPluginDevice : public QObject, public OtherInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "example.zelmarsoft.qt5.other")
    Q_INTERFACES(OtherInterface)
public:
    int answer() override { return 42; }
};

#include "otherplugin.moc"
