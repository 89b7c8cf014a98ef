#include "benchtest.h"

#include "qt_utils.h"

#include <QLibrary>
#include <QTemporaryDir>
#include <gtest/gtest.h>

QString benchLibraryPath(const char *name)
{
    return appDir() + "lib" + name + ".so";
}

FakeRegnControl *fakeControl(const char *name)
{
    QLibrary library(benchLibraryPath(name));
    auto control = reinterpret_cast<FakeRegnControlFunction>(library.resolve(FAKE_REGN_CONTROL_SYMBOL));
    if (!control)
        return nullptr;
    control()->reset();
    return control();
}

namespace {

// The bench keeps its files under the user's home folder: every test of this
// program runs with a home of its own.
class TemporaryHome : public ::testing::Environment
{
public:
    void SetUp() override
    {
        previous_ = qgetenv("HOME");
        ASSERT_TRUE(home_.isValid());
        qputenv("HOME", home_.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("HOME", previous_); }

private:
    QTemporaryDir home_;
    QByteArray previous_;
};

const auto *const temporaryHome = ::testing::AddGlobalTestEnvironment(new TemporaryHome);

}  // namespace
