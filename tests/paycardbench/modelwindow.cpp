/*
 * Builds the bench for window tests: emulators first, then a window with a known configuration.
 * The constructor starts the terminal, and SetUp clears the device files and prepares the dialog
 * answer before it creates the window and points register 1 at the model's link. The helpers then
 * act through the window's own commands and widgets, so they need a window that exists.
 */
#include "modelwindow.h"

#include "qt_utils.h"
#include "settings.h"
#include "testfiles.h"

#include <QFile>

#include <stdexcept>

namespace {

using PayCard = Nox::PayCard::IPayCard;
using Regn = Nox::Regn::IRegn;
using W = PayCardMainWindow;

}  // namespace

ModelWindow::ModelWindow() : emulator_(link_, model_.responder())
{
    if (!terminal_.start())
        throw std::runtime_error("the terminal emulator cannot listen");
}

void ModelWindow::SetUp()
{
    QFile::remove(configDir() + "paycard.cfg");
    QFile::remove(configDir() + "paycard_regn.cfg");
    const QString script = configDir() + "dialog-script";
    writeFile(script.toStdString(), "return 1\n");
    // Set before the window is created, so a dialog during its construction already finds the
    // script.
    qputenv("FORMDECK_SCRIPT", script.toLocal8Bit());
    window_.reset(new WindowUnderTest);
    pointRegisterAt(1, QStringLiteral("127.0.0.1"));
}

void ModelWindow::pointRegisterAt(int id, const QString &address)
{
    Settings settings;
    settings.set(L"Port", L"TCPIP").set(L"IPAddress", address.toStdWString()).set(L"IPPort", link_.port());
    settings.set(L"Model", 14).set(L"Protocol", 2).set(L"OfdPort", L"NONE").set(L"AccessPassword", 30);
    std::wstring text;
    settings.saveTo(text, 5);
    window_->setBuff(W::RegnTextSetter(&Regn::put_DeviceSettings), QString::fromStdWString(text),
                     window_->registers()->device(id));
}

void ModelWindow::TearDown()
{
    // The devices go before the emulators they talk to.
    window_.reset();
}

void ModelWindow::useProtocol(const char *protocol)
{
    window_->setSetting("Protocol", protocol);
    window_->execMethod(W::PayCardCommand(&PayCard::ApplySingleSettings));
    // Selecting the index that is already current emits no change signal in Qt, so the selection
    // is dropped first.
    window_->ui()->cmbDevices->setCurrentIndex(-1);
    window_->ui()->cmbDevices->setCurrentIndex(0);
}

void ModelWindow::enableOverTcp(const char *protocol)
{
    window_->setSetting("IPPort", QString::number(terminal_.port()));
    window_->setSetting("PointCode", "P-77");
    useProtocol(protocol);
    // A click toggles the box, so the device has to be disabled on entry.
    ui().cbPaycardEnable->click();
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(errorText(*window_), "");
    ASSERT_EQ(paycardEnabled(), 1);
}

int ModelWindow::registerEnabled()
{
    return window_->getInt(W::RegnIntGetter(&Regn::get_DeviceEnabled));
}

int ModelWindow::paycardEnabled()
{
    return window_->getInt(W::PayCardIntGetter(&PayCard::get_DeviceEnabled));
}
