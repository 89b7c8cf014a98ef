// A task file as any writer may leave it, through the reader and request
// generation. Each queue record is either refused with its answer code or a
// request with at most one command element (none where the vocabulary builds
// none; the server refuses it); text from a line never adds an element; the
// file is gone afterwards.

#include <QDir>
#include <QDomDocument>
#include <QFile>

#include "fuzzqt.h"
#include "qkkmcontrolprotocol.h"
#include "xconvert.h"

namespace {
QString folder;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initQt(argc, argv, fuzz::App::Gui);
    folder = fuzz::freshFolder(QStringLiteral("tasks"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = folder + QStringLiteral("/task.txt");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fuzz::broken(QStringLiteral("cannot write the task file"));
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    XConvert reader;
    const QList<XConvert::strQueueData> records = reader.convertFile(path);
    if (QFile::exists(path))
        fuzz::broken(QStringLiteral("task file left behind"));
    QKkmControlProtocol protocol;
    for (const XConvert::strQueueData &record : records) {
        if (record.requestText.isEmpty()) {
            if (record.answerCode.isEmpty())
                fuzz::broken(QStringLiteral("a record with neither request nor answer"));
            continue;
        }
        QDomDocument request;
        if (!request.setContent(record.requestText))
            continue; // the device server answers it with its error 2
        const QDomElement root = request.documentElement();
        if (root.tagName() != QLatin1String("ControlProtocol")
            || root.attributes().count() != 1
            || !root.firstChildElement().nextSiblingElement().isNull())
            fuzz::broken(QStringLiteral("request changed by its line: ") + record.requestText);
        protocol.parseCommand(request);
    }
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return 0;
}
