/*
 * Keeps one row of flags and settings lists per register model and builds drivers from it. create
 * first looks for a test maker, then asks plan for the row, the driver class and the protocol
 * version, and makeDriver constructs the driver on a new protocol object. The class follows from
 * which ModelTables list knows the model, not from the row's flags. The list functions filter the
 * same rows by enabled and by flag, while plan ignores enabled, so models 89 to 92 can be created
 * though no list shows them.
 */
#include "factory.h"

#include "modeltables.h"
#include "noxerror.h"
#include "noxlog.h"
#include "ovra20protocol.h"
#include "ovra30protocol.h"
#include "ovradrv.h"
#include "ovradrvnew.h"
#include "strutils.h"

#include <cwchar>
#include <map>
#include <new>
#include <memory>
#include <mutex>

namespace Nox {
namespace Regn {

namespace {

// Built at load time, before any driver object exists.
const Factory::DriverDesc regnDrivers[Factory::kModelCount] = {
        {14, L"Овра-14", ModelTables::classic(14), 0x199, true},
        {15, L"Овра-15", ModelTables::classic(15), 0x199, true},
        {24, L"Овра-24", ModelTables::classic(24), 0x19D, true},
        {27, L"Овра-27", ModelTables::classic(27), 0x1D9, true},
        {30, L"Овра-30", ModelTables::classic(30), 0x01D, true},
        {31, L"Овра-31", ModelTables::classic(31), 0x19D, true},
        {32, L"Овра-32", ModelTables::classic(32), 0x01D, true},
        {35, L"Овра-35", ModelTables::classic(35), 0x19D, true},
        {47, L"Овра-47", ModelTables::classic(47), 0x1DD, true},
        {51, L"Овра-51", ModelTables::classic(51), 0x1DD, true},
        {52, L"Овра-52", ModelTables::classic(52), 0x1DD, true},
        {53, L"Овра-53", ModelTables::classic(53), 0x1DD, true},
        {54, L"Овра-54", ModelTables::classic(54), 0x1DD, true},
        {73, L"Овра-73", ModelTables::classic(73), 0x1DD, true},
        {71, L"Овра-71", ModelTables::classic(71), 0x1DD, true},
        {67, L"Овра-67", ModelTables::storage(67), 0xFDD, true},
        {78, L"Овра-78", ModelTables::storage(78), 0xFDD, true},
        {81, L"Овра-81", ModelTables::storage(81), 0xFDD, true},
        {63, L"Овра-63", ModelTables::storage(63), 0xFDD, true},
        {57, L"Овра-57", ModelTables::storage(57), 0xFDD, true},
        {61, L"Овра-61", ModelTables::storage(61), 0xFDD, true},
        {77, L"Овра-77", ModelTables::storage(77), 0x7DD, true},
        {80, L"Овра-80", ModelTables::storage(80), 0xFDD, true},
        {64, L"Овра-64", ModelTables::storage(64), 0xFDD, true},
        {62, L"Овра-62", ModelTables::storage(62), 0xFDD, true},
        {75, L"Овра-75", ModelTables::storage(75), 0xFDD, true},
        {69, L"Овра-69", ModelTables::storage(69), 0xFDD, true},
        {72, L"Овра-72", ModelTables::storage(72), 0x7DD, true},
        {82, L"Овра-82", ModelTables::storage(82), 0x7DD, true},
        {84, L"Овра-84", ModelTables::storage(84), 0x7DD, true},
        {86, L"Овра-86", ModelTables::storage(86), 0xFDD, true},
        {89, L"Овра-89", ModelTables::storage(89), 0xFDD, false},
        {90, L"Овра-91", ModelTables::storage(90), 0xFDD, false},
        {91, L"Овра-91", ModelTables::storage(91), 0xFDD, false},
        {92, L"Овра-91", ModelTables::storage(92), 0xFDD, false},
        {74, L"Овра-74", ModelTables::storage(74), 0x7DD, true},
        {79, L"Овра-79", ModelTables::storage(79), 0x7DD, true},
        {76, L"Овра-76", ModelTables::storage(76), 0x7DD, true},
};

std::once_flag modelMapFilled;
// Null until the first findModel call, so reach it only through that function.
std::map<Model, const Factory::DriverDesc *> *modelMap = nullptr;

std::mutex testMakersLock;
// The map is built on first use, so it does not depend on the order in which globals are set up.
// Hold testMakersLock while using it.
std::map<Model, Factory::TestMaker> &testMakers()
{
    static std::map<Model, Factory::TestMaker> makers;
    return makers;
}

const Factory::DriverDesc *findModel(Model model)
{
    // Threads that arrive during the first fill wait for it. If the fill throws, the flag stays
    // unset and the next call tries again.
    std::call_once(modelMapFilled, [] {
        auto *map = new std::map<Model, const Factory::DriverDesc *>;
        for (const Factory::DriverDesc &row : regnDrivers)
            map->emplace(row.model, &row);  // a repeated model keeps its first row
        modelMap = map;
    });
    auto it = modelMap->find(model);
    return it == modelMap->end() ? nullptr : it->second;
}

[[noreturn]] void unknownModel(Model model)
{
    wchar_t text[96];
    // The size is counted in characters, not bytes. The fixed text takes 38 and a 32-bit number at
    // most 11, so with the terminator 50 of the 96 are used.
    swprintf(text, sizeof text / sizeof *text, L"Не удалось создать драйвер для модели %d", model);
    raiseError(Result::BadSettings, Param::None, text);
    throw Exception(Result::BadSettings, Param::None);  // raiseError returns only for code 0
}

std::wstring listOf(int mask)
{
    std::wstring out;
    for (const Factory::DriverDesc &row : regnDrivers) {
        // A mask of 0 lets every enabled row through; otherwise one shared bit is enough. For
        // 0x800, flags 0xFDD pass and 0x7DD do not, so model 77 is in list_fz54 but not in
        // list_for_accounting.
        if (!row.enabled || (mask && !(row.flags & mask)))
            continue;
        out += Utils::String::toWString<int>(row.model);
        out += L':';
        out += row.name;
        out += L';';
    }
    return out;
}

}  // namespace

// The rows carry no end marker, so walk exactly kModelCount of them. Raise that constant with each
// added row; a count larger than the rows leaves zeroed entries with null names.
const Factory::DriverDesc *Factory::rows()
{
    return regnDrivers;
}

Factory::Plan Factory::plan(Model model, Protocol protocol)
{
    const DriverDesc *desc = findModel(model);
    if (!desc)
        unknownModel(model);
    // Classic models take version 3 only when asked for it, storage models
    // version 2 only when asked for it.
    if (ModelTables::classic(model))
        return {desc, ClassicDriver, protocol == ProtocolV3 ? 3 : 2};
    if (ModelTables::storage(model))
        return {desc, StorageDriver, protocol == ProtocolV2 ? 2 : 3};
    // Reached when a row exists but neither ModelTables list knows its model, so a new model needs
    // an entry in both places.
    unknownModel(model);
}

namespace {

// The driver owns the protocol as soon as its constructor runs, so only a
// failed allocation leaves the protocol to be freed here.
template <class Driver>
AbstractRegnDriver *makeDriver(Model model, const Factory::DriverDesc &desc, Ovra::OvraProtocol *protocol)
{
    void *memory = nullptr;
    try {
        memory = ::operator new(sizeof(Driver));
    } catch (...) {
        delete protocol;
        throw;
    }
    try {
        // Placement new does not free the memory when the constructor throws, so the handler has
        // to. It leaves the protocol alone, because deleting it there would free what the driver
        // already owns.
        return new (memory) Driver(model, desc.flags, desc.tables, protocol);
    } catch (...) {
        ::operator delete(memory);
        throw;
    }
}

}  // namespace

AbstractRegnDriver *Factory::create(Model model, Protocol protocol)
{
    {
        // The lock stays held while the maker runs, so a maker must not call create or
        // setTestMaker, which take the same mutex.
        std::lock_guard<std::mutex> lock(testMakersLock);
        auto it = testMakers().find(model);
        if (it != testMakers().end())
            return it->second(model, protocol);
    }
    const Plan p = plan(model, protocol);
    std::unique_ptr<Ovra::OvraProtocol> link;
    if (p.protocolVersion == 3)
        link.reset(new Ovra::Ovra30Protocol);
    else
        link.reset(new Ovra::Ovra20Protocol);
    Ovra::OvraProtocol *owned = link.release();
    if (p.driverClass == StorageDriver)
        return makeDriver<Ovra::OvraDrvNew>(model, *p.desc, owned);
    return makeDriver<Ovra::OvraDrv>(model, *p.desc, owned);
}

std::wstring Factory::list()
{
    return listOf(0);
}

std::wstring Factory::list_fz54()
{
    return listOf(FiscalStorage);
}

std::wstring Factory::list_for_accounting()
{
    return listOf(AccountingList);
}

void Factory::setTestMaker(Model model, TestMaker maker)
{
    std::lock_guard<std::mutex> lock(testMakersLock);
    if (maker)
        testMakers()[model] = std::move(maker);
    else
        testMakers().erase(model);
}

}  // namespace Regn
}  // namespace Nox
