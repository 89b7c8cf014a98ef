// Runs SingleApplication under a given key: prints "first" or "second"; a
// second instance sends its remaining arguments as messages ("sent 1" or
// "sent 0" each) and exits; a first instance prints every batch it receives
// as "got:" and the messages joined by "|" until it is killed.
#include <cstdio>

#include "singleapp.h"

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    SingleApplication app(argc, argv, QString::fromUtf8(argv[1]));
    const QStringList args = app.arguments().mid(2);
    if (app.isRunning()) {
        std::printf("second\n");
        for (const QString &message : args)
            std::printf("sent %d\n", app.sendMessage(message) ? 1 : 0);
        std::fflush(stdout);
        return 0;
    }
    std::printf("first\n");
    std::fflush(stdout);
    QObject::connect(&app, &SingleApplication::messageAvailable, [](const QStringList &messages) {
        std::printf("got:%s\n", messages.join('|').toUtf8().constData());
        std::fflush(stdout);
    });
    return app.exec();
}
