// Text printing: free text cut into device lines, text fields and the
// register's own header and footer.
#include "regnrefreshframe.h"

#include "abstractregndriver.h"
#include "printtext.h"

namespace Nox {
namespace Regn {

void Regn::refreshLineWidth()
{
    if (!driver_)
        return;
    if (!isEnable())
        raiseError(Result::NotEnabled, Param::None, L"");
    driver_->updateChequeLineWidth(properties_);
}

int Regn::PrintString()
{
    return command("PrintString", [&] {
        PrintText(driver_.get(), textProperty(properties_, PropertyId::Caption), Param::Caption,
                  &AbstractRegnDriver::printText, false, properties_);
    });
}

int Regn::PrintFormattedText()
{
    return command("PrintFormattedText", [&] {
        PrintText(driver_.get(), textProperty(properties_, PropertyId::Caption), Param::Caption,
                  &AbstractRegnDriver::printFormattedText, true, properties_);
    });
}

int Regn::AddTextField()
{
    return refreshedCommand("AddTextField", [&] {
        refreshLineWidth();
        // Returning 0 here would report a field that was never sent.
        if (!driver_)
            raiseError(Result::NotEnabled, Param::None, L"");
        const std::wstring text = textProperty(properties_, PropertyId::Caption);
        if (!text.empty())
            driver_->addTextField(text, properties_);
    });
}

}  // namespace Regn
}  // namespace Nox
