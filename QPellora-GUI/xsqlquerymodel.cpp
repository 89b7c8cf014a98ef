/*
 * Answers a background query for any cell with one of two greys, chosen by the flag column of that
 * cell's row, and leaves other roles to the base class.
 */
#include "xsqlquerymodel.h"

namespace {
const int shadeOfFlag = 197;
const int shadeOfNoFlag = 220;
} // namespace

QColor XSqlQueryModel::shade(int flagColor)
{
    const int level = flagColor != 0 ? shadeOfFlag : shadeOfNoFlag;
    return QColor(level, level, level, 255);
}

XSqlQueryModel::XSqlQueryModel(QObject *parent)
    : QSqlQueryModel(parent)
{
}

QVariant XSqlQueryModel::data(const QModelIndex &item, int role) const
{
    if (role == Qt::BackgroundRole)
        return shade(QSqlQueryModel::data(index(item.row(), colFlagColor)).toInt());
    return QSqlQueryModel::data(item, role);
}
