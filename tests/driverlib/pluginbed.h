#pragma once
// The plug-in in this test process: its Qt log lines, the register emulator
// program it talks to, and the configuration documents that point it there.

#include <QDomDocument>
#include <QMap>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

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
