#pragma once
// The plug-in in this test process: its Qt log lines, the register emulator
// program it talks to, and the configuration documents that point it there.

#include <QDomDocument>
#include <QMap>
#include <gtest/gtest.h>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "driverlib/kkmplugin.h"
#include "emulatorprocess.h"
#include "testfiles.h"

namespace Nox {
namespace Regn {
class IRegn;
}
} // namespace Nox

// Collects the Qt log lines written while it lives.
class MessageLog
{
public:
    MessageLog();
    ~MessageLog();
    QStringList lines() const;
    bool contains(const QString &line) const { return lines().contains(line); }
    int count(const QString &line) const { return lines().count(line); }
    bool anyStartsWith(const QString &prefix) const;
};

// The register emulator program on a pseudo-terminal or loopback TCP, with
// its log of executed commands.
class Register
{
public:
    enum Transport { Tcp, Pty };
    // The models the emulated register may be: one without a fiscal storage
    // (the default) and one with.
    enum Model { Classic = 27, FiscalStorage = 61 };
    Register(Transport transport, int protocol, Model model = Classic);
    bool started() const { return process_->started(); }
    int port() const { return process_->port(); }
    // "pts/N" for a pseudo-terminal.
    QString deviceName() const;
    // Commands the register executed with this command byte.
    int executed(const std::string &commandHex) const;
    // The register's log lines that start with the prefix, without it, in
    // order: "PRINT " the printed lines, "RECEIPT " the closed receipts.
    std::vector<std::string> logged(const std::string &prefix) const;
    std::string log() const;
    // Sends a control line to the program ("drop-next"); its answer.
    std::string control(const std::string &line) { return process_->control(line); }
    void switchOff() { process_->finish(); }

private:
    TempFolder folder_;
    std::string log_;
    std::unique_ptr<EmulatorProcess> process_;
};

class FakeRegnControl;
// The scripted driver double that a plug-in binds at fakeRegnPath().
QString fakeRegnPath();
FakeRegnControl &fakeRegn();
// Forgets the double's calls and scripts, and has the quick check of every
// operation find the register on line.
void fakeRegnOnline();

// "<QPelloraConfig><connection .../></QPelloraConfig>".
QDomDocument configuration(const QString &connectionAttributes);
QString tcpAttributes(const Register &reg);

// Answer of one operation: code, text and the command element's attributes.
struct Answer {
    QString id;
    QString text;
    QString element;
    QMap<QString, QString> values;
};
Answer answerOf(const QDomDocument &document);

// The operation answered 0 under its element.
void expectOk(const Answer &answer, const char *element);

// A way to the register: loopback TCP with link protocol 3, or a
// pseudo-terminal with protocol 2.
struct Road {
    const char *name;
    Register::Transport transport;
    int protocol;
};
void PrintTo(const Road &road, std::ostream *out);
std::string roadName(const ::testing::TestParamInfo<Road> &info);
extern const Road tcpRoad, ptyRoad;

// The plug-in brought on line by init over the test's road, to a register of the model.
template <Register::Model model>
class PluginOnRoad : public ::testing::TestWithParam<Road>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(reg.started());
        QDomDocument config = configuration(roadAttributes());
        ASSERT_TRUE(plugin.init(config)) << messages.lines().join("\n").toStdString();
    }
    QString roadAttributes() const
    {
        return GetParam().transport == Register::Tcp
            ? tcpAttributes(reg)
            : QStringLiteral("portName=\"%1\" protocol=\"2\"").arg(reg.deviceName());
    }

    MessageLog messages;
    Register reg{GetParam().transport, GetParam().protocol, model};
    KkmPluginDevice plugin;
};
