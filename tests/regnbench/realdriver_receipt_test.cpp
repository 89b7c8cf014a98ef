// A whole receipt from the driver bench's buttons, through the real
// libregn.so beside the test program, to the emulated register on loopback TCP.
#include "benchtest.h"
#include "emulink.h"
#include "qt_utils.h"
#include "registermodel.h"
#include "regnbenchresources.h"
#include "regnmainwindow.h"
#include "regnvocabulary.h"
#include "v2emulator.h"
#include "windowslots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QTextEdit>

#include "extendedlineedit.h"

#include <gtest/gtest.h>

#include <memory>
#include <map>
#include <string>
#include <vector>

namespace {

namespace Cmd = regnemu::Cmd;

// Drives the window as an operator would, then checks both ends: what the register received and
// booked, and what the window shows. SetUp starts the emulator, gives the window its port through
// the settings and applies them; the test then fills fields, presses buttons and takes an empty
// error label as success. The model is shared: the emulator answers the driver from it, and the
// test presets and reads its sums. A failed ASSERT in SetUp keeps the test body from running, but
// TearDown still runs.
class RealDriverReceipt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(benchLibraryPath("regn")));
        emulator = std::make_unique<regnemu::V2Emulator>(link, model.responder());
        // The register's identification: version 3.1 build 346, model 57.
        model.setStream(Cmd::DeviceMetrics,
                        {{0x01, 0x00, 57, 0x00, 0x00, 0x03, 0x01, 0x00, 0x03, 0x46, 0x8C, 0xA5, 0xE0}});
        // The bench's default device, pointed at the emulator through its
        // single settings as the settings dialog would.
        QFile::remove(configDir() + RegnConfigName);
        initRegnBenchResources();
        window = std::make_unique<RegnMainWindow>();
        const std::vector<std::pair<QString, QString>> settings = {
            {"Model", "27"}, {"Protocol", "1"}, {"AccessPassword", "0"},
            {"Port", "TCPIP"}, {"IPAddress", "127.0.0.1"}, {"IPPort", QString::number(link.port())}};
        for (const auto &setting : settings)
            ASSERT_EQ(window->setSetting(setting.first, setting.second), 0) << setting.first.toStdString();
        ASSERT_EQ(window->device()->nox()->ApplySingleSettings(), 0);
    }
    // The driver goes before the register it talks to.
    void TearDown() override { window.reset(); }

    template <class T>
    T *child(const char *name) const
    {
        return window->findChild<T *>(name);
    }
    QString errorText() const { return child<QLabel>("errorLabel")->text(); }

    // The receipt's commands as the register received them, in order; the
    // driver checks each position with a sale that books nothing first.
    std::vector<std::string> receiptCommands() const
    {
        enum { SaleFlags = 1, CheckOnly = 0x01 };
        static const std::map<uint8_t, std::string> receipt = {
            {Cmd::OpenCheque, "open"}, {Cmd::Sale, "sale"}, {Cmd::Payment, "payment"},
            {Cmd::CloseCheque, "close"}, {Cmd::CashSumm, "cash total"}};
        std::vector<std::string> names;
        for (const regnemu::Bytes &command : emulator->commands()) {
            // The test for an empty command has to come first, as its first byte is read next;
            // codes absent from the map are left out.
            if (command.empty() || !receipt.count(command[0]))
                continue;
            // Byte 0 is the code and byte 1 the flags: a sale with flags 0x01 is listed as "check
            // sale", one with 0x00 as "sale". The size test guards the read of byte 1.
            const bool check = command[0] == Cmd::Sale && command.size() > SaleFlags && (command[SaleFlags] & CheckOnly);
            names.push_back((check ? "check " : "") + receipt.at(command[0]));
        }
        return names;
    }

    // Members are destroyed from last to first, so the emulator goes before the link and the model
    // it was built on.
    regnemu::RegisterModel model;
    regnemu::TcpLink link;
    std::unique_ptr<regnemu::V2Emulator> emulator;
    std::unique_ptr<RegnMainWindow> window;
};

TEST_F(RealDriverReceipt, OpenSellPayCloseAndTheCashTotal)
{
    model.setCashSumm(123450);
    // click() emits clicked() as a user's press does; setChecked() would emit only toggled().
    child<QCheckBox>("cbEnable")->click();
    ASSERT_EQ(errorText(), "");
    ASSERT_TRUE(child<QCheckBox>("cbEnable")->isChecked());

    QComboSelect(child<QComboBox>("cmbChequeType"), 1);
    child<ExtendedLineEdit>("leCommodityName")->setText("Хлеб");
    child<QDoubleSpinBox>("spinPrice")->setValue(10);
    child<QDoubleSpinBox>("spinQuantity")->setValue(1.5);
    child<QSpinBox>("spinDepartment")->setValue(1);
    QComboSelect(child<QComboBox>("cmbPaymentType"), 0);
    child<QDoubleSpinBox>("spinPaymentSumm")->setValue(20);

    // The order matters: session, receipt, sale, payment, closing. The ASSERT stops at the first
    // button that fails, and names it.
    for (const char *button : {"pbtnOpenSession", "pbtnOpenCheque", "pbtnSell", "pbtnPayment", "pbtnCloseCheque",
                               "pbtnQueryGetSumm"}) {
        pressButton(window.get(), button);
        ASSERT_EQ(errorText(), "") << button;
    }

    // One press of the sell button gives two entries, the check and the booking. The lists must
    // match exactly, so a repeated command fails too.
    EXPECT_EQ(receiptCommands(),
              (std::vector<std::string>{"open", "check sale", "sale", "payment", "close", "cash total"}));
    // Sums are in hundredths: 10.00 times 1.5 is 1500 and the 20.00 paid is 2000, which leaves the
    // change of 5.00 expected below.
    model.edit([](regnemu::RegisterModel::State &s) {
        EXPECT_EQ(s.chequeTotal, 1500);
        EXPECT_EQ(s.paid, 2000);
        EXPECT_EQ(s.chequeState, 0);
    });
    EXPECT_EQ(child<QDoubleSpinBox>("spinRemainder")->text(), "0.00");
    EXPECT_EQ(child<QDoubleSpinBox>("spinChange")->text(), "5.00");
    EXPECT_EQ(child<QLabel>("lbChequeState")->text(), "Чек закрыт");
    EXPECT_EQ(child<QTextEdit>("teQueryResult")->toPlainText(), "Сумма: 1234.50");
}

}  // namespace
