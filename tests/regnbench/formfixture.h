#pragma once
// The driver window's generated form applied to a plain main window: what
// every form test starts from.
#include "regnbenchresources.h"
#include "ui_regnmainwindow.h"

#include <QMainWindow>
#include <gtest/gtest.h>

class FormFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initRegnBenchResources();
        ui.setupUi(&window);
    }

    template <class T>
    T *child(const char *name)
    {
        T *found = window.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QMainWindow window;
    Ui_RegnMainWindow ui;
};
