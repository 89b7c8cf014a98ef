#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The benches keep their files under the user's home folder: a test program
// that registers this environment runs with a home of its own.
//
//   const auto *const home = ::testing::AddGlobalTestEnvironment(new TemporaryHome);
class TemporaryHome : public ::testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;

    QString path() const { return home_.path(); }

private:
    QTemporaryDir home_;
    QByteArray previous_;
};
