#pragma once
// The local price list: goods groups and goods in a small SQLite database,
// refilled from a price-list XML document downloaded from the settings'
// address. The main window keeps one to refill it; every sale position picker
// opens its own connection to read it.

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

class FileDownloader;
class QDomElement;
class QUrl;

class XPriceList : public QObject
{
    Q_OBJECT
public:
    struct sGroups {
        qint64 extId = 0;
        QString title;
    };
    struct sItems {
        qint64 extId = 0;
        QString article;
        QString title;
        double price = 0; // rubles
    };

    static const char *const connectFailedText;
    static const char *const badPriceText;
    static const char *const updatedText;

    explicit XPriceList(QObject *parent = nullptr);
    ~XPriceList() override;

    // "pricelist.sqlite" in the price-list folder.
    static QString databasePath();
    // The settings' price-list address with the register id as query item.
    static QUrl priceListUrl(const QString &script, const QString &frId);
    static void registerMetaTypes();

    bool createDB_Local();
    bool clearTables();
    bool addGroupItem(qint64 extId, const QString &title);
    bool addItem(qint64 extId, qint64 groupId, const QString &article, const QString &title, double price);

    QList<sGroups> getGroupsList();
    // The goods of one group; all goods for -1.
    QList<sItems> getItemsList(qint64 groupId);

public slots:
    void loadPriceList();
    void slotPListWebDone(const QByteArray &document);
    void connectDB_Local();

signals:
    void sigErrorMessage(QString text);

private:
    bool isOpen() const;
    bool exec(const QString &statement, const char *failureText);
    bool store(const QDomElement &groups, const QDomElement &saleItems);

    FileDownloader *downloader_;
    QString connectionName_;
};

Q_DECLARE_METATYPE(XPriceList::sGroups)
Q_DECLARE_METATYPE(XPriceList::sItems)
