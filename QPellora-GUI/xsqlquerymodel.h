#pragma once
// The request history's model: rows of one task file share a shade, the
// next task file takes the other one.

#include <QColor>
#include <QSqlQueryModel>

class XSqlQueryModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    // Columns of the history query, in its order.
    enum Column { colDateTime, colFileName, colCommand, colResult, colFileId, colFlagColor };

    static QColor shade(int flagColor);

    explicit XSqlQueryModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &item, int role = Qt::DisplayRole) const override;
};
