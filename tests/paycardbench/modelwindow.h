#pragma once

#include "payterm.h"
#include "registermodel.h"
#include "v3emulator.h"
#include "windowtest.h"

#include <gtest/gtest.h>

#include <memory>

// The window on the real libraries in a home without device files: register 1
// on the register model over loopback TCP, a payment terminal emulator
// listening, and the settings dialogs' stand-in accepting.
class ModelWindow : public ::testing::Test
{
protected:
    ModelWindow();
    void SetUp() override;
    void TearDown() override;

    // Register `id` on the register model's port at `address` (a loopback
    // address where nothing listens leaves it without a register).
    void pointRegisterAt(int id, const QString &address);
    // Payment device 1 on `protocol`, selected again so the window reads it.
    void useProtocol(const char *protocol);
    // Payment device 1 on `protocol` over TCP to the terminal, with the point
    // code "P-77", enabled by its box.
    void enableOverTcp(const char *protocol);
    int registerEnabled();
    int paycardEnabled();
    Ui_PayCardMainWindow &ui() { return *window_->ui(); }

    payterm::Terminal terminal_;
    regnemu::RegisterModel model_;
    regnemu::TcpLink link_;
    regnemu::V3Emulator emulator_;
    std::unique_ptr<WindowUnderTest> window_;
};
