#include "consoleshots.h"

#include "osettings.h"
#include "xpricelist.h"
#include "xprintdialog.h"
#include "xsaleposition.h"

namespace {

const char *const samplePriceList = R"(<Answer><PriceList>
<Groups><GroupItem id="1" title="Хлебобулочные"/><GroupItem id="2" title="Молочные"/></Groups>
<SaleItems>
<Item id="10" groupId="1" article="A-10" title="Хлеб пшеничный" price="45.5"/>
<Item id="11" groupId="1" article="A-11" title="Батон нарезной" price="52"/>
<Item id="12" groupId="1" article="A-12" title="Бородинский" price="61.9"/>
<Item id="20" groupId="2" article="B-20" title="Молоко 3,2%" price="79.9"/>
</SaleItems></PriceList></Answer>)";

std::unique_ptr<QWidget> cashierWithTwoPositions()
{
    OSettings settings;
    settings.kassirFIO = QStringLiteral("Кассир");
    settings.saleLastNalogId = 1;
    settings.writeSettings();
    auto w = std::make_unique<XPrintDialog>();
    w->addPosition({QStringLiteral("Хлеб"), 4550, QStringLiteral("45,50"), 2000, QStringLiteral("2,000")});
    w->addPosition({QStringLiteral("Молоко"), 7990, QStringLiteral("79,90"), 1000, QStringLiteral("1,000")});
    return w;
}

std::unique_ptr<QWidget> pickerWithPriceList()
{
    XPriceList().slotPListWebDone(samplePriceList);
    return std::make_unique<XSalePosition>();
}

} // namespace

const std::vector<ConsoleShot> &consoleShots()
{
    static const std::vector<ConsoleShot> shots = {
        {"cashier", cashierWithTwoPositions},
        {"saleposition", pickerWithPriceList},
    };
    return shots;
}
