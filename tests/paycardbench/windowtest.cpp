#include "windowtest.h"

#include "paycardbenchresources.h"

#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

QString errorText(const PayCardMainWindow &window)
{
    const auto *label = window.findChild<QLabel *>("errorLabel");
    return label ? label->text() : QString("<no error label>");
}

namespace {

// The bench keeps its files under the user's home folder: the window tests run
// with a home of their own, and the resources registered once.
class WindowEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        initPaycardBenchResources();
        previous_ = qgetenv("HOME");
        ASSERT_TRUE(home_.isValid());
        qputenv("HOME", home_.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("HOME", previous_); }

private:
    QTemporaryDir home_;
    QByteArray previous_;
};

const auto *const environment = ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

}  // namespace
