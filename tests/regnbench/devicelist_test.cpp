// The numbered list of configured devices, over the fake libraries.
#include "benchtest.h"
#include "regndevicelist.h"

#include <gtest/gtest.h>

namespace {

// Works on a list that is itself the factory for its devices. gtest builds a new fixture for each
// test, so numbering starts at 1 every time, and the list's destructor gives back what a test
// leaves in it.
class DeviceListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        regn = fakeControl("regn");
        quillet = fakeControl("quillet");
        ASSERT_NE(regn, nullptr);
        ASSERT_NE(quillet, nullptr);
        ASSERT_TRUE(list.isReady(RegnFactory::ECR));
    }

    // The new wrapper passes straight into the list, which releases it on removal; the test keeps
    // the number alone.
    int add(RegnFactory::PrinterDevice kind = RegnFactory::ECR)
    {
        return list.addDevice(kind, list.create(kind));
    }

    // Collects the keys in the list's own iteration order, which the test expects to be ascending.
    std::vector<int> ids() const
    {
        std::vector<int> found;
        for (auto it = list.constBegin(); it != list.constEnd(); ++it)
            found.push_back(it.key());
        return found;
    }

    FakeRegnControl *regn = nullptr;
    FakeRegnControl *quillet = nullptr;
    RegnDeviceList list;
};

TEST_F(DeviceListTest, IdsAreHandedOutInOrderAndReusedOnlyAfterClear)
{
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(add(), 1);
    EXPECT_EQ(add(), 2);
    EXPECT_EQ(add(), 3);
    list.removeDevice(2);
    // After 1, 2, 3 and the removal of 2, the next number is 4: a gap is not filled.
    EXPECT_EQ(add(), 4);
    EXPECT_EQ(ids(), (std::vector<int>{1, 3, 4}));
    list.removeDevice(7);  // not in the list: nothing happens
    EXPECT_EQ(list.count(), 3);

    // A null wrapper takes no number.
    EXPECT_EQ(list.addDevice(RegnFactory::ECR, nullptr), -1);
    // The refused null wrapper used up nothing, so the number after 4 is 5.
    EXPECT_EQ(add(), 5);

    // Clearing gives the objects back to their library and also restarts the numbering at 1.
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(regn->liveObjects(), 0);
    EXPECT_EQ(add(), 1);
}

TEST_F(DeviceListTest, TheCurrentDeviceIsLookedUpUntilItIsRemoved)
{
    EXPECT_THROW(list.device(), DeviceNotFoundException);
    const int ecr = add(RegnFactory::ECR);
    const int printer = add(RegnFactory::Printer);
    list.setCurrentDevice(printer);
    EXPECT_EQ(list.deviceType(), RegnFactory::Printer);
    // Without an argument, device() means the current one, so both calls must give the same
    // wrapper.
    EXPECT_EQ(list.device(), list.device(printer));

    // An id the list does not hold keeps the current device.
    list.setCurrentDevice(9);
    // -1 is no device number; as an argument here it changes nothing, like the unknown 9.
    list.setCurrentDevice(-1);
    EXPECT_EQ(list.deviceType(), RegnFactory::Printer);

    // Removed, the current device is missing until another is made current;
    // its object went back to the library that made it.
    const void *object = list.device()->nox();
    list.removeDevice(printer);
    EXPECT_THROW(list.device(), DeviceNotFoundException);
    EXPECT_THROW(list.deviceType(-1), DeviceNotFoundException);
    EXPECT_THROW(list.device(printer), DeviceNotFoundException);
    ASSERT_EQ(quillet->releases().size(), 1u);
    EXPECT_EQ(quillet->releases().front().first, object);
    EXPECT_TRUE(regn->releases().empty());

    // Removing the current device does not spoil the list: another number can still be made
    // current.
    list.setCurrentDevice(ecr);
    EXPECT_EQ(list.deviceType(), RegnFactory::ECR);
    list.clear();
    EXPECT_THROW(list.device(), DeviceNotFoundException);
}

TEST_F(DeviceListTest, DestroyingTheListReleasesEveryDevice)
{
    {
        // The inner scope ends this list's life, so its destructor must do the releasing. The
        // fixture's own list stays empty, which is why the counts below are exact.
        RegnDeviceList other;
        other.addDevice(RegnFactory::ECR, other.create(RegnFactory::ECR));
        other.addDevice(RegnFactory::Printer, other.create(RegnFactory::Printer));
        EXPECT_EQ(regn->liveObjects(), 1);
        EXPECT_EQ(quillet->liveObjects(), 1);
    }
    EXPECT_EQ(regn->liveObjects(), 0);
    EXPECT_EQ(quillet->liveObjects(), 0);
    EXPECT_EQ(regn->releases().size(), 1u);
    EXPECT_EQ(quillet->releases().size(), 1u);
}

}  // namespace
