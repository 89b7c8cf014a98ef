#include "windowtest.h"

#include "paycardbenchresources.h"
#include "temporaryhome.h"

#include <QLabel>
#include <gtest/gtest.h>

QString errorText(const PayCardMainWindow &window)
{
    const auto *label = window.findChild<QLabel *>("errorLabel");
    return label ? label->text() : QString("<no error label>");
}

namespace {

// The resources registered once, and a home of the program's own.
class WindowEnvironment : public TemporaryHome
{
public:
    void SetUp() override
    {
        initPaycardBenchResources();
        TemporaryHome::SetUp();
    }
};

const auto *const environment = ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

}  // namespace
