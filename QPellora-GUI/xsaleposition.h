#pragma once
// The sale position picker: offers the groups and goods of the local price
// list, or takes a free position, and hands the cashier window one position.

#include <QDialog>
#include <QString>

#include <memory>

class QListWidgetItem;
class XPriceList;
namespace Ui {
class XSalePosition;
}

class XSalePosition : public QDialog
{
    Q_OBJECT
public:
    struct sSalePosition {
        QString name;
        qint64 price = 0;    // kopecks
        QString priceText;   // as the price box shows it
        qint64 quantity = 0; // thousandths
        QString quantityText;
    };

    explicit XSalePosition(QWidget *parent = nullptr);
    ~XSalePosition() override;

    void fillPriceList();
    sSalePosition getSalePosition() const;

    // A number as a fixed-decimals box shows it ("12,50" or "12.50") in
    // hundredths or thousandths: whole part × 10^decimals + the fraction.
    static qint64 fixedPointValue(const QString &text, QChar decimalPoint, int decimals);

private slots:
    void on_cbGroup_currentIndexChanged(int index);
    void on_lwItems_itemClicked(QListWidgetItem *item);
    void on_btnAdd_clicked();

private:
    std::unique_ptr<Ui::XSalePosition> ui;
    XPriceList *priceList_;
};
