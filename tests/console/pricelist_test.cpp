// The local price list against a loopback HTTP server, and the sale position
// picker that reads it.

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QLocale>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include "osettings.h"
#include "scriptedpeer.h"
#include "temproot.h"
#include "xpricelist.h"
#include "xsaleposition.h"

namespace {

// The goods are chosen for their edge cases. Group 2 sits one level deeper, in a Folder. Item 11
// has both kinds of quotes and a semicolon, which would break SQL put together as text. Item 12
// points to a group that does not exist, and the last item has an id and a price that are not
// numbers. The XML declaration follows the opening bracket directly because nothing may stand
// before it.
const char *const goodList = R"(<?xml version="1.0" encoding="UTF-8"?>
<Answer>
  <PriceList>
    <Groups>
      <GroupItem id="1" title="Хлебобулочные"/>
      <Folder><GroupItem id="2" title="Молочные &quot;свежие&quot;"/></Folder>
    </Groups>
    <SaleItems>
      <Item id="10" groupId="1" article="A-10" title="Хлеб" price="1234.5"/>
      <Item id="11" groupId="2" article="B'11" title="Молоко &quot;Домик&quot; 'п/э'; 1 л" price="79.9"/>
      <Item id="12" groupId="99" article="" title="Без группы" price="5"/>
      <Item id="x" title="Без цены" price="много"/>
    </SaleItems>
  </PriceList>
</Answer>
)";

// Both sections are present but empty, which is a valid list without goods, unlike a document that
// lacks a section.
const char *const emptySections =
    "<Answer><PriceList><Groups/><SaleItems/></PriceList></Answer>";

using Goods = QList<QStringList>;

// Every good as {ext_id, grp_id, article, title, price}, in row order.
Goods storedGoods()
{
    XPriceList list;
    Goods out;
    // With -1 the goods come back whatever their group, so item 12 of the missing group 99 is
    // included. Each row becomes four strings: id, article, title and price.
    for (const XPriceList::sItems &i : list.getItemsList(-1))
        out << QStringList{QString::number(i.extId), i.article, i.title, QString::number(i.price)};
    return out;
}

QStringList storedGroups()
{
    XPriceList list;
    QStringList out;
    for (const XPriceList::sGroups &g : list.getGroupsList())
        out << QStringLiteral("%1 %2").arg(g.extId).arg(g.title);
    return out;
}

// Log lines of one level, collected while a test runs.
class LogCapture
{
public:
    // The pointer is set before the handler is installed, so the first message already finds its
    // object; the destructor goes the other way round. Only one capture may live at a time, since
    // a second would take over the pointer and clear it at its end.
    LogCapture() { current() = this, previous_ = qInstallMessageHandler(handler); }
    ~LogCapture() { qInstallMessageHandler(previous_), current() = nullptr; }
    QStringList lines(QtMsgType type) const { return lines_.value(type); }

private:
    // Qt's message handler is a plain function without a user argument, so the live object has to
    // be reached through a static pointer. The reference lets the constructor and destructor
    // assign to it.
    static LogCapture *&current()
    {
        static LogCapture *c = nullptr;
        return c;
    }
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (current())
            current()->lines_[type] << text;
    }
    QMap<QtMsgType, QStringList> lines_;
    QtMessageHandler previous_;
};

// A price-list server on loopback; each path serves one document.
class PriceListTest : public ::testing::Test
{
protected:
    // The comma expression runs writeScript() before the peer is constructed, so the script file
    // is already there when the peer gets its path.
    PriceListTest()
        : peer((writeScript(), QStringLiteral(FAKE_HTTPSERVER_SCRIPT)), {dir.filePath("script.json"), dir.filePath("log")})
    {
    }

    // Has to stay a void function called from the constructor, because ASSERT_TRUE returns from
    // the function it stands in and does not compile in a constructor.
    void writeScript()
    {
        QJsonObject routes;
        const QList<QPair<QString, QByteArray>> docs = {
            {"/good", goodList},
            {"/root", "<PriceList><Groups/><SaleItems/></PriceList>"},
            {"/nogroups", "<A><PriceList><SaleItems/></PriceList></A>"},
            {"/noitems", "<A><PriceList><Groups/></PriceList></A>"},
            {"/notxml", "<html>502 Bad Gateway"},
            {"/empty", emptySections},
        };
        for (const auto &d : docs)
            routes[d.first] = QJsonArray{QJsonObject{{"status", 200}, {"body", QString::fromUtf8(d.second)}}};
        QFile f(dir.filePath("script.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(routes).toJson());
    }

    // Downloads the path through the settings' address; the messages sent.
    QStringList refill(const QString &path, const QString &frId = QStringLiteral("test"))
    {
        // loadPriceList() takes no arguments: the address and the register id reach it through the
        // saved settings, so these are written first.
        OSettings s;
        s.scriptPriceList = peer.base() + path;
        s.frId = frId;
        s.writeSettings();
        XPriceList list;
        QSignalSpy messages(&list, &XPriceList::sigErrorMessage);
        list.loadPriceList();
        // Waiting this way keeps the event loop running, without which the network reply would
        // never be delivered. It ends at the first message, and 20 seconds bound only a failing
        // test.
        EXPECT_TRUE(QTest::qWaitFor([&] { return messages.count() > 0; }, 20000));
        QStringList out;
        for (const QList<QVariant> &m : messages)
            out << m.value(0).toString();
        return out;
    }

    QStringList requestTargets() const
    {
        QStringList out;
        QFile f(dir.filePath("log"));
        // The log holds one JSON object per line. The empty piece after the last line end is
        // skipped, and a log that cannot be opened gives an empty list.
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n'))
                if (!line.isEmpty())
                    out << QJsonDocument::fromJson(line).object().value("target").toString();
        return out;
    }

    TempRoot root;
    // Must be declared before peer: the peer's initializer already writes and names files in this
    // folder, and the reverse order of destruction removes the folder only after the peer is gone.
    QTemporaryDir dir;
    ScriptedPeer peer;
};

// In the last row the id "x" and the price "много" have both become 0, and the missing article an
// empty string.
const Goods goodGoods = {
    {"10", "A-10", "Хлеб", "1234.5"},
    {"11", "B'11", "Молоко \"Домик\" 'п/э'; 1 л", "79.9"},
    {"12", "", "Без группы", "5"},
    {"0", "", "Без цены", "0"},
};

TEST_F(PriceListTest, RefillStoresTheDocumentAndAsksWithTheEncodedRegisterId)
{
    EXPECT_EQ(refill("/good", "a&b#c+d"), QStringList{XPriceList::updatedText});
    // Unencoded, "&" would begin another parameter, "#" would cut off the rest as a fragment, and
    // "+" could be read as a blank; they arrive as %26, %23 and %2B.
    EXPECT_EQ(requestTargets(), QStringList{"/good?kkm_id=a%26b%23c%2Bd"});
    EXPECT_EQ(storedGroups(), (QStringList{"1 Хлебобулочные", "2 Молочные \"свежие\""}));
    EXPECT_EQ(storedGoods(), goodGoods);
    EXPECT_TRUE(QFile::exists(root.path() + "/var/cache/Marbelo2/Dozeriduzu/pricelist.sqlite"));
}

TEST_F(PriceListTest, ABadDocumentLeavesTheListAsItWas)
{
    ASSERT_EQ(refill("/good"), QStringList{XPriceList::updatedText});
    struct Case {
        const char *path;
        const char *logLine;
    };
    // In "/root" PriceList is itself the root element and still counts as missing: the section is
    // looked for inside a root.
    const Case cases[] = {
        {"/root", "Ошибка формата прайса. Нет секции PriceList"},
        {"/nogroups", "Ошибка формата прайса. Нет секции Groups"},
        {"/noitems", "Ошибка формата прайса. Нет секции SaleItems"},
        {"/notxml", "Ошибка в полученном прайсе"},
        {"/unknown", "Ошибка в полученном прайсе"}, // 404 with an empty body
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // Made anew for each case, so it holds the lines of this refill alone. The message to the
        // user is the same in all cases; only the log line tells the causes apart.
        LogCapture log;
        EXPECT_EQ(refill(c.path), QStringList{XPriceList::badPriceText});
        EXPECT_EQ(log.lines(QtCriticalMsg), QStringList{QString::fromUtf8(c.logLine)});
        EXPECT_EQ(storedGoods(), goodGoods);
        EXPECT_EQ(storedGroups().size(), 2);
    }
}

TEST_F(PriceListTest, EmptySectionsEmptyTheListAndThePickerTakesAFreePosition)
{
    ASSERT_EQ(refill("/good"), QStringList{XPriceList::updatedText});
    EXPECT_EQ(refill("/empty"), QStringList{XPriceList::updatedText});
    EXPECT_TRUE(storedGoods().isEmpty());
    EXPECT_TRUE(storedGroups().isEmpty());

    XSalePosition picker;
    picker.show();
    EXPECT_TRUE(picker.findChild<QComboBox *>("cbGroup")->isHidden());
    EXPECT_TRUE(picker.findChild<QListWidget *>("lwItems")->isHidden());
    EXPECT_TRUE(picker.findChild<QLineEdit *>("leSearch")->isHidden());
    // Focus comes with window activation, which is delivered as an event after show(), so it has
    // to be waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return picker.findChild<QLineEdit *>("leTitle")->hasFocus(); }, 5000));
}

// A reader in the middle of its read keeps the refill from committing: the
// refill gives up whole, and the old list stays, not half a new one.
TEST_F(PriceListTest, ARefillThatCannotBeStoredKeepsTheOldList)
{
    ASSERT_EQ(refill("/good"), QStringList{XPriceList::updatedText});
    const QString name = QStringLiteral("reader");
    {
        // The block ends the lives of the database handle and the query before removeDatabase(),
        // which requires that nothing uses the connection any more.
        QSqlDatabase reader = QSqlDatabase::addDatabase("QSQLITE", name);
        reader.setDatabaseName(XPriceList::databasePath());
        ASSERT_TRUE(reader.open());
        QSqlQuery read(reader);
        ASSERT_TRUE(read.exec("BEGIN"));
        // A plain BEGIN takes no lock in SQLite; the first read takes the shared lock, and the
        // open transaction keeps it until COMMIT.
        ASSERT_TRUE(read.exec("SELECT count(*) FROM items"));
        ASSERT_TRUE(read.next());

        XPriceList list;
        QSignalSpy messages(&list, &XPriceList::sigErrorMessage);
        // Called directly, without a server, so the outcome is known when the call returns and no
        // wait is needed.
        list.slotPListWebDone(emptySections);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.at(0).value(0).toString(), XPriceList::connectFailedText);
        read.finish();
        EXPECT_TRUE(read.exec("COMMIT"));
        reader.close();
    }
    QSqlDatabase::removeDatabase(name);
    EXPECT_EQ(storedGoods(), goodGoods);
}

TEST(PriceListConnections, TwoListsMadeAtOnceKeepTheirOwnConnections)
{
    TempRoot root;
    {
        // The filler is destroyed at the end of the block; the two lists below read what it left
        // in the database file.
        XPriceList filler;
        filler.slotPListWebDone(goodList);
    }
    auto first = std::make_unique<XPriceList>();
    auto second = std::make_unique<XPriceList>();
    EXPECT_EQ(first->getGroupsList().size(), 2);
    EXPECT_EQ(second->getGroupsList().size(), 2);
    // Destroying one list must not close the connection of the other, so the first is queried
    // again: group 1 has one good, item 10.
    second.reset();
    EXPECT_EQ(first->getItemsList(1).size(), 1);
}

TEST(PriceListConnections, AFolderThatCannotBeMadeIsReportedOnEveryUse)
{
    TempRoot root;
    QFile blocker(root.file("/var/cache/Marbelo2")); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XPriceList list;
    QSignalSpy messages(&list, &XPriceList::sigErrorMessage);
    EXPECT_TRUE(list.getGroupsList().isEmpty());
    list.slotPListWebDone(goodList);
    // The spy is attached after construction, so the count covers two uses, one read and one
    // refill, with a message for each.
    EXPECT_EQ(messages.count(), 2);
    for (const QList<QVariant> &m : messages)
        EXPECT_EQ(m.value(0).toString(), XPriceList::connectFailedText);
}

// The picker over a stored list, under a decimal-comma and a decimal-point locale.
class PickerTest : public ::testing::TestWithParam<const char *>
{
protected:
    PickerTest()
    {
        // The old default is saved before it is replaced. The new one must be in force before a
        // test builds its picker, since widgets take the default locale when they are created.
        previous = QLocale();
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
        XPriceList filler;
        filler.slotPListWebDone(goodList);
    }
    // The default locale belongs to the whole process and would otherwise leak into later tests.
    ~PickerTest() override { QLocale::setDefault(previous); }

    QString local(const char *pointText) const
    {
        // Under ru_RU "1234.50" becomes "1234,50", under en_US it stays as it is. No thousands
        // separator is added, so the fields are expected to show none.
        return QString::fromLatin1(pointText).replace('.', QLocale().decimalPoint());
    }

    TempRoot root;
    QLocale previous;
};

TEST_P(PickerTest, GroupsOfferTheirGoodsAndAClickSetsTitleAndPrice)
{
    XSalePosition picker;
    auto *groups = picker.findChild<QComboBox *>("cbGroup");
    auto *items = picker.findChild<QListWidget *>("lwItems");
    ASSERT_EQ(groups->count(), 2);
    EXPECT_EQ(groups->itemText(0), "Хлебобулочные");
    ASSERT_EQ(items->count(), 1);
    // The row shows the price as stored, with a point under both locales, unlike the price field,
    // which follows the locale.
    EXPECT_EQ(items->item(0)->text(), "Хлеб | 1234.5 руб.");

    groups->setCurrentIndex(1);
    ASSERT_EQ(items->count(), 1); // the good of group 99 is in no list
    EXPECT_EQ(items->item(0)->text(), "Молоко \"Домик\" 'п/э'; 1 л | 79.9 руб.");

    groups->setCurrentIndex(0);
    picker.show();
    auto *count = picker.findChild<QDoubleSpinBox *>("vCount");
    count->setValue(2.5);
    // The item's rectangle is in viewport coordinates, so the click goes to the viewport and not
    // to the list widget.
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(items->item(0)).center());
    EXPECT_EQ(picker.findChild<QLineEdit *>("leTitle")->text(), "Хлеб");
    EXPECT_EQ(picker.findChild<QDoubleSpinBox *>("vPrice")->text(), local("1234.50"));
    const XSalePosition::sSalePosition p = picker.getSalePosition();
    EXPECT_EQ(p.name, "Хлеб");
    // In kopecks: 1234.5 is 1234.50 roubles, hence 123450. The quantity counts thousandths, so 2.5
    // gives 2500.
    EXPECT_EQ(p.price, 123450);
    EXPECT_EQ(p.priceText, local("1234.50"));
    EXPECT_EQ(p.quantity, 2500); // the quantity stays
    EXPECT_EQ(p.quantityText, local("2.500"));
}

TEST_P(PickerTest, TypedAmountsBecomeKopecksAndThousandths)
{
    struct Case {
        double price, count;
        const char *priceText, *countText;
        qint64 kopecks, thousandths;
    };
    // The rows cover a common amount, the smallest step of each field, large values and a zero
    // price. A spin box clamps what lies outside its range, so the third row also shows that the
    // ranges reach 2000000 and 100000.
    const Case cases[] = {
        {12.5, 0.125, "12.50", "0.125", 1250, 125},
        {0.01, 0.001, "0.01", "0.001", 1, 1},
        {2000000, 100000, "2000000.00", "100000.000", 200000000, 100000000},
        {0, 1, "0.00", "1.000", 0, 1000},
    };
    XSalePosition picker;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.priceText);
        picker.findChild<QDoubleSpinBox *>("vPrice")->setValue(c.price);
        picker.findChild<QDoubleSpinBox *>("vCount")->setValue(c.count);
        const XSalePosition::sSalePosition p = picker.getSalePosition();
        EXPECT_EQ(p.priceText, local(c.priceText));
        EXPECT_EQ(p.quantityText, local(c.countText));
        EXPECT_EQ(p.price, c.kopecks);
        EXPECT_EQ(p.quantity, c.thousandths);
    }
}

TEST_P(PickerTest, TheDefaultNameIsOfferedAndAnEmptyNameIsAccepted)
{
    {
        // Nothing has been saved under this fresh root yet, so no default name is offered.
        XSalePosition picker;
        EXPECT_EQ(picker.findChild<QLineEdit *>("leTitle")->text(), "");
        picker.show();
        QTest::mouseClick(picker.findChild<QPushButton *>("btnAdd"), Qt::LeftButton);
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(picker.getSalePosition().name, "");
    }
    OSettings s;
    s.defSaleName = "Товар";
    s.writeSettings();
    // A new picker is made after the settings are written, and it offers the saved name with the
    // cursor behind its five letters.
    XSalePosition picker;
    auto *title = picker.findChild<QLineEdit *>("leTitle");
    EXPECT_EQ(title->text(), "Товар");
    EXPECT_EQ(title->cursorPosition(), 5);
}

INSTANTIATE_TEST_SUITE_P(Locales, PickerTest, ::testing::Values("ru_RU", "en_US"));

} // namespace
