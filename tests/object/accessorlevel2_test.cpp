// At log level 2 the accessors write their failures and nothing else.
#include "accessorprobe.h"
#include "driverlog.h"
#include "objecttest.h"

#include <gtest/gtest.h>

using Nox::Regn::PropertyId;

namespace {

// Level 2 drops the ">> name()" entry lines that level 3 writes.
const std::string logFolder = logIntoTempFolder(2);

// Mixes accessors that succeed with two whose work throws. Both failures are stored under the
// object's address, -3804 from the Nox exception and -22 from bad_alloc, and the exact comparison
// proves that the successful calls wrote nothing.
TEST(AccessorsAtLevel2, OnlyFailuresReachTheLog)
{
    Probe regn;
    const DriverLog log;
    int value = 0;
    regn.get_EKLZFlags(&value);
    regn.put_PrintCheck(1);
    regn.put_BufferedPrint(3);
    regn.getValue("get_Width", &value, []() -> int { throw Nox::Exception(-3804, 0); });
    regn.setText("put_Caption", PropertyId::Caption, L"text");
    regn.getter("get_Width", []() -> int { throw std::bad_alloc(); });
    const std::vector<std::string> lines{
        "Объекту (" + addressText(&regn) + ") присвоен код ошибки -3804 (Неверное количество)",
        "Объекту (" + addressText(&regn) + ") присвоен код ошибки -22 (Ошибка выделения памяти) [bad alloc]"};
    EXPECT_EQ(log.lines(), lines);
}

}  // namespace
