// The main window's request history: one row per exchange of the engine with
// the device server, newest first, shaded by task file.

#include "mainconsole.h"
#include "ui_mainconsole.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QMessageBox>
#include <QSqlError>
#include <QSqlQuery>

#include <fcntl.h>
#include <unistd.h>

#include "qfixedpaths.h"
#include "qkkmvalues.h"
#include "xsqlquerymodel.h"

namespace {

// SQLite keeps the whole history in this one file, inside the operator's cache folder.
const char *const historyFile = "db.sqlite";
// The stamp is the primary key, so SQLite refuses a second row with the same datetime;
// nextRowTime() exists to avoid that. IF NOT EXISTS lets the statement run at each connect without
// touching stored rows.
const char *const createStatement =
    "CREATE TABLE IF NOT EXISTS log(datetime DATETIME DEFAULT CURRENT_TIMESTAMP PRIMARY KEY NOT NULL,"
    "filename text,command  text,result   text,fileid   text,flagcolor int);";
const char *const insertStatement =
    "INSERT INTO log (datetime, filename, command, result, fileid, flagcolor)"
    "values(:_dt, :_fi, :_rq, :_ans, :_fileid, :_flag);";
// The column order here must match XSqlQueryModel's column constants, because slotUpdateModel()
// and repeatPrintCheck() use those as indexes into the result.
const char *const historyQuery = "select datetime, filename, command, result, fileid, flagcolor from log";
const char *const noAnswerText = "СТОП ККМ! Нет ответа от драйвера ККМ.";

// The engine's own register and status polls, which are not stored.
const char *const pollElements[] = {"getMoneyReg", "GetNotClearedSumma", "getDeviceStatus"};

const struct {
    XSqlQueryModel::Column column;
    const char *title;
    int width;
} shownColumns[] = {
    {XSqlQueryModel::colDateTime, "Дата-Время", 150},
    {XSqlQueryModel::colFileName, "Имя файла", 150},
    {XSqlQueryModel::colCommand, "Команда", 400},
    {XSqlQueryModel::colResult, "Результат", 200},
};

// Reads one column of the row with the latest stamp over the default connection. An empty table
// and a failed query both give an invalid QVariant, which callers turn into an empty string or 0.
// The column name is pasted into the SQL, since an identifier cannot be bound, so pass only fixed
// names.
QVariant newestValue(const char *column)
{
    QSqlQuery query;
    if (!query.exec(QStringLiteral("SELECT %1 FROM log ORDER BY datetime DESC LIMIT 1;").arg(QLatin1String(column)))
        || !query.next())
        return QVariant();
    return query.value(0);
}

// The history keeps buyers' contacts: readable by its owner only, from the
// moment it exists.
void makePrivateFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // No O_TRUNC: an existing history keeps its rows, and a new file starts empty, which SQLite
    // accepts as a new database.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    // The mode given to open() counts only when the file is created, so a file left with wider
    // rights is narrowed here.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

// Opens the history as Qt's default connection, which is why the queries in these methods name no
// database. If opening fails, the operator is told and the table is not created.
void MainConsole::setConnectToDB()
{
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    const QString folder = QFixedPaths::operatorCacheFolder(QCoreApplication::applicationDirPath());
    QDir().mkpath(folder);
    const QString path = QStringLiteral("%1/%2").arg(folder, QLatin1String(historyFile));
    // Must come before db.open(), or SQLite would create the file itself with the process's
    // default rights.
    makePrivateFile(path);
    db.setDatabaseName(path);
    if (!db.open()) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"), QStringLiteral("Не могу подключиться к базе данных!"),
                              QMessageBox::Ok);
        return;
    }
    createTable();
}

void MainConsole::createTable()
{
    QSqlQuery query;
    if (!query.prepare(QLatin1String(createStatement)) || !query.exec())
        QMessageBox::critical(this, QStringLiteral("Ошибка"), QStringLiteral("Не могу создать таблицу!"),
                              QMessageBox::Ok);
}

// The order matters: removeDatabase() expects that nothing still uses the connection. So the view
// lets go of the model, the model with its query is destroyed, and the member handle is replaced
// by an empty one. The name is copied first because the empty handle no longer has it.
void MainConsole::closeHistory()
{
    ui->tvQueueStatus->setModel(nullptr);
    model.reset();
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

// Runs the query again so the table shows the current rows; the model must already exist. File id
// and flag are fetched but hidden: the id serves repeatPrintCheck().
void MainConsole::slotUpdateModel()
{
    qDebug() << "void MainConsole::slotUpdateModel()";
    model->setQuery(QLatin1String(historyQuery) + QLatin1String(" order by datetime desc"));
    for (const auto &shown : shownColumns) {
        model->setHeaderData(shown.column, Qt::Horizontal, tr(shown.title));
        ui->tvQueueStatus->setColumnWidth(shown.column, shown.width);
    }
    ui->tvQueueStatus->hideColumn(XSqlQueryModel::colFileId);
    ui->tvQueueStatus->hideColumn(XSqlQueryModel::colFlagColor);
    qDebug() << "void MainConsole::slotUpdateModel()" << "Done";
}

// Gives the newest row's file id, which is the file name and the hash joined by "-", not the hash
// alone; empty when there are no rows.
QByteArray MainConsole::getPrevisionRecordHash()
{
    return newestValue("fileid").toString().toUtf8();
}

int MainConsole::getPrevisionRecordFlagColor()
{
    return newestValue("flagcolor").toInt();
}

// Example: with a newest stamp of 12:00:00.500 and a clock set back to 12:00:00.200, the new row
// gets 12:00:00.501. An empty history gives an invalid stamp, and the clock is used as it is.
QDateTime MainConsole::nextRowTime(const QDateTime &newest) const
{
    // The time stamp is the table's key: a row never takes the newest row's
    // stamp or one before it, so no exchange is lost to a clash.
    const QDateTime now = QDateTime::currentDateTime();
    if (newest.isValid() && now <= newest)
        return newest.addMSecs(1);
    return now;
}

// Takes one exchange: the status line and the register holder are updated first, then the row is
// stored unless it is a poll or the answer is not XML.
void MainConsole::slotAddToLog(QFileInfo fileInfo, QByteArray hash, QString request, QString answer)
{
    qDebug() << "void MainConsole::slotAddToLog(QFileInfo, QByteArray, QString, QString)";
    // The engine deletes a task file once it has run it, so its hash is
    // taken whenever the engine reports one.
    const QByteArray fileId = QStringLiteral("%1-%2").arg(fileInfo.fileName(), QString::fromUtf8(hash)).toUtf8();
    // Rows of one task file share a flag and a change of file flips it. The first row in an empty
    // table gets 1; a second request with the same id keeps 1, and the next file gets 0.
    const int flag = getPrevisionRecordHash() == fileId ? getPrevisionRecordFlagColor()
                                                        : (getPrevisionRecordFlagColor() == 0 ? 1 : 0);

    QDomDocument doc;
    // An answer that is not XML, an empty one included, counts as no answer: the register holder
    // gets an empty document and no row is written.
    if (!doc.setContent(answer.simplified())) {
        emit sigUpdateKkmStatusMessage(QString::fromUtf8(noAnswerText));
        values->slotParseAnswer(QDomDocument());
        return;
    }
    const QDomElement root = doc.documentElement();
    const QDomElement error = root.firstChildElement(QStringLiteral("error"));
    // Without an error element the attribute is empty and the id becomes 0, so the answer is
    // treated as a success.
    const int id = error.attribute(QStringLiteral("id")).toInt();
    const QString text = error.attribute(QStringLiteral("text"));
    emit sigUpdateKkmStatusMessage(id != 0 ? QStringLiteral("Ошибка ФР: ") + text : text);
    values->slotParseAnswer(doc);
    // This check stays after slotParseAnswer(), so polls still refresh the registers although they
    // leave no row.
    for (const char *poll : pollElements)
        if (!root.firstChildElement(QLatin1String(poll)).isNull())
            return;

    qDebug() << "Записываю в БД";
    QSqlQuery insert;
    insert.prepare(QLatin1String(insertStatement));
    // Qt's SQLite driver stores a bound QDateTime as ISO text with milliseconds, so the stamp is
    // parsed in that format; dropping the milliseconds would let nextRowTime() pick a stamp
    // already taken.
    const QString newest = newestValue("datetime").toString();
    insert.bindValue(QStringLiteral(":_dt"), nextRowTime(QDateTime::fromString(newest, Qt::ISODateWithMs)));
    insert.bindValue(QStringLiteral(":_fi"), fileInfo.fileName());
    insert.bindValue(QStringLiteral(":_rq"), request);
    insert.bindValue(QStringLiteral(":_ans"), answer);
    insert.bindValue(QStringLiteral(":_fileid"), QString::fromUtf8(fileId));
    insert.bindValue(QStringLiteral(":_flag"), flag);
    if (!insert.exec())
        qDebug() << "Error add message to log" << db.lastError().text() << insert.lastError().text();
    slotUpdateModel();
}

void MainConsole::slotClearKkmHistory()
{
    QSqlQuery query;
    if (!query.exec(QStringLiteral("DELETE FROM log")))
        qDebug() << "Error clearing the history" << query.lastError().text();
    slotUpdateModel();
}

void MainConsole::repeatPrintCheck()
{
    const QModelIndex current = ui->tvQueueStatus->currentIndex();
    if (!current.isValid())
        return;
    const QString fileId = model->data(model->index(current.row(), XSqlQueryModel::colFileId)).toString();
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT command FROM log WHERE fileid LIKE :_id ORDER BY datetime"));
    query.bindValue(QStringLiteral(":_id"), QStringLiteral("%") + fileId + QStringLiteral("%"));
    if (!query.exec())
        return;
    while (query.next())
        qDebug() << "Stored request of" << fileId << query.value(0).toString();
}
