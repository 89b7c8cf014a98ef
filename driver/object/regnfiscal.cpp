// Fiscal properties: handed to the register driver, or formed into the
// members of one compound tag inside the object.
#include "regnframe.h"

#include "abstractregndriver.h"
#include "propertyid.h"
#include "regnhex.h"

namespace Nox {
namespace Regn {

// Takes one of two routes: outside forming the property goes to the driver at once, while forming
// it is only appended to the list and the driver is not called. The device must be enabled in both
// cases, because command checks that first.
int Regn::AddFiscalProperty()
{
    return command("AddFiscalProperty", [&] {
        if (!formingFiscalProperty_) {
            driver_->addFiscalProperty(properties_);
            return;
        }
        // Checked only when encoded, at EndFormFiscalProperty.
        formedFiscalProperties_.emplace_back(
            property(properties_, PropertyId::FiscalPropertyNumber).toInt(0),
            static_cast<FiscalPropertyType>(property(properties_, PropertyId::FiscalPropertyType).toInt(0)),
            propertyText(properties_, PropertyId::FiscalPropertyValue),
            property(properties_, PropertyId::FiscalPropertyPrint).toInt(0) != 0,
            property(properties_, PropertyId::FiscalPropertyUser).toInt(0) != 0);
    });
}

// A second call before EndFormFiscalProperty starts over and drops the members gathered so far.
int Regn::BeginFormFiscalProperty()
{
    return command("BeginFormFiscalProperty", [&] {
        formedFiscalProperties_.clear();
        formingFiscalProperty_ = true;
    });
}

int Regn::EndFormFiscalProperty()
{
    return command("EndFormFiscalProperty", [&] {
        CmdBuf records;
        // Members are joined in the order they were added.
        for (const FiscalProperty &member : formedFiscalProperties_)
            records += member.toArray();
        // The joined bytes go back as spaced hexadecimal text into the property AddFiscalProperty
        // reads its value from, so the compound tag can be added next.
        property(properties_, PropertyId::FiscalPropertyValue) =
            Hex::toSpaced(std::wstring(records.begin(), records.end()));
        // Cleared last: if encoding a member raises, the list and the forming state stay as they
        // were.
        formedFiscalProperties_.clear();
        formingFiscalProperty_ = false;
    });
}

int Regn::WriteFiscalProperty()
{
    return deviceCommand("WriteFiscalProperty", &AbstractRegnDriver::writeFiscalProperty);
}

int Regn::ReadFiscalProperty()
{
    return deviceCommand("ReadFiscalProperty", &AbstractRegnDriver::readFiscalProperty);
}

int Regn::ResetFiscalProperties()
{
    return deviceCommand("ResetFiscalProperties", &AbstractRegnDriver::resetFiscalProperties);
}

int Regn::RunFNCommand()
{
    return passThrough("RunFNCommand", &AbstractRegnDriver::runFNCommand);
}

}  // namespace Regn
}  // namespace Nox
