// The device server's road for one request: the text as it arrives, the
// request parser, and command execution against the recording fake plug-in.
// Every request must end in an answer document that carries an error id.
// An input that starts with '<' is the request text itself; any other input
// is an element name and "attribute=value" lines, made into a well-formed
// request, so that most inputs reach the execution.

#include <QDomDocument>
#include <QPluginLoader>

#include "commandexecutor.h"
#include "fuzzqt.h"
#include "kkmplugin.h"
#include "qcontrolprotocol.h"
#include "qkkmcontrolprotocol.h"

namespace {

KkmPlugin *plugin = nullptr;
QKkmControlProtocol *protocol = nullptr;

void checkAnswer(const QDomDocument &answer)
{
    const QDomElement root = answer.documentElement();
    if (root.tagName() != QLatin1String("ControlProtocol"))
        fuzz::broken(QStringLiteral("answer without its root: ") + answer.toString());
    bool ok = false;
    root.firstChildElement(QStringLiteral("error")).attribute(QStringLiteral("id")).toInt(&ok);
    if (!ok)
        fuzz::broken(QStringLiteral("answer without an error id: ") + answer.toString());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initQt(argc, argv, fuzz::App::Gui);
    static QPluginLoader loader(QStringLiteral(FAKES_DIR "/libfake_kkmplugin.so"));
    plugin = qobject_cast<KkmPlugin *>(loader.instance());
    if (!plugin)
        fuzz::broken(QStringLiteral("no fake plug-in: ") + loader.errorString());
    protocol = new QKkmControlProtocol;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = fuzz::bytes(data, size);
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    QDomDocument request;
    if (!bytes.startsWith('<')) {
        const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        QMap<QString, QString> params;
        for (int i = 1; i < lines.size(); ++i)
            params.insert(lines[i].section(QLatin1Char('='), 0, 0), lines[i].section(QLatin1Char('='), 1));
        const QString element = lines.first();
        // Names that are no XML names make no request; the text road covers them.
        if (element.isEmpty() || !element.at(0).isLetter())
            return 0;
        for (auto it = params.begin(); it != params.end(); ++it)
            if (it.key().isEmpty() || !it.key().at(0).isLetter())
                return 0;
        bytes = QControlProtocol::compileRequest(element, params).toByteArray();
    }
    if (!request.setContent(QString::fromUtf8(bytes), false)) {
        checkAnswer(protocol->getErrorsByCode(QKkmControlProtocol::errIncorrectMessage));
        return 0;
    }
    const QControlProtocol::kkmCommand command = protocol->parseCommand(request);
    CommandExecutor executor(plugin, *protocol);
    const QDomDocument answer = executor.doCommand(command);
    checkAnswer(answer);
    // The engine reads the same answer back.
    QControlProtocol::parseAnswer(answer);
    return 0;
}
