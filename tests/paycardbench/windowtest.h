#pragma once

#include "paycardmainwindow.h"
#include "ui_paycardmainwindow.h"

#include <QString>

// The window with its wrappers and guard open to the tests.
class WindowUnderTest : public PayCardMainWindow
{
public:
    using PayCardMainWindow::cmbData;
    using PayCardMainWindow::execMethod;
    using PayCardMainWindow::getBuff;
    using PayCardMainWindow::getDouble;
    using PayCardMainWindow::getInt;
    using PayCardMainWindow::getPtr;
    using PayCardMainWindow::getSetting;
    using PayCardMainWindow::guarded;
    using PayCardMainWindow::setBuff;
    using PayCardMainWindow::setDouble;
    using PayCardMainWindow::setInt;
    using PayCardMainWindow::setPtr;
    using PayCardMainWindow::setSetting;
    using PayCardMainWindow::ui;
    using PayCardMainWindow::ecrDevice;
    using PayCardMainWindow::paycards;
    using PayCardMainWindow::registers;
    using PayCardMainWindow::updateDeviceInfo;
    using PayCardMainWindow::pinPadMode;
    using PayCardMainWindow::modemMode;
};

// The text of the status bar's error label.
QString errorText(const PayCardMainWindow &window);
