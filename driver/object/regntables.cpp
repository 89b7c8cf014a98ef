// The register's tables, numbered values and numbered captions.
#include "regnframe.h"

#include "abstractregndriver.h"
#include "propertyid.h"
#include "regnhex.h"

namespace Nox {
namespace Regn {

namespace {

// Values whose change needs more of the object than the register's write.
enum ValueNumber : int { LinkSpeed = 34, TapeWidth = 200, CharacterSpacing = 212 };

// The cast does not check the range: a number outside the enum goes on to the register driver as
// it stands.
FieldType fieldTypeOf(Properties &properties)
{
    return static_cast<FieldType>(property(properties, PropertyId::FieldType).toInt(0));
}

}  // namespace

int Regn::GetTableField()
{
    return command("GetTableField", [&] {
        // The type is read once, so the request and the conversion of its answer use the same one,
        // whatever the driver does to the properties in between.
        const FieldType type = fieldTypeOf(properties_);
        std::wstring content;
        driver_->tableField(property(properties_, PropertyId::Table).toInt(0),
                            property(properties_, PropertyId::Row).toInt(0),
                            property(properties_, PropertyId::Field).toInt(0), type, content, properties_);
        // Raw content is bytes, which the caption carries as packed hexadecimal text; other types
        // go into it unchanged.
        property(properties_, PropertyId::Caption) = type == FieldRaw ? Hex::toPacked(content) : content;
    });
}

int Regn::SetTableField()
{
    return command("SetTableField", [&] {
        const FieldType type = fieldTypeOf(properties_);
        const std::wstring caption = propertyText(properties_, PropertyId::Caption);
        // Decoding comes before the driver call, so a caption that fails to decode ends the
        // command with nothing written to the table.
        const std::wstring content = type == FieldRaw ? Hex::fromPacked(caption, Param::Caption) : caption;
        driver_->setTableField(property(properties_, PropertyId::Table).toInt(0),
                               property(properties_, PropertyId::Row).toInt(0),
                               property(properties_, PropertyId::Field).toInt(0), type, content, properties_);
    });
}

int Regn::GetValue()
{
    return command("GetValue", [&] {
        double value = 0;
        // The driver fills a local first, so if it throws, the Value property keeps what it held.
        driver_->value(value, property(properties_, PropertyId::ValuePurpose).toInt(0), properties_);
        property(properties_, PropertyId::Value) = value;
    });
}

// Writes the value, then does what the number calls for: 200 or 212 recomputes the line width
// inside the command, 34 fetches the new speed and reconnects after it, and other numbers need
// only the write.
int Regn::SetValue()
{
    std::wstring newSpeed;
    const int result = command("SetValue", [&] {
        const int number = property(properties_, PropertyId::ValuePurpose).toInt(0);
        driver_->setValue(property(properties_, PropertyId::Value).toDouble(0), number, properties_);
        if (number == TapeWidth || number == CharacterSpacing)
            driver_->updateChequeLineWidth(properties_);
        else if (number == LinkSpeed)
            newSpeed = driver_->newSpeed();
    });
    // newSpeed is filled only for LinkSpeed and only after setValue() returned, so a failed write
    // never leads to a reconnect.
    if (result != 0 || newSpeed.empty())
        return result;
    // The register now talks at the new speed: reconnect at it. A failure
    // stays stored by the call that met it.
    if (put_DeviceSingleSetting(L"BaudRate", newSpeed.c_str()) != 0 || ApplySingleSettings() != 0)
        return -1;
    return 0;
}

int Regn::GetCaption()
{
    return command("GetCaption", [&] {
        std::wstring text;
        // As in GetValue, the property is replaced only after the driver has answered.
        driver_->caption(text, property(properties_, PropertyId::CaptionPurpose).toInt(0), properties_);
        property(properties_, PropertyId::Caption) = text;
    });
}

int Regn::SetCaption()
{
    return command("SetCaption", [&] {
        driver_->setCaption(propertyText(properties_, PropertyId::Caption),
                            property(properties_, PropertyId::CaptionPurpose).toInt(0), properties_);
    });
}

}  // namespace Regn
}  // namespace Nox
