/*
 * Fetches a price list as XML and refills two SQLite tables from it, which the list getters then
 * read back. A finished download arrives in slotPListWebDone, which checks the document's
 * structure before it touches the database and hands the sections to store for one transaction.
 * The object keeps only the name of its connection, and each method looks the connection up by
 * that name. Every method that reads or changes the tables first makes sure the connection is
 * open, so callers need no set order of calls.
 */
#include "xpricelist.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#include <functional>

#include "filedownloader.h"
#include "osettings.h"
#include "qfixedpaths.h"

const char *const XPriceList::connectFailedText = "Не могу подключиться к локальной базе чеков! Проверьте доступ.";
const char *const XPriceList::badPriceText = "Ошибка в полученном прайсе";
// Sent through sigErrorMessage as well, so a receiver of that signal cannot take every message for
// a failure.
const char *const XPriceList::updatedText = "Прайс-лист успешно обновлен";

namespace {

const char *const databaseFile = "pricelist.sqlite";

const char *const createGroups =
    "CREATE TABLE IF NOT EXISTS groups(id       INTEGER PRIMARY KEY AUTOINCREMENT,ext_id  integer,title text);";
// grp_id holds the group's ext_id from the document, not groups.id. Nothing ties the two tables
// together, so goods of an unknown group are stored all the same and show up in the full list.
const char *const createItems =
    "CREATE TABLE IF NOT EXISTS items(id       INTEGER PRIMARY KEY AUTOINCREMENT,ext_id  integer,grp_id  "
    "integer,article text,title text,price real);";

// Two price lists made in the same millisecond must not share a connection.
QString newConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("PRICELIST%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++counter);
}

// The first child element named `name`, null when there is none.
QDomElement section(const QDomElement &parent, const char *name)
{
    // A null parent gives a null result, so lookups can be chained without a check between them.
    // Only direct children are searched, unlike in forEachBelow.
    return parent.isNull() ? QDomElement() : parent.firstChildElement(QLatin1String(name));
}

// Every element named `name` below `parent`, at any depth, in document order;
// stops at the first `visit` that fails.
bool forEachBelow(const QDomElement &parent, const QString &name, const std::function<bool(const QDomElement &)> &visit)
{
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // An element is visited before its children, and `parent` itself is not visited.
        if (e.tagName() == name && !visit(e))
            return false;
        // The search also goes into elements that matched, so a GroupItem nested in another one is
        // stored too, as a row of its own. A false from any depth ends the whole walk.
        if (!forEachBelow(e, name, visit))
            return false;
    }
    return true;
}

// A missing or non-numeric id counts as 0; ids are 32-bit in the document.
qint64 idOf(const QDomElement &e, const char *attribute)
{
    // A number outside the int range fails to convert as well: "3000000000" gives 0, not a cut-off
    // value.
    return e.attribute(QLatin1String(attribute)).toInt();
}

} // namespace

XPriceList::XPriceList(QObject *parent)
    : QObject(parent)
    , downloader_(new FileDownloader(this))
{
    connect(downloader_, &FileDownloader::sigDownloadDone, this, &XPriceList::slotPListWebDone);
}

XPriceList::~XPriceList()
{
    if (connectionName_.isEmpty())
        return;
    // The `false` keeps the lookup from opening the connection. The handle is a temporary that is
    // gone before the next line, because removeDatabase wants no handle to the connection left in
    // use.
    QSqlDatabase::database(connectionName_, false).close();
    QSqlDatabase::removeDatabase(connectionName_);
}

QString XPriceList::databasePath()
{
    return QStringLiteral("%1/%2").arg(QFixedPaths::priceListFolder(), QLatin1String(databaseFile));
}

QUrl XPriceList::priceListUrl(const QString &script, const QString &frId)
{
    QUrl url(script, QUrl::TolerantMode);
    // Starting from the address's own query keeps the items it already has: with "shop=2" there
    // and the id "A&1" the result is "shop=2&kkm_id=A%261".
    QUrlQuery query(url);
    // Encoded here, so "&", "#", "+" or "=" in the id stay part of its value.
    query.addQueryItem(QStringLiteral("kkm_id"), QString::fromLatin1(QUrl::toPercentEncoding(frId)));
    url.setQuery(query);
    return url;
}

void XPriceList::registerMetaTypes()
{
    // Queued signals look argument types up at run time, so this has to run before the structs
    // travel through one.
    qRegisterMetaType<XPriceList::sGroups>("XPriceList::sGroups");
    qRegisterMetaType<XPriceList::sItems>("XPriceList::sItems");
}

bool XPriceList::isOpen() const
{
    return !connectionName_.isEmpty() && QSqlDatabase::database(connectionName_, false).isOpen();
}

void XPriceList::connectDB_Local()
{
    // This return also ends the mutual call with createDB_Local: opening the database calls that
    // method, which calls back here and finds the connection open.
    if (isOpen())
        return;
    // A name left from a connection that is no longer open is taken out of Qt's registry before a
    // new one replaces it.
    if (!connectionName_.isEmpty())
        QSqlDatabase::removeDatabase(connectionName_);
    connectionName_ = newConnectionName();
    // SQLite creates a missing database file but not a missing folder.
    QDir().mkpath(QFixedPaths::priceListFolder());
    {
        // The inner block ends the life of this handle before removeDatabase runs below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        db.setDatabaseName(databasePath());
        if (db.open()) {
            createDB_Local();
            return;
        }
    }
    QSqlDatabase::removeDatabase(connectionName_);
    // With the name empty, isOpen is false and the next call tries again under a new name.
    connectionName_.clear();
    emit sigErrorMessage(QString::fromUtf8(connectFailedText));
    qCritical().noquote() << "Не могу подключиться к локальной базе данных чеков!";
}

bool XPriceList::exec(const QString &statement, const char *failureText)
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    if (query.exec(statement))
        return true;
    // A failure only goes to the log here; telling the user is left to the callers further up.
    qCritical().noquote() << failureText << query.lastError().text();
    return false;
}

bool XPriceList::createDB_Local()
{
    connectDB_Local();
    if (!isOpen())
        return false;
    qDebug() << "Create table groups";
    const char *const failed = "Не могу создать таблицу в локальной базе данных!";
    // IF NOT EXISTS leaves the rows of an existing database alone, so this can run at every
    // connect.
    const bool groups = exec(QLatin1String(createGroups), failed);
    const bool items = exec(QLatin1String(createItems), failed); // runs even when the first failed
    return groups && items;
}

bool XPriceList::clearTables()
{
    connectDB_Local();
    if (!isOpen())
        return false;
    const char *const failed = "Не могу очистить прайс-лист!";
    // The tables are dropped and made anew, so an older table with other columns also gets the
    // current definition. SQLite can roll back DROP and CREATE, which is what lets store undo this
    // step.
    return exec(QStringLiteral("DROP TABLE IF EXISTS groups;"), failed)
           && exec(QStringLiteral("DROP TABLE IF EXISTS items;"), failed) && createDB_Local();
}

bool XPriceList::addGroupItem(qint64 extId, const QString &title)
{
    connectDB_Local();
    if (!isOpen())
        return false;
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    // Values are bound, so quotes in a title stay data. ext_id has no unique constraint: a
    // repeated id adds a second row.
    query.prepare(QStringLiteral("INSERT INTO groups (ext_id, title) VALUES (:_ext_id, :_title)"));
    query.bindValue(QStringLiteral(":_ext_id"), extId);
    query.bindValue(QStringLiteral(":_title"), title);
    if (query.exec())
        return true;
    qDebug().noquote() << Q_FUNC_INFO << "Ошибка добавления группы товаров в справочник.";
    qDebug().noquote() << Q_FUNC_INFO << query.lastError().text();
    return false;
}

bool XPriceList::addItem(qint64 extId, qint64 groupId, const QString &article, const QString &title, double price)
{
    connectDB_Local();
    if (!isOpen())
        return false;
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    query.prepare(QStringLiteral("INSERT INTO items (ext_id, grp_id, article, title, price) "
                                 "VALUES (:_ext_id, :_grp_id, :_article, :_title, :_price)"));
    query.bindValue(QStringLiteral(":_ext_id"), extId);
    query.bindValue(QStringLiteral(":_grp_id"), groupId);
    query.bindValue(QStringLiteral(":_article"), article);
    query.bindValue(QStringLiteral(":_title"), title);
    query.bindValue(QStringLiteral(":_price"), price);
    if (query.exec())
        return true;
    qDebug().noquote() << Q_FUNC_INFO << "Ошибка добавления товара в справочник.";
    qDebug().noquote() << Q_FUNC_INFO << query.lastError().text();
    return false;
}

QList<XPriceList::sGroups> XPriceList::getGroupsList()
{
    QList<sGroups> out;
    connectDB_Local();
    if (!isOpen())
        return out;
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    // A failed query gives an empty list, which the caller cannot tell from an empty table.
    // Ordering by id returns the groups in the order they were inserted, which is document order.
    if (!query.exec(QStringLiteral("SELECT ext_id, title FROM groups ORDER BY id")))
        return out;
    while (query.next())
        out << sGroups{query.value(0).toLongLong(), query.value(1).toString()};
    return out;
}

QList<XPriceList::sItems> XPriceList::getItemsList(qint64 groupId)
{
    QList<sItems> out;
    connectDB_Local();
    if (!isOpen())
        return out;
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    // Any other value is matched against grp_id, so 0 lists the goods whose groupId was missing or
    // not a number.
    if (groupId == -1) {
        query.prepare(QStringLiteral("SELECT ext_id, article, title, price FROM items ORDER BY id"));
    } else {
        query.prepare(QStringLiteral("SELECT ext_id, article, title, price FROM items WHERE grp_id=:_grp_id ORDER BY id"));
        query.bindValue(QStringLiteral(":_grp_id"), groupId);
    }
    if (!query.exec())
        return out;
    while (query.next())
        out << sItems{query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                      query.value(3).toDouble()};
    return out;
}

void XPriceList::loadPriceList()
{
    const OSettings settings;
    // Only starts the download; the document comes back later through slotPListWebDone.
    downloader_->slotStartDownload(priceListUrl(settings.scriptPriceList, settings.frId));
}

void XPriceList::slotPListWebDone(const QByteArray &document)
{
    qDebug().noquote() << QString::fromUtf8(document);
    QDomDocument doc;
    // An empty reply is not well-formed XML either and ends here, with the stored list untouched.
    if (!doc.setContent(document)) {
        qCritical().noquote() << QString::fromUtf8(badPriceText);
        emit sigErrorMessage(QString::fromUtf8(badPriceText));
        return;
    }
    // The root element may have any name; PriceList must be its direct child.
    const QDomElement priceList = section(doc.documentElement(), "PriceList");
    const QDomElement groups = section(priceList, "Groups");
    const QDomElement saleItems = section(priceList, "SaleItems");
    // Tested from the outside in: without PriceList the other two are null as well, and the log
    // should name the outermost gap.
    const char *missing = priceList.isNull() ? "PriceList" : groups.isNull() ? "Groups" : saleItems.isNull() ? "SaleItems" : nullptr;
    if (missing) {
        qCritical().noquote() << QStringLiteral("Ошибка формата прайса. Нет секции %1").arg(QLatin1String(missing));
        emit sigErrorMessage(QString::fromUtf8(badPriceText));
        return;
    }
    connectDB_Local();
    if (!isOpen())
        return; // reported by the connection
    if (!store(groups, saleItems)) {
        emit sigErrorMessage(QString::fromUtf8(connectFailedText));
        return;
    }
    emit sigErrorMessage(QString::fromUtf8(updatedText));
}

// The whole refill is one transaction: until it commits, readers see the old
// list, and a failure anywhere leaves the old list in place.
bool XPriceList::store(const QDomElement &groups, const QDomElement &saleItems)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.transaction()) {
        qCritical().noquote() << "Не могу начать обновление прайс-листа:" << db.lastError().text();
        return false;
    }
    // The chain stops at the first false. If the third good cannot be inserted, the rest are
    // skipped, no commit is tried, and the rollback brings back the dropped tables.
    const bool stored =
        clearTables()
        && forEachBelow(groups, QStringLiteral("GroupItem"),
                        [this](const QDomElement &e) { return addGroupItem(idOf(e, "id"), e.attribute(QStringLiteral("title"))); })
        && forEachBelow(saleItems, QStringLiteral("Item"), [this](const QDomElement &e) {
               return addItem(idOf(e, "id"), idOf(e, "groupId"), e.attribute(QStringLiteral("article")),
                              e.attribute(QStringLiteral("title")), e.attribute(QStringLiteral("price")).toDouble());
           });
    if (stored && db.commit())
        return true;
    qCritical().noquote() << "Прайс-лист не сохранен, прежний оставлен:" << db.lastError().text();
    // Needed after a failed commit too, for instance when a reader holds the file locked: SQLite
    // leaves that transaction open, and the next refill could not begin one.
    db.rollback();
    return false;
}
