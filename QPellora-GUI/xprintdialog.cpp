/*
 * Lets the cashier compose a sale in a table and turns it, like each shift or cash operation, into
 * text that writeFile puts into a task file. Table cells show text but keep the exact integer
 * under Qt::UserRole, and calculations read only that integer. calcTaxes derives the tax and sum
 * cells from price and quantity, and sale() later reads the stored sums, so any change to the rows
 * has to be followed by calcTaxes. The tax rate, cashier and print choice are written to the
 * settings as they change and come back when the next window opens.
 */
#include "xprintdialog.h"

#include <QAction>
#include <QDateTime>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include <functional>

#include "osettings.h"
#include "ui_xprintdialog.h"
#include "accesspassword.h"
#include "xsaleposition.h"
#include "xtaskfiles.h"

namespace {

// `data` is stored with the entry and read back through currentData(), so it need not match the
// entry's place in the list.
struct ComboItem {
    const char *text;
    int data;
};

const ComboItem payTypes[] = {{"ПРЕДОПЛАТА 100%", 1}, {"ПРЕДОПЛАТА", 2},        {"АВАНС", 3},
                              {"ПОЛНЫЙ РАСЧЕТ", 4},   {"ЧАСТИЧНЫЙ РАСЧЕТ И КРЕДИТ", 5}, {"ПЕРЕДАЧА В КРЕДИТ", 6},
                              {"ОПЛАТА КРЕДИТА", 7}};
const ComboItem payItems[] = {{"ТОВАР", 1},
                              {"ПОДАКЦИЗНЫЙ ТОВАР", 2},
                              {"РАБОТА", 3},
                              {"УСЛУГА", 4},
                              {"СТАВКА ИГРЫ", 5},
                              {"ВЫИГРЫШ АЗАРТНОЙ ИГРЫ", 6},
                              {"ЛОТЕРЕЙНЫЙ БИЛЕТ", 7},
                              {"ВЫИГРЫШ ЛОТЕРЕИ", 8},
                              {"ПРЕДОСТАВЛЕНИЕ РИД", 9},
                              {"«ПЛАТЕЖ или ВЫПЛАТА", 10},
                              {"АГЕНТСКОЕ ВОЗНАГРАЖДЕНИЕ", 11},
                              {"СОСТАВНОЙ ПРЕДМЕТ РАСЧЕТА", 12},
                              {"ИНОЙ ПРЕДМЕТ РАСЧЕТА", 13}};
// The numbers are powers of two, not positions: the third entry has index 2 but stands for 4.
const ComboItem taxSystems[] = {{"ОСН", 1}, {"УСН доход", 2}, {"УСН доход - расход", 4},
                                {"ЕНВД", 8}, {"ЕСН", 16},      {"ПСН", 32}};
// The index is the register's tax number, so the same rate sits at another
// index in the two families' lists.
const ComboItem driverLibraryTaxes[] = {
    {"Из настроек ККМ Овра", 0}, {"НДС 0%", 0}, {"НДС 10%", 10}, {"НДС 20%", 20}, {"БЕЗ НДС", 0}};
// The number is the percentage calcTaxes uses for the tax column. Entries 0, 3 and 4 share the
// rate 0, so a rate cannot identify an entry, and sale() passes on the index and the text instead.
const ComboItem vavizaTaxes[] = {
    {"Из настроек ККМ Вавиза-М", 0}, {"НДС 20%", 20}, {"НДС 10%", 10}, {"НДС 0%", 0}, {"БЕЗ НДС", 0}};
// These entries carry no data: sale() passes on the index itself, so their order must not change.
const char *const paymentForms[] = {"Наличными", "Электронными", "Предоплата (аванс)", "Постоплата (кредит)",
                                    "Встречным"};
const int sectionCount = 10;
// Models above this one are registers of the driver library's family.
const int lastVavizaModel = 1;

// Must grow along with the Column enum; a column without an entry here would get width 0.
const int columnWidths[XPrintDialog::columnCount] = {400, 150, 100, 150, 150};

const qint64 oneUnit = 1000; // thousandths
const double cashLimit = 2000000;
const char *const editors[] = {"gedit", "xed", "kate", "xedit"};

// N is deduced from the array, so lists can grow freely. Entries are appended without clearing the
// box first.
template <size_t N>
void fill(QComboBox *box, const ComboItem (&items)[N])
{
    for (const ComboItem &item : items)
        box->addItem(QString::fromUtf8(item.text), item.data);
}

void storeSetting(const QString &groupKey, const std::function<void(OSettings &)> &change)
{
    // The key and the field that `change` sets have to belong to the same setting, since
    // writeSetting is told only the key.
    OSettings settings;
    change(settings);
    settings.writeSetting(groupKey);
}

} // namespace

XPrintDialog::XPrintDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::XPrintDialog)
{
    // Also connects the on_<widget>_<signal> slots by name, so from here on filling a widget can
    // already run them.
    ui->setupUi(this);
    for (int c = 0; c < columnCount; ++c)
        ui->tblData->setColumnWidth(c, columnWidths[c]);
    slotCreateActions();

    for (int n = 1; n <= sectionCount; ++n)
        ui->cbSections->addItem(QStringLiteral("Отдел %1").arg(n), n);
    // Must be read before fillTaxes. The first entry added to the empty tax box selects index 0
    // and the slot stores that 0, while this copy still holds the index saved last time.
    const OSettings settings;
    ui->leKassirFIO->setText(settings.kassirFIO);
    for (const char *form : paymentForms)
        ui->cbSaleFormID->addItem(QString::fromUtf8(form));
    fillTaxes(settings.kkmModelId);
    // Filling and selecting already ran the tax slot, which stores the index.
    ui->cbNalogID->setCurrentIndex(settings.saleLastNalogId);
    // setChecked does not emit clicked, so restoring the mark does not write it back to the
    // settings.
    ui->cbPrintCheck->setChecked(settings.isPrintCheck);
    fill(ui->cbPayTypeID, payTypes);
    fill(ui->cbPayItemID, payItems);
    fill(ui->cbSnoID, taxSystems);
}

// Defined here because unique_ptr needs the complete Ui::XPrintDialog to delete it, and the header
// only declares that class.
XPrintDialog::~XPrintDialog() = default;

void XPrintDialog::fillTaxes(int modelId)
{
    if (modelId > lastVavizaModel)
        fill(ui->cbNalogID, driverLibraryTaxes);
    else
        fill(ui->cbNalogID, vavizaTaxes);
}

void XPrintDialog::slotCreateActions()
{
    // Meant to run once, from the constructor: a second set of actions with the same keys would
    // make the shortcuts ambiguous, and Qt then triggers neither action.
    insertAction_ = new QAction(this);
    insertAction_->setShortcut(Qt::Key_Insert);
    ui->tblData->addAction(insertAction_);
    addAction(insertAction_);
    connect(insertAction_, &QAction::triggered, this, &XPrintDialog::slotAddNew);
    // The remove button's caption names the Delete key.
    deleteAction_ = new QAction(this);
    deleteAction_->setShortcut(Qt::Key_Delete);
    addAction(deleteAction_);
    connect(deleteAction_, &QAction::triggered, this, &XPrintDialog::on_btnRemoveSalePosition_clicked);
}

QString XPrintDialog::fixedText(qint64 value, int decimals)
{
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Negated as unsigned, so even the smallest qint64 has a valid magnitude.
    const quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    // The sign is written separately because integer division would lose it: -5 with two decimals
    // splits into 0 and 5, and padding gives "-0.05".
    return QStringLiteral("%1%2.%3")
        .arg(value < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / static_cast<quint64>(scale))
        .arg(magnitude % static_cast<quint64>(scale), decimals, 10, QLatin1Char('0'));
}

qint64 XPrintDialog::cellValue(int row, int column) const
{
    const QTableWidgetItem *item = ui->tblData->item(row, column);
    // Prices and sums are kopecks, quantities thousandths. A missing cell, or one without a stored
    // number, counts as 0; the shown text is not parsed.
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

void XPrintDialog::setCell(int row, int column, const QString &text, const QVariant &value)
{
    QTableWidgetItem *item = ui->tblData->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        // The table takes ownership of the item.
        ui->tblData->setItem(row, column, item);
    }
    item->setText(text);
    // An invalid value changes the text only; the name column uses this, as it has no number to
    // keep.
    if (value.isValid())
        item->setData(Qt::UserRole, value);
}

void XPrintDialog::slotAddNew()
{
    XSalePosition picker(this);
    if (picker.exec() != QDialog::Accepted)
        return;
    addPosition(picker.getSalePosition());
}

void XPrintDialog::addPosition(const XSalePosition::sSalePosition &p)
{
    const int row = ui->tblData->rowCount();
    ui->tblData->insertRow(row);
    setCell(row, colName, p.name, QVariant());
    ui->tblData->setCurrentCell(row, colName);
    setCell(row, colPrice, p.priceText, p.price);
    ui->tblData->setCurrentCell(row, colPrice);
    setCell(row, colQuantity, p.quantityText, p.quantity);
    // Leaves the new row current, so the count buttons act on it right away.
    ui->tblData->setCurrentCell(row, colQuantity);
    calcTaxes();
}

void XPrintDialog::calcTaxes()
{
    // One rate applies to all rows, whatever was chosen when a position was added.
    const int rate = ui->cbNalogID->currentData().toInt();
    qint64 total = 0;
    for (int row = 0; row < ui->tblData->rowCount(); ++row) {
        const qint64 sum = XSaleTask::positionSum(cellValue(row, colPrice), cellValue(row, colQuantity));
        const qint64 tax = XSaleTask::includedTax(sum, rate);
        setCell(row, colTax, fixedText(tax, 2), tax);
        setCell(row, colSum, fixedText(sum, 2), sum);
        // Only the sums are added up: the tax is treated as part of the sum, not as something on
        // top.
        total += sum;
    }
    ui->lblSummTotal->setText(fixedText(total, 2));
}

void XPrintDialog::changeQuantity(bool up)
{
    const int row = ui->tblData->currentRow();
    if (row < 0)
        return;
    const qint64 quantity = cellValue(row, colQuantity);
    // A quantity of 1500 goes down to 500, shown as "0.500", but 1000 or 500 stays as it is. The
    // result is therefore above zero whenever a step down is made.
    if (!up && quantity <= oneUnit)
        return; // down only while more than one unit is left
    const qint64 changed = up ? quantity + oneUnit : quantity - oneUnit;
    setCell(row, colQuantity, fixedText(changed, 3), changed);
    calcTaxes();
}

void XPrintDialog::on_btnCountUp_clicked()
{
    changeQuantity(true);
}

void XPrintDialog::on_btnCountDown_clicked()
{
    changeQuantity(false);
}

void XPrintDialog::on_btnAddSalePosition_clicked()
{
    slotAddNew();
}

void XPrintDialog::on_btnRemoveSalePosition_clicked()
{
    const int row = ui->tblData->currentRow();
    if (row >= 0)
        ui->tblData->removeRow(row);
    // The total must drop the removed row's sum.
    calcTaxes();
}

void XPrintDialog::clearTable()
{
    ui->tblData->setRowCount(0);
    ui->lblSummTotal->clear();
    ui->cbReturnCheck->setChecked(false);
    // With no rows left this sets the total to "0.00". Only the rows and the return mark are
    // reset; the other fields keep their values for the next sale.
    calcTaxes();
}

XSaleTask::Sale XPrintDialog::sale() const
{
    XSaleTask::Sale s;
    // The return mark combines with the buy button into four kinds: buy with the mark set gives
    // kindReturnPurchase, neither of them gives kindSale.
    const bool isReturn = ui->cbReturnCheck->isChecked();
    if (ui->rbBuy->isChecked())
        s.kind = isReturn ? XSaleTask::kindReturnPurchase : XSaleTask::kindPurchase;
    else
        s.kind = isReturn ? XSaleTask::kindReturnSale : XSaleTask::kindSale;
    s.cashier = ui->leKassirFIO->text();
    s.print = ui->cbPrintCheck->isChecked();
    s.buyerAddress = ui->leSalersAdr->text();
    // The sum comes from the cell as calcTaxes left it and is not worked out again, so the receipt
    // carries the sums seen on screen.
    for (int row = 0; row < ui->tblData->rowCount(); ++row) {
        const QTableWidgetItem *name = ui->tblData->item(row, colName);
        s.rows << XSaleTask::Row{name ? name->text() : QString(), cellValue(row, colPrice), cellValue(row, colQuantity),
                                 cellValue(row, colSum)};
    }
    s.taxIndex = ui->cbNalogID->currentIndex();
    s.taxText = ui->cbNalogID->currentText();
    s.department = ui->cbSections->currentData().toInt();
    s.payType = ui->cbPayTypeID->currentData().toInt();
    s.payItem = ui->cbPayItemID->currentData().toInt();
    s.paymentForm = ui->cbSaleFormID->currentIndex();
    s.paymentFormText = ui->cbSaleFormID->currentText();
    s.taxSystem = ui->cbSnoID->currentData().toInt();
    return s;
}

bool XPrintDialog::printSaleFiskal()
{
    return !writeFile(XSaleTask::fiscalReceipt(sale())).isEmpty();
}

bool XPrintDialog::printSaleNotFiskal()
{
    return !writeFile(XSaleTask::textReceipt(sale(), QDateTime::currentDateTime())).isEmpty();
}

void XPrintDialog::on_pushButton_clicked()
{
    // btnAdr chooses between the plain text receipt and the fiscal one.
    const bool written = ui->btnAdr->isChecked() ? printSaleNotFiskal() : printSaleFiskal();
    if (written) // otherwise the sale stays for another try
        clearTable();
}

void XPrintDialog::on_btnOpenSession_clicked()
{
    // The two register families get different commands, and each file has its own name instead of
    // "checkmanual".
    if (OSettings().kkmModelId > lastVavizaModel)
        writeFile("open_session;\nb;0;;0;\ng;\n", QStringLiteral("autoSessionOpenOVRA"));
    else
        writeFile("open_session;", QStringLiteral("autoSessionOpenVavizaM"));
}

void XPrintDialog::on_btnXReport_clicked()
{
    writeFile("x;\nrep_sections");
}

void XPrintDialog::on_btnAnnulate_clicked()
{
    // The rows are dropped only once the task file exists; after a failure the sale is still
    // there.
    if (writeFile("continue_print;\ng;").isEmpty())
        return;
    ui->tblData->setRowCount(0);
    calcTaxes();
}

void XPrintDialog::on_btnCloseSession_clicked()
{
    if (!isAccessRight())
        return;
    // The question is asked only when no password is set in the settings.
    if (OSettings().pswd.isEmpty()) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Закрываем смену?"),
                        QStringLiteral("Вы действитель хотите закрыть кассовую смену и распечатать Отчес с гашением "
                                       "(Z-отчет)?"),
                        QMessageBox::NoButton, this);
        QPushButton *yes = box.addButton(QStringLiteral("Да, закрыть смену"), QMessageBox::AcceptRole);
        QPushButton *cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
        box.setDefaultButton(cancel);
        // Cancel is both the default and the escape button, so a stray Enter or Escape does not
        // close the shift.
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() != yes)
            return;
    }
    const QString cashier = XTaskFiles::fieldText(ui->leKassirFIO->text());
    const QString print = ui->cbPrintCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // If fieldText gives X and the print box is ticked, the file holds three lines: "b;0;X;1;",
    // "g;" and "z;".
    writeFile((QStringLiteral("b;0;") + cashier + QLatin1Char(';') + print + QStringLiteral(";\ng;\nz;")).toUtf8());
}

void XPrintDialog::on_btnInkas_clicked()
{
    bool ok = false;
    const double amount = QInputDialog::getDouble(
        this, QStringLiteral("Внос денег в кассу или инкассация"),
        QStringLiteral("Введите сумму.<br />Если это инкассация, то сумма должна быть отрицательной.<br />Сумма от -2 "
                       "млн, до 2 млн.. Если сума выручки больше, то сделайте несколько операций."),
        0, -cashLimit, cashLimit, 2, &ok);
    // Rounding is needed because 0.29 * 100 is slightly below 29 in floating point and a plain
    // cast would give 28. A cancelled dialog and an amount of 0 both end as 0 and write nothing;
    // -500 becomes "imde;-50000;".
    const qint64 kopecks = ok ? qRound64(amount * 100) : 0;
    if (kopecks != 0)
        writeFile(QStringLiteral("imde;%1;").arg(kopecks).toUtf8());
}

void XPrintDialog::on_leKassirFIO_editingFinished()
{
    // Runs when the field loses focus or Enter is pressed, not at each keystroke.
    const QString name = ui->leKassirFIO->text();
    storeSetting(QStringLiteral("Other/kassirFIO"), [&](OSettings &s) { s.kassirFIO = name; });
}

void XPrintDialog::on_cbNalogID_currentIndexChanged(int index)
{
    // Also runs while the constructor fills the box; the table is still empty then, so only the
    // total is set.
    calcTaxes();
    storeSetting(QStringLiteral("Other/saleLastNalogId"), [&](OSettings &s) { s.saleLastNalogId = index; });
}

void XPrintDialog::on_cbPrintCheck_clicked(bool checked)
{
    storeSetting(QStringLiteral("Other/isPrintCheck"), [&](OSettings &s) { s.isPrintCheck = checked; });
}

bool XPrintDialog::isAccessRight()
{
    return QPasswordDigestor::askAccess(this);
}

QString XPrintDialog::writeFile(const QByteArray &data, const QString &name)
{
    const bool demonstration = controlHeld_;
    // Cleared before any message box opens: the box would receive the release of Control, this
    // window would not see it, and the following task would become a demonstration too.
    controlHeld_ = false;
    // The engine takes only names ending in .txt: a demonstration is never run.
    const XTaskFiles::TaskFile file =
        XTaskFiles::write(OSettings().path, name.isEmpty() ? QStringLiteral("checkmanual") : name,
                          demonstration ? QStringLiteral(".txt.example") : QStringLiteral(".txt"), data);
    const QString &path = file.path;
    // The path is used in the warning even on failure, while callers get an empty string, their
    // only sign that nothing was written.
    if (!file.written) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Не удалось записать файл задания:<br />%1").arg(path));
        return QString();
    }
    if (demonstration) {
        const auto answer = QMessageBox::question(
            this, QStringLiteral("Демо-чек"),
            QStringLiteral("Был сформирован демонстрационный файл-чек <br />%1<br />Открыть его в редакторе для "
                           "ознакомления?")
                .arg(path),
            QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes)
            openInEditor(path);
    }
    return path;
}

void XPrintDialog::openInEditor(const QString &path)
{
    for (const char *editor : editors)
        if (QProcess::startDetached(QLatin1String(editor), {path}))
            return;
}

// Receives the keys the focused widget did not use. Enter is held back as well, so QDialog does
// not press a default button.
void XPrintDialog::keyPressEvent(QKeyEvent *event)
{
    // Nothing goes on to the dialog: Escape must not close the window.
    if (event->key() == Qt::Key_Control)
        controlHeld_ = true;
}

void XPrintDialog::keyReleaseEvent(QKeyEvent *event)
{
    // Control let go before a task is written leaves that task a normal one.
    if (event->key() == Qt::Key_Control)
        controlHeld_ = false;
}
