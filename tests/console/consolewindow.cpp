/*
 * Finds widgets by object name and drives them: a click first raises the tabs around the button,
 * while a field is written directly and needs no tab change.
 */
#include "consolewindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

void showTabOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        // A page's parent is the tab widget's inner stack, so the QTabWidget is two levels up. The
        // loop runs to the top, so nested tabs are raised too.
        auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
        if (tabs && tabs->indexOf(w) >= 0)
            tabs->setCurrentWidget(w);
    }
    QCoreApplication::processEvents();
}

void press(QWidget *window, const QString &button)
{
    auto *b = window->findChild<QAbstractButton *>(button);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(b) << "no button " << button.toStdString();
    showTabOf(b);
    ASSERT_TRUE(b->isVisible()) << button.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
}

void setField(QWidget *window, const QString &name, const QString &value)
{
    QWidget *field = window->findChild<QWidget *>(name);
    ASSERT_TRUE(field) << "no field " << name.toStdString();
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->setText(value);
    else if (auto *text = qobject_cast<QTextEdit *>(field))
        text->setPlainText(value);
    else if (auto *spin = qobject_cast<QSpinBox *>(field))
        spin->setValue(value.toInt());
    else if (auto *list = qobject_cast<QComboBox *>(field)) {
        const int row = list->findText(value);
        ASSERT_GE(row, 0) << name.toStdString() << " has no row " << value.toStdString();
        list->setCurrentIndex(row);
    } else
        FAIL() << name.toStdString() << " is no field";
}

void runDeferredDeletes()
{
    // processEvents() may leave deferred deletions pending, so they are sent explicitly; a null
    // receiver means those of every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
