#pragma once

// libregn.so loaded with dlopen, as the benches load it, one driver object
// pointed at an emulated register and at the folder of the real libformdeck.so.
#include "iregn.h"
#include "tcpregister.h"

#include <QString>

#include <gtest/gtest.h>

class RegnDialogTest : public ::testing::Test, protected EmulatedRegister
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The pending single setting, as text.
    QString setting(const QString &name) const;
    // The applied settings as their XML text.
    QString settingsText() const;
    int resultCode() const;

    Nox::Regn::IRegn *regn = nullptr;
};
