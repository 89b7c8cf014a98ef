// Prints the time the local price list takes to refill 10 000 goods in 500
// groups from a document in memory, as the main window does on the GUI thread.
// The database lies under a temporary root, never in the real /var/cache.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

#include "qfixedpaths.h"
#include "xpricelist.h"

namespace {

const int groupCount = 500;
const int goodsCount = 10000;
const int rounds = 5;

// Builds the same document on every run. Goods go round the groups by i % 500 + 1, so item 1 lands
// in group 2, item 500 in group 1, and each group gets 20 goods. The escaped quotes make the
// parser decode entities in every title.
QByteArray priceListDocument()
{
    QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Answer><PriceList><Groups>\n";
    for (int g = 1; g <= groupCount; ++g)
        doc += QStringLiteral("<GroupItem id=\"%1\" title=\"Группа товаров %1\"/>\n").arg(g).toUtf8();
    doc += "</Groups><SaleItems>\n";
    for (int i = 1; i <= goodsCount; ++i)
        doc += QStringLiteral("<Item id=\"%1\" groupId=\"%2\" article=\"A-%1\" title=\"Товар &quot;%1&quot;\" price=\"%3\"/>\n")
                   .arg(i)
                   .arg(i % groupCount + 1)
                   .arg(i * 1.25)
                   .toUtf8();
    doc += "</SaleItems></PriceList></Answer>\n";
    return doc;
}

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Dropping the text here keeps terminal output out of the timed span.
    if (type != QtDebugMsg) // the refill logs the whole document at debug level
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    // Must come before the price list is constructed, so that it finds the temporary root when it
    // looks up its paths.
    qputenv(QFixedPaths::rootVariable, root.path().toUtf8());
    qInstallMessageHandler(quiet);

    const QByteArray doc = priceListDocument();
    XPriceList list;
    QString last;
    // Success and failure both arrive as text through this signal. A functor connected without a
    // context object runs directly in the emitting thread.
    QObject::connect(&list, &XPriceList::sigErrorMessage, [&](const QString &text) { last = text; });
    qint64 best = -1;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        list.slotPListWebDone(doc);
        const qint64 ms = timer.elapsed();
        if (last != QString::fromUtf8(XPriceList::updatedText)) {
            std::fprintf(stderr, "refill failed: %s\n", qPrintable(last));
            return 1;
        }
        // The negative start value marks that no round has finished yet; after that the smallest
        // time wins.
        best = best < 0 ? ms : qMin(best, ms);
        std::printf("price list refill, %d goods in %d groups, round %d: %lld ms\n", goodsCount, groupCount, r + 1,
                    static_cast<long long>(ms));
    }
    // Five rounds store the same goods, so the total stays at 10000 only if each refill replaces
    // the earlier contents; appending would give 50000.
    if (list.getItemsList(-1).size() != goodsCount || list.getGroupsList().size() != groupCount) {
        std::fprintf(stderr, "refill stored %d goods in %d groups\n", list.getItemsList(-1).size(),
                     list.getGroupsList().size());
        return 1;
    }
    std::printf("price list refill, %d goods in %d groups: best %lld ms (goal: under 1000 ms)\n", goodsCount,
                groupCount, static_cast<long long>(best));
    return 0;
}
