// What the cloud task server sends back: a task package and the reply to a
// posted answer. A package gives its task text or an error, nothing else.

#include "fuzzqt.h"
#include "xhttptransport.h"

namespace {
XHttpTransport *transport = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initQt(argc, argv);
    XHttpTransport::Settings settings;
    settings.isExtHandShake = true;
    settings.workFolder = fuzz::freshFolder(QStringLiteral("cloud"));
    transport = new XHttpTransport(settings);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    int tasks = 0;
    int errors = 0;
    const auto onTask = QObject::connect(transport, &XHttpTransport::sigTaskGet, [&] { ++tasks; });
    const auto onError =
        QObject::connect(transport, &XHttpTransport::sigErrorInTask, [&] { ++errors; });
    transport->parseXMLTask(text);
    QObject::disconnect(onTask);
    QObject::disconnect(onError);
    if (tasks + errors > 1 || (!text.isEmpty() && tasks + errors == 0))
        fuzz::broken(QStringLiteral("package gave %1 tasks and %2 errors").arg(tasks).arg(errors));
    transport->analyzeSendAnswer(text);
    encodeAnswerBody(text);
    return 0;
}
