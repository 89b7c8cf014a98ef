#pragma once
// The model table of the register family and the one place that turns a model
// number and a protocol choice into a register driver on its link protocol.

#include "modeltypes.h"

#include <functional>
#include <string>

namespace Nox {
namespace Regn {

class AbstractRegnDriver;

class Factory
{
public:
    // The register driver classes of the family.
    enum DriverClass { ClassicDriver, StorageDriver };

    // Capability bits of a model's flag word.
    enum Flag {
        OpensChequeOnRegistration = 0x001,
        PaperFromStatus = 0x008,
        ExtendedRegisters = 0x040,
        PrintsGraphics = 0x080,
        PrintsBarcodes = 0x100,
        FiscalStorage = 0x200,
        JournalWriting = 0x400,
        AccountingList = 0x800,
    };

    struct DriverDesc {
        Model model;
        const wchar_t *name;
        const Tables *tables;
        int flags;
        bool enabled;
    };

    // What create builds for a model and a protocol choice.
    struct Plan {
        const DriverDesc *desc;
        DriverClass driverClass;
        int protocolVersion;  // 2 or 3
    };

    static constexpr int kModelCount = 38;

    // The 38 rows in table order.
    static const DriverDesc *rows();
    // Raises -24 "Не удалось создать драйвер для модели %d" for a model the table lacks.
    static Plan plan(Model model, Protocol protocol);
    // A new driver, neither configured nor enabled; the caller owns it.
    static AbstractRegnDriver *create(Model model, Protocol protocol);

    // "model:name;" for the enabled rows, all / fiscal-storage models / the
    // accounting integration's models.
    static std::wstring list();
    static std::wstring list_fz54();
    static std::wstring list_for_accounting();

    // Tests only: create hands the model to the maker instead of the table;
    // an empty maker takes the hook away again.
    typedef std::function<AbstractRegnDriver *(Model, Protocol)> TestMaker;
    static void setTestMaker(Model model, TestMaker maker);
};

}  // namespace Regn
}  // namespace Nox
