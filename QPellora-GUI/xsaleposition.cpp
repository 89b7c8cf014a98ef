/*
 * Lets the cashier compose one sale position. The constructor loads the groups, choosing a group
 * refills the goods list, and clicking a good copies its title and price into the edit fields.
 * getSalePosition() reads those fields alone, so whatever was typed over a picked good is what the
 * caller gets.
 */
#include "xsaleposition.h"

#include <QListWidgetItem>

#include "osettings.h"
#include "ui_xsaleposition.h"
#include "xpricelist.h"

namespace {

const int priceDecimals = 2;
const int quantityDecimals = 3;

} // namespace

XSalePosition::XSalePosition(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::XSalePosition)
    , priceList_(new XPriceList(this))
{
    ui->setupUi(this);
    ui->leTitle->setText(OSettings().defSaleName);
    ui->leTitle->end(false);
    XPriceList::registerMetaTypes();
    fillPriceList();
}

XSalePosition::~XSalePosition() = default;

void XSalePosition::fillPriceList()
{
    // Adding the first entry moves the current index from -1 to 0, which would load the goods
    // halfway through the fill. With signals blocked, the direct call below loads them once.
    ui->cbGroup->blockSignals(true);
    ui->cbGroup->clear();
    for (const XPriceList::sGroups &group : priceList_->getGroupsList())
        ui->cbGroup->addItem(group.title, group.extId);
    ui->cbGroup->blockSignals(false);
    on_cbGroup_currentIndexChanged(ui->cbGroup->currentIndex());
    if (ui->cbGroup->count() == 0) {
        // Nothing to choose from: the picker takes a free position only.
        ui->cbGroup->hide();
        ui->leSearch->hide();
        ui->lwItems->hide();
        ui->leTitle->setFocus();
        adjustSize();
        return;
    }
    // The form's size suits the lists; grow it only when the contents need more.
    resize(size().expandedTo(sizeHint()));
}

void XSalePosition::on_cbGroup_currentIndexChanged(int index)
{
    ui->lwItems->clear();
    if (index < 0)
        return;
    for (const XPriceList::sItems &item : priceList_->getItemsList(ui->cbGroup->itemData(index).toLongLong())) {
        // Both values go into one arg() call, so a "%2" inside a title stays text. Six significant
        // digits without trailing zeros: 12.50 shows as 12.5.
        auto *entry = new QListWidgetItem(QStringLiteral("%1 | %2 руб.").arg(item.title, QString::number(item.price, 'g', 6)));
        entry->setData(Qt::UserRole, QVariant::fromValue(item));
        ui->lwItems->addItem(entry);
    }
}

void XSalePosition::on_lwItems_itemClicked(QListWidgetItem *item)
{
    const auto good = item->data(Qt::UserRole).value<XPriceList::sItems>();
    ui->leTitle->setText(good.title);
    ui->vPrice->setValue(good.price);
}

void XSalePosition::on_btnAdd_clicked()
{
    accept();
}

qint64 XSalePosition::fixedPointValue(const QString &text, QChar decimalPoint, int decimals)
{
    const int at = text.indexOf(decimalPoint);
    const QString whole = (at < 0 ? text : text.left(at)).trimmed();
    // Pads or cuts the fraction to the wanted length without rounding: with two decimals "12,5"
    // gives "50" and so 1250, and "12,509" gives 1250 too.
    const QString fraction = (at < 0 ? QString() : text.mid(at + 1).trimmed()).left(decimals).leftJustified(decimals, QLatin1Char('0'));
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    return whole.toLongLong() * scale + fraction.toLongLong();
}

XSalePosition::sSalePosition XSalePosition::getSalePosition() const
{
    sSalePosition p;
    p.name = ui->leTitle->text();
    p.priceText = ui->vPrice->text();
    // Parsed from the shown text with the box's own decimal sign, so no binary fraction takes part
    // and the number matches priceText.
    p.price = fixedPointValue(p.priceText, ui->vPrice->locale().decimalPoint(), priceDecimals);
    p.quantityText = ui->vCount->text();
    p.quantity = fixedPointValue(p.quantityText, ui->vCount->locale().decimalPoint(), quantityDecimals);
    return p;
}
