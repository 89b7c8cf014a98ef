/*
 * Lets a test watch the plug-in from outside: it gathers Qt log lines, starts the register
 * emulator and reads its log file, scripts the driver double, and unpacks answer documents. The
 * gathered lines, the collector count and the earlier handler are shared by the MessageLog objects
 * of the process. A test on the double calls fakeRegnOnline() first and scripts it afterwards,
 * since the reset forgets earlier scripts.
 */
#include "pluginbed.h"

#include <QDomElement>
#include <QLibrary>
#include <QDomNamedNodeMap>
#include <QMutex>
#include <QStringList>

#include "driverlog.h"
#include "fakeregncontrol.h"

namespace {

// Every driver call is recorded, before the library writes its first line.
const std::string driverLogFolder = logIntoTempFolder(3);

// The handler runs on whichever thread logs, so the list is touched only under this lock.
QMutex linesLock;
QStringList collected;
int collectors = 0;
QtMessageHandler previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        QMutexLocker locker(&linesLock);
        collected << text;
    }
    // Called after the inner block has released the lock, so the other handler does not run under
    // a mutex that cannot be taken twice.
    if (previous)
        previous(type, context, text);
}

} // namespace

MessageLog::MessageLog()
{
    QMutexLocker locker(&linesLock);
    // The list is common, so a new object also empties it for one that is still alive.
    collected.clear();
    // Only the first object installs the handler. A second installation would return collect
    // itself as the previous one, and it would then call itself without end.
    if (collectors++ == 0)
        previous = qInstallMessageHandler(collect);
}

MessageLog::~MessageLog()
{
    QMutexLocker locker(&linesLock);
    if (--collectors == 0)
        qInstallMessageHandler(previous);
}

QStringList MessageLog::lines() const
{
    QMutexLocker locker(&linesLock);
    return collected;
}

bool MessageLog::anyStartsWith(const QString &prefix) const
{
    for (const QString &line : lines())
        if (line.startsWith(prefix))
            return true;
    return false;
}

// The folder is declared before the log path and the process, so it exists when the path is made
// and outlives the process.
Register::Register(Transport transport, int protocol, Model model)
    : log_(folder_.file("register.log"))
{
    process_ = std::make_unique<EmulatorProcess>(std::vector<std::string>{
        REGN_EMULATOR, transport == Tcp ? "--tcp" : "--pty", "--protocol", std::to_string(protocol),
        "--model", std::to_string(int(model)), "--log", log_});
}

QString Register::deviceName() const
{
    return QString::fromStdString(process_->where()).remove(QStringLiteral("/dev/"));
}

int Register::executed(const std::string &commandHex) const
{
    // The closing space ends the command byte, and the result counts matching log lines.
    return int(logged("CMD " + commandHex + " ").size());
}

std::vector<std::string> Register::logged(const std::string &prefix) const
{
    std::vector<std::string> found;
    for (const std::string &line : splitLines(readFile(log_)))
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line.substr(prefix.size()));
    return found;
}

std::string Register::log() const
{
    return readFile(log_);
}

QString fakeRegnPath()
{
    return QStringLiteral(FAKE_REGN_DIR "/libregn.so");
}

FakeRegnControl &fakeRegn()
{
    static FakeRegnControl *control = [] {
        QLibrary library(fakeRegnPath());
        library.load();
        // The QLibrary object goes away here, but its destructor does not unload the library, so
        // the pointer stays good.
        return reinterpret_cast<FakeRegnControlFunction>(library.resolve(FAKE_REGN_CONTROL_SYMBOL))();
    }();
    return *control;
}

void fakeRegnOnline()
{
    fakeRegn().reset();
    fakeRegn().setNumbers("get_DeviceEnabled", {1});
}

QDomDocument configuration(const QString &connectionAttributes)
{
    QDomDocument document;
    document.setContent(QStringLiteral("<QPelloraConfig><connection %1/></QPelloraConfig>").arg(connectionAttributes));
    return document;
}

QString tcpAttributes(const Register &reg)
{
    return QStringLiteral("IPAddress=\"127.0.0.1\" IPPort=\"%1\"").arg(reg.port());
}

Answer answerOf(const QDomDocument &document)
{
    Answer answer;
    const QDomElement root = document.documentElement();
    const QDomElement error = root.firstChildElement(QStringLiteral("error"));
    answer.id = error.attribute(QStringLiteral("id"));
    answer.text = error.attribute(QStringLiteral("text"));
    // Relies on the command element following the error element; without one, the fields stay
    // empty.
    const QDomElement command = error.nextSiblingElement();
    answer.element = command.tagName();
    const QDomNamedNodeMap attributes = command.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attr = attributes.item(i).toAttr();
        answer.values.insert(attr.name(), attr.value());
    }
    return answer;
}

void expectOk(const Answer &answer, const char *element)
{
    EXPECT_EQ(answer.element, element);
    EXPECT_EQ(answer.id, "0") << element << ": " << answer.text.toStdString();
}

const Road tcpRoad{"TcpProtocol3", Register::Tcp, 3};
const Road ptyRoad{"PtyProtocol2", Register::Pty, 2};

void PrintTo(const Road &road, std::ostream *out)
{
    *out << road.name;
}

// gtest accepts only letters, digits and underscores in these names.
std::string roadName(const ::testing::TestParamInfo<Road> &info)
{
    return info.param.name;
}
