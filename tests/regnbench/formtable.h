#pragma once

// The form's facts as a table: each control with its class, the page or tab
// it sits on, its cell in that page's grid and the properties the form gives
// it, checked on the generated form applied to a plain main window.
#include <QGridLayout>
#include <QMainWindow>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// A grid cell; a control that shares its cell with a neighbour sits in a box
// layout there. No grid: the control is stacked in a box of its own.
struct Cell
{
    const char *grid = nullptr;
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
};

struct Control
{
    const char *name;
    const char *className;
    const char *container;  // the page, tab or inner page it sits on
    std::vector<std::pair<const char *, const char *>> properties;
    Cell cell;
};

inline bool sameValue(const QVariant &actual, const QString &expected)
{
    bool number = false;
    const double wanted = expected.toDouble(&number);
    if (number && actual.canConvert<double>()) {
        const double got = actual.toDouble();
        return std::fabs(got - wanted) <= 1e-9 * std::max(1.0, std::fabs(wanted));
    }
    return actual.toString() == expected;
}

inline bool sitsOn(const QWidget *widget, const char *container)
{
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget())
        if (up->objectName() == container)
            return true;
    return false;
}

// True when the item is the widget or a box layout that holds it; a nested
// grid is a cell table of its own and is not looked into.
inline bool holds(QLayoutItem *item, const QWidget *widget)
{
    if (item->widget() == widget)
        return true;
    QLayout *inner = item->layout();
    if (!inner || qobject_cast<QGridLayout *>(inner))
        return false;
    for (int i = 0; i < inner->count(); ++i)
        if (holds(inner->itemAt(i), widget))
            return true;
    return false;
}

inline void expectCell(const QMainWindow &window, const QWidget *widget, const Cell &cell)
{
    const auto *grid = window.findChild<QGridLayout *>(cell.grid);
    ASSERT_NE(grid, nullptr) << cell.grid;
    for (int i = 0; i < grid->count(); ++i) {
        if (!holds(grid->itemAt(i), widget))
            continue;
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(row, cell.row);
        EXPECT_EQ(column, cell.column);
        EXPECT_EQ(rowSpan, cell.rowSpan);
        EXPECT_EQ(columnSpan, cell.columnSpan);
        return;
    }
    ADD_FAILURE() << "not in " << cell.grid;
}

inline void expectControls(const QMainWindow &window, const std::vector<Control> &controls)
{
    for (const Control &control : controls) {
        SCOPED_TRACE(control.name);
        const QList<QWidget *> found = window.findChildren<QWidget *>(control.name);
        ASSERT_EQ(found.size(), 1);
        const QWidget *widget = found.front();
        EXPECT_STREQ(widget->metaObject()->className(), control.className);
        EXPECT_TRUE(sitsOn(widget, control.container)) << "not on " << control.container;
        if (control.cell.grid)
            expectCell(window, widget, control.cell);
        for (const auto &property : control.properties) {
            const QVariant actual = widget->property(property.first);
            EXPECT_TRUE(sameValue(actual, QString::fromUtf8(property.second)))
                << property.first << ": " << actual.toString().toStdString() << ", wanted " << property.second;
        }
    }
}

// Each run of names stands in the focus chain that passes `start` in the
// run's own order, whatever stands between its names.
inline void expectRunsInFocusChain(QWidget *start, const QList<QStringList> &runs)
{
    QStringList walked;
    QWidget *widget = start;
    do {
        if (!walked.contains(widget->objectName()))
            walked << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget && widget != start);
    for (const QStringList &run : runs) {
        QStringList inChain;
        for (const QString &name : walked)
            if (run.contains(name))
                inChain << name;
        EXPECT_EQ(inChain.join(' ').toStdString(), run.join(' ').toStdString());
    }
}
