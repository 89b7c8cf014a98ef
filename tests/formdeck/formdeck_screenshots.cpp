// Screenshots of the settings dialog's four pages, on a driver object in
// process against the emulated register, as its driver hands them out.
#include "formdialog.h"
#include "regn.h"
#include "regndialog.h"
#include "showpage.h"
#include "tcpregister.h"
#include "windowshots.h"

#include <memory>

namespace {

// The classic register and the driver's view of it, for the program's life.
struct Driver {
    Driver()
    {
        for (const auto &setting : reg.settings())
            regn.put_DeviceSingleSetting(setting.first.toStdWString().c_str(), setting.second.toStdWString().c_str());
        regn.ApplySingleSettings();
    }
    EmulatedRegister reg;
    Nox::Regn::Regn regn;
    Nox::Regn::UnifiedDriver_Regn adapter{&regn};
    Formdeck::DriverLink link{&adapter};
};

Driver &driver()
{
    static Driver *d = new Driver;
    return *d;
}

std::unique_ptr<QWidget> pageWindow(const char *name)
{
    Formdeck::Page page;
    if (Formdeck::loadPage(driver().link, QString::fromLatin1(name), &page) != 0)
        return nullptr;
    auto dialog = std::make_unique<Formdeck::FormDialog>(driver().link, page);
    dialog->create();
    return dialog;
}

}  // namespace

int main(int argc, char **argv)
{
    return windowShotsMain(argc, argv, "formdeck_screenshots", [] {
        return std::vector<WindowShot>{
            {"settings", [] { return pageWindow("Settings"); }},
            {"ecrparams", [] { return pageWindow("ECRParams"); }},
            {"search", [] { return pageWindow("SearchPage"); }},
            {"service", [] { return pageWindow("ServicePage"); }},
        };
    });
}
