#pragma once
// Small helpers of the console window tests.

#include <QString>
#include <QWidget>

// Brings the tab that holds `widget` to the front (as the operator would),
// so that it is laid out and can be clicked.
void showTabOf(QWidget *widget);

// Clicks the named button of `window` with the mouse, on its own tab.
void press(QWidget *window, const QString &button);

// Sets a named field: a line edit's or text edit's text, a spin box's value,
// a list's row by its caption. Fails the test when there is no such field.
void setField(QWidget *window, const QString &name, const QString &value);

// Deletes the widgets whose deletion has been asked for (deleteLater).
void runDeferredDeletes();
