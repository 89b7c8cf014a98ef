// Run with a libbluetooth that lacks an entry point: the port uses channel 1.
#include "bttest.h"
#include "usbtest.h"

#include <dlfcn.h>

namespace {

TEST(BluetoothWithoutSdp, ALibraryWithoutAllEntryPointsMeansChannelOne)
{
    void *broken = dlopen("libbluetooth.so.3", RTLD_NOW);
    ASSERT_NE(broken, nullptr);
    ASSERT_NE(dlsym(broken, "fakebt_reset"), nullptr) << "LD_LIBRARY_PATH must lead to the broken fake";
    ASSERT_EQ(dlsym(broken, "sdp_record_free"), nullptr);
    dlclose(broken);

    SocketPairPort port;
    Settings s;
    s.set(L"MACAddress", L"00:11:22:33:44:55");
    port.init(s);
    const DriverLog log;
    ASSERT_EQ(port.open(), 0);
    ASSERT_EQ(port.targets().size(), 1u);
    EXPECT_EQ(port.targets()[0].rc_channel, 1);
    EXPECT_FALSE(Nox::Utils::BluezLibrary::instance().isLoaded());
    EXPECT_TRUE(log.contains("Используется канал 1"));
    // The load error is logged, not passed on.
    EXPECT_TRUE(log.contains(
        "Ошибка -5012.0 (Не удалось загрузить библиотеку libbluetooth.so.3 (не найден метод \"sdp_record_free\"))"))
        << ::testing::PrintToString(log.lines());
}

}  // namespace
