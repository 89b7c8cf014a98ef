// The model factory: which driver and protocol each model gets, the lists, the
// unknown models.
#include "driverlog.h"
#include "factory.h"
#include "modeltables.h"
#include "noxerror.h"
#include "objecttest.h"
#include "ovra20protocol.h"
#include "ovra30protocol.h"
#include "ovradrv.h"
#include "ovradrvnew.h"
#include "paramnames.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using Nox::Regn::Factory;

namespace {

const std::string logFolder = logIntoTempFolder(2);

// The register driver's kind number of a value list.
constexpr int kValueList = 3;

// The protocol is the number chosen in the settings, while the version is the protocol version
// expected from it; the two are numbered differently.
struct PlanCase {
    int model;
    int protocol;
    Factory::DriverClass driverClass;
    int version;
};

TEST(Factory, DriverClassAndProtocolPerModelAndChoice)
{
    // Choice 1 means version 2 and choice 2 means version 3 for both driver classes. Any other
    // number tried here falls back to the class's default: model 27 with 0, -1 or 7 gets version
    // 2, model 61 with 0 or 9 gets version 3.
    const PlanCase cases[] = {
        {27, 0, Factory::ClassicDriver, 2}, {27, 1, Factory::ClassicDriver, 2}, {27, 2, Factory::ClassicDriver, 3},
        {27, -1, Factory::ClassicDriver, 2}, {27, 7, Factory::ClassicDriver, 2}, {61, 0, Factory::StorageDriver, 3},
        {61, 1, Factory::StorageDriver, 2}, {61, 2, Factory::StorageDriver, 3}, {61, 9, Factory::StorageDriver, 3},
        {89, 0, Factory::StorageDriver, 3}, {90, 0, Factory::StorageDriver, 3}, {14, 2, Factory::ClassicDriver, 3},
        {76, 1, Factory::StorageDriver, 2},
    };
    for (const PlanCase &c : cases) {
        const Factory::Plan plan = Factory::plan(c.model, c.protocol);
        EXPECT_EQ(plan.driverClass, c.driverClass) << c.model << "/" << c.protocol;
        EXPECT_EQ(plan.protocolVersion, c.version) << c.model << "/" << c.protocol;

        std::unique_ptr<Nox::Regn::AbstractRegnDriver> driver(Factory::create(c.model, c.protocol));
        // This cast succeeds for both driver classes, so it cannot tell them apart; the later cast
        // to OvraDrvNew does that, and must give null for a classic model.
        auto *ovra = dynamic_cast<Nox::Regn::Ovra::OvraDrv *>(driver.get());
        ASSERT_NE(ovra, nullptr);
        EXPECT_EQ(ovra->model(), c.model);
        // Creating a driver does not enable it; that remains a separate step.
        EXPECT_FALSE(ovra->isEnable());
        EXPECT_EQ(dynamic_cast<Nox::Regn::Ovra::OvraDrvNew *>(driver.get()) != nullptr,
                  c.driverClass == Factory::StorageDriver)
            << c.model;
        if (c.version == 3)
            EXPECT_NE(dynamic_cast<Nox::Regn::Ovra::Ovra30Protocol *>(ovra->protocol()), nullptr) << c.model;
        else
            EXPECT_NE(dynamic_cast<Nox::Regn::Ovra::Ovra20Protocol *>(ovra->protocol()), nullptr) << c.model;
    }
}

TEST(Factory, ModelsShareListsAndFlagsAsTheTableSays)
{
    // 90 and 92 use the record of 91; every other model has its own.
    EXPECT_EQ(Factory::plan(90, 0).desc->tables, Factory::plan(91, 0).desc->tables);
    EXPECT_EQ(Factory::plan(92, 0).desc->tables, Factory::plan(91, 0).desc->tables);
    EXPECT_NE(Factory::plan(89, 0).desc->tables, Factory::plan(91, 0).desc->tables);
    EXPECT_EQ(Factory::plan(90, 0).desc->flags, 0xFDD);
    std::unique_ptr<Nox::Regn::AbstractRegnDriver> driver(Factory::create(90, 0));
    // 0xFDD includes the bit 0x800, so this checks that the flags of the table row arrive in the
    // created driver. Model 27 is the opposite case, a bit that must be absent.
    EXPECT_TRUE(driver->isFlag(0x800));
    std::unique_ptr<Nox::Regn::AbstractRegnDriver> classic(Factory::create(27, 0));
    EXPECT_FALSE(classic->isFlag(0x200));

    // The fiscal-storage bit marks exactly the storage driver's models.
    for (int i = 0; i < Factory::kModelCount; ++i) {
        const Factory::DriverDesc &row = Factory::rows()[i];
        // Compares two truth values, so it fails in both directions: a storage model without the
        // bit and a classic model with it.
        EXPECT_EQ((row.flags & Factory::FiscalStorage) != 0,
                  Factory::plan(row.model, 0).driverClass == Factory::StorageDriver)
            << row.model;
        EXPECT_NE(row.tables, nullptr) << row.model;
    }
}

TEST(Factory, UnknownModelsAreRefused)
{
    for (int model : {65, 66, 68, 0, -1}) {
        // Made anew for each model and before the call, so that it is in place when the refusal is
        // logged.
        const DriverLog log;
        try {
            // Normally throws before there is anything to delete. The delete frees a driver
            // created against expectation, and the next line then reports the model.
            delete Factory::create(model, 0);
            ADD_FAILURE() << model;
        } catch (const Nox::Exception &e) {
            EXPECT_EQ(e.code(), -24);
            const std::wstring text = L"Не удалось создать драйвер для модели " + std::to_wstring(model);
            EXPECT_EQ(e.codeDescription(), text);
            EXPECT_TRUE(log.contains("Ошибка -24.0 (" + utf8(text) + ")")) << log.text();
        }
    }
}

TEST(Factory, Lists)
{
    // The text is number:name pairs, each closed by a semicolon, the last one too. The order is
    // part of the check, as 73 comes before 71. Models 89 and 90 can be created but are not
    // listed.
    EXPECT_EQ(Factory::list(),
              L"14:Овра-14;15:Овра-15;24:Овра-24;27:Овра-27;30:Овра-30;31:Овра-31;32:Овра-32;35:Овра-35;"
              L"47:Овра-47;51:Овра-51;52:Овра-52;53:Овра-53;54:Овра-54;73:Овра-73;71:Овра-71;67:Овра-67;"
              L"78:Овра-78;81:Овра-81;63:Овра-63;57:Овра-57;61:Овра-61;77:Овра-77;80:Овра-80;64:Овра-64;"
              L"62:Овра-62;75:Овра-75;69:Овра-69;72:Овра-72;82:Овра-82;84:Овра-84;86:Овра-86;74:Овра-74;"
              L"79:Овра-79;76:Овра-76;");
    // The same sequence as the end of the full list, from model 67 on.
    EXPECT_EQ(Factory::list_fz54(),
              L"67:Овра-67;78:Овра-78;81:Овра-81;63:Овра-63;57:Овра-57;61:Овра-61;77:Овра-77;80:Овра-80;"
              L"64:Овра-64;62:Овра-62;75:Овра-75;69:Овра-69;72:Овра-72;82:Овра-82;84:Овра-84;86:Овра-86;"
              L"74:Овра-74;79:Овра-79;76:Овра-76;");
    // The previous list without 77, 72, 82, 84, 74, 79 and 76, with the order of the rest
    // unchanged.
    EXPECT_EQ(Factory::list_for_accounting(),
              L"67:Овра-67;78:Овра-78;81:Овра-81;63:Овра-63;57:Овра-57;61:Овра-61;80:Овра-80;64:Овра-64;"
              L"62:Овра-62;75:Овра-75;69:Овра-69;86:Овра-86;");
}

// The register driver resolves a caption or value to the first entry with its id.
TEST(Factory, RepeatedIdResolvesToItsFirstEntry)
{
    // Two entries share the id 5 and differ in their table, 2 and 9, so the table found tells
    // which entry won. The entry with id -1 ends the list.
    static const Nox::Regn::Trfk values[] = {
        {5, 2, 1, 1, 2, 0, nullptr}, {5, 9, 9, 9, 3, 0, nullptr}, {-1, 0, 0, 0, 0, 0, nullptr}};
    // Only the value list is filled in, so this driver can be asked for values but not for
    // captions. Static storage keeps the lists alive for as long as the driver uses them.
    static const Nox::Regn::Tables tables{nullptr, nullptr, nullptr, values};
    Nox::Regn::Ovra::OvraDrv driver(27, 0x1D9, &tables, new Nox::Regn::Ovra::Ovra20Protocol);
    const Nox::Regn::Trfk *found = driver.getTrfk(kValueList, 5);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->table, 2);

    // Model 27's telling rows.
    const Nox::Regn::Tables *own = Nox::Regn::ModelTables::classic(27);
    Nox::Regn::Ovra::OvraDrv model27(27, 0x1D9, own, new Nox::Regn::Ovra::Ovra20Protocol);
    const Nox::Regn::Trfk *tax = model27.getTrfk(kValueList, 9);
    ASSERT_NE(tax, nullptr);
    EXPECT_EQ((std::vector<int>{tax->table, tax->row, tax->field, tax->type}), (std::vector<int>{2, 1, 11, 2}));
    ASSERT_NE(tax->map, nullptr);
    EXPECT_EQ(std::wstring(tax->map[4].text), L"На каждую регистрацию без печати суммы");
    // The map ends with the value -1, so index 5 being the end means five texts, the one checked
    // above being the last.
    EXPECT_EQ(tax->map[5].value, -1);
}

// Counts the entries before the closing id -1. An id outside 0 to maxId or a nonzero reserved
// field gives -1 instead, which then fails the callers' lower bounds. The list must have its
// closing entry, since nothing else stops the loop.
int entries(const Nox::Regn::Trfk *list, int maxId)
{
    int n = 0;
    for (; list[n].id != -1; ++n)
        if (list[n].id < 0 || list[n].id > maxId || list[n].reserved != 0)
            return -1;
    return n;
}

TEST(Factory, EveryModelsListsKeepTheirBounds)
{
    for (int i = 0; i < Factory::kModelCount; ++i) {
        const Nox::Regn::Tables *tables = Factory::rows()[i].tables;
        // The display names are the same for every model.
        EXPECT_EQ(tables->captionNames, Nox::Regn::captionNames) << Factory::rows()[i].model;
        // These are pointer comparisons: a model has to share the one array of names, and a copy
        // with equal texts would fail.
        EXPECT_EQ(tables->valueNames, Nox::Regn::valueNames) << Factory::rows()[i].model;
        const int captions = entries(tables->captionList, 298);
        const int values = entries(tables->valueList, 399);
        EXPECT_GE(captions, 64) << Factory::rows()[i].model;
        EXPECT_LE(captions, 157) << Factory::rows()[i].model;
        EXPECT_GE(values, 52) << Factory::rows()[i].model;
        EXPECT_LE(values, 164) << Factory::rows()[i].model;
        for (const Nox::Regn::Trfk *c = tables->captionList; c->id != -1; ++c)
            EXPECT_EQ(c->map, nullptr) << c->id;
    }
}

// The driver reconnects at the speed a text of value 34 names: every text a
// speed the serial port opens at, every such speed offered once.
TEST(Factory, EveryModelsPortSpeedNamesTheSerialPortsSpeeds)
{
    // Joins the speeds into one text in array order. Comparing it with a model's joined texts
    // finds a missing, extra, repeated or misplaced speed at once.
    std::wstring speeds;
    for (int speed : com_port_speed_array)
        speeds += std::to_wstring(speed) + L" бод;";
    int withSpeed = 0;
    for (int i = 0; i < Factory::kModelCount; ++i) {
        const Factory::DriverDesc &row = Factory::rows()[i];
        Nox::Regn::Ovra::OvraDrv driver(row.model, row.flags, row.tables, new Nox::Regn::Ovra::Ovra20Protocol);
        const Nox::Regn::Trfk *speed = driver.getTrfk(kValueList, 34);
        // A model without the value is passed over here, but it is then missing from withSpeed and
        // fails the final count.
        if (!speed)
            continue;
        ++withSpeed;
        ASSERT_NE(speed->map, nullptr) << row.model;
        std::wstring texts;
        for (const Nox::Regn::ValueMapEntry *pair = speed->map; pair->value != -1; ++pair)
            texts += std::wstring(pair->text) + L";";
        EXPECT_EQ(utf8(texts), utf8(speeds)) << row.model;
    }
    EXPECT_EQ(withSpeed, Factory::kModelCount);
}

TEST(Factory, TwoThreadsFillTheModelMapOnce)
{
    std::atomic<int> made{0};
    std::vector<std::thread> threads;
    // The threads ask for models of different driver classes, 27 and 61. The index is captured by
    // value because the loop goes on changing it; the counter is shared and therefore atomic. An
    // exception from create() would end the process, as nothing in the thread catches it.
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&made, t] {
            std::unique_ptr<Nox::Regn::AbstractRegnDriver> driver(Factory::create(t ? 61 : 27, 0));
            if (driver)
                ++made;
        });
    // Both threads must have finished before the count is read and before the counter they refer
    // to goes out of scope.
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(made.load(), 2);
}

TEST(Factory, TestHookReplacesOneModel)
{
    struct Marker : Nox::Regn::Ovra::OvraDrv {
        // The null table is enough because the test only checks the object's type and never looks
        // up a caption or value.
        Marker() : OvraDrv(65, 0, nullptr, new Nox::Regn::Ovra::Ovra20Protocol) {}
    };
    // Model 65 is one the factory refuses by itself, so a driver for it can only come from the
    // hook.
    Factory::setTestMaker(65, [](int, int) { return new Marker; });
    std::unique_ptr<Nox::Regn::AbstractRegnDriver> made(Factory::create(65, 0));
    EXPECT_NE(dynamic_cast<Marker *>(made.get()), nullptr);
    // An empty function takes the hook out, and the model is refused again. Without this step the
    // hook would stay in the factory for tests that run later in the same process.
    Factory::setTestMaker(65, {});
    EXPECT_THROW(Factory::create(65, 0), Nox::Exception);
}

}  // namespace
