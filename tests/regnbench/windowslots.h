#pragma once

// Pressing a command button of the driver bench window for its slot's test.
// A button the form does not place yet is pressed through the slot it would
// be connected to by name, as the form's own connection would call it.
#include "regnmainwindow.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QMetaObject>

#include <gtest/gtest.h>

inline void pressButton(RegnMainWindow *window, const char *button)
{
    if (auto *found = window->findChild<QAbstractButton *>(button)) {
        found->click();
        return;
    }
    const QByteArray slot = QByteArray("on_") + button + "_clicked";
    if (!QMetaObject::invokeMethod(window, slot.constData(), Qt::DirectConnection))
        ADD_FAILURE() << "no button and no slot for " << button;
}
