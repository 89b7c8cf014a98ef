// Prints the time the main window takes to store one exchange in its request
// history and refresh the view while the table holds 100 000 rows: median and
// 95th percentile. It runs on the GUI thread for every command. Offscreen,
// under a temporary root, never in the real /var/cache.

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "mainconsole.h"
#include "osettings.h"
#include "qfixedpaths.h"

namespace {

const int storedRows = 100000;
const int exchanges = 300;

const char *const request = "<ControlProtocol><Sale Text=\"Хлеб\" Amount=\"1000\" Price=\"4550\"/></ControlProtocol>";
const char *const answer = "<ControlProtocol messageType=\"answer\"><error id=\"0\" text=\"Ошибок нет\"/></ControlProtocol>";

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Rows older than any the window stores, in one transaction.
void fill(int rows)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO log (datetime, filename, command, result, fileid, flagcolor) "
                                  "values(:dt, :fi, :rq, :ans, :id, :flag)"));
    const QDateTime start = QDateTime::currentDateTime().addDays(-30);
    for (int i = 0; i < rows; ++i) {
        insert.bindValue(QStringLiteral(":dt"), start.addMSecs(i * 10));
        insert.bindValue(QStringLiteral(":fi"), QStringLiteral("task-%1.txt").arg(i / 4));
        insert.bindValue(QStringLiteral(":rq"), QString::fromUtf8(request));
        insert.bindValue(QStringLiteral(":ans"), QString::fromUtf8(answer));
        insert.bindValue(QStringLiteral(":id"), QStringLiteral("task-%1.txt-h").arg(i / 4));
        insert.bindValue(QStringLiteral(":flag"), (i / 4) % 2);
        insert.exec();
    }
    db.commit();
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv(QFixedPaths::rootVariable, root.path().toUtf8());
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    {
        OSettings settings;
        settings.host.clear(); // the engine talks to nobody
        settings.isUseKkm = false;
        settings.path = root.path() + "/work";
        settings.writeSettings();
    }

    MainConsole window;
    fill(storedRows);
    window.slotUpdateModel();

    std::vector<double> ms;
    for (int i = 0; i < exchanges; ++i) {
        const QFileInfo task(QStringLiteral("%1/work/bench-%2.txt").arg(root.path()).arg(i / 3));
        QElapsedTimer timer;
        timer.start();
        window.slotAddToLog(task, QByteArrayLiteral("20261219-h"), QString::fromUtf8(request), QString::fromUtf8(answer));
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("history: store one exchange and refresh the view, %d rows in log, %d exchanges\n",
                storedRows, exchanges);
    std::printf("  median %.2f ms, 95th percentile %.2f ms (goal: median under 20 ms)\n", percentile(ms, 0.5),
                percentile(ms, 0.95));
    return 0;
}
