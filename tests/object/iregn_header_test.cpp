// The driver interface header builds alone, and outside binaries find each
// operation in its slot.
#include "iregn.h"

#include "operationslot.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

using Nox::IUlvarBase;
using Nox::Regn::IRegn;

static_assert(std::is_abstract<IRegn>::value, "the interface holds pure operations only");
static_assert(std::has_virtual_destructor<IRegn>::value, "objects are destroyed through the interface");
static_assert(std::is_base_of<IUlvarBase, IRegn>::value, "one object, one address");
// The object holds just its virtual table pointer, so a data member or a second polymorphic base
// added to the interface stops the build here.
static_assert(sizeof(IRegn) == sizeof(void *), "no data, single inheritance");

using TextSetting = int (IUlvarBase::*)(const wchar_t *, wchar_t *, int);
using IntSetting = int (IUlvarBase::*)(const wchar_t *, int *);
using PutDoubleSetting = int (IUlvarBase::*)(const wchar_t *, double);

// A binary built against the interface calls an operation by its position in the virtual table, so
// inserting, removing or reordering one breaks such callers without a compile error. One operation
// inserted between Beep and GetJournalStatus would leave Beep at 42 and move the last row from 538
// to 539.
TEST(RegnInterfaceHeader, OperationsSitInTheirSlots)
{
    struct Row
    {
        const char *name;
        std::ptrdiff_t slot;
        std::ptrdiff_t expected;
    };
    // Overloaded operations need the cast to choose which one is meant; each overload has a slot
    // of its own.
    const Row rows[] = {
        {"put_AndroidContext", operationSlot(&IRegn::put_AndroidContext), 0},
        {"get_DeviceSingleSetting text", operationSlot(static_cast<TextSetting>(&IRegn::get_DeviceSingleSetting)), 14},
        {"get_DeviceSingleSetting int", operationSlot(static_cast<IntSetting>(&IRegn::get_DeviceSingleSetting)), 16},
        {"put_DeviceSingleSetting double", operationSlot(static_cast<PutDoubleSetting>(&IRegn::put_DeviceSingleSetting)), 19},
        {"put_ErrorHandler", operationSlot(&IRegn::put_ErrorHandler), 23},
        {"get_ReleaseFunction", operationSlot(&IRegn::get_ReleaseFunction), 24},
        {"SetCaption", operationSlot(&IRegn::SetCaption), 25},
        {"Beep", operationSlot(&IRegn::Beep), 42},
        {"GetJournalStatus", operationSlot(&IRegn::GetJournalStatus), 538},
    };
    // EXPECT rather than ASSERT, so one run lists each slot that moved.
    for (const Row &row : rows)
        EXPECT_EQ(row.slot, row.expected) << row.name;
}

}  // namespace
