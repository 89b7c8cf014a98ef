// Printing and the picture memory from the driver bench's buttons, through
// the real libregn.so beside the test program, to the emulated register on
// loopback TCP.
#include "benchtest.h"
#include "emulink.h"
#include "extendedlineedit.h"
#include "qt_utils.h"
#include "registermodel.h"
#include "regnbenchresources.h"
#include "regnmainwindow.h"
#include "regnvocabulary.h"
#include "v2emulator.h"
#include "windowslots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace Cmd = regnemu::Cmd;

// The register's command that prints a stored picture.
const uint8_t PrintStoredPicture = 0x8D;

class RealDriverPrint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(benchLibraryPath("regn")));
        emulator = std::make_unique<regnemu::V2Emulator>(link, model.responder());
        // The register's identification: version 3.1 build 346, model 57.
        model.setStream(Cmd::DeviceMetrics,
                        {{0x01, 0x00, 57, 0x00, 0x00, 0x03, 0x01, 0x00, 0x03, 0x46, 0x8C, 0xA5, 0xE0}});
        model.setLineWidths(32, 32, 0);
        QFile::remove(configDir() + RegnConfigName);
        initRegnBenchResources();
        window = std::make_unique<RegnMainWindow>();
        const std::vector<std::pair<QString, QString>> settings = {
            {"Model", "27"}, {"Protocol", "1"}, {"AccessPassword", "0"},
            {"Port", "TCPIP"}, {"IPAddress", "127.0.0.1"}, {"IPPort", QString::number(link.port())}};
        for (const auto &setting : settings)
            ASSERT_EQ(window->setSetting(setting.first, setting.second), 0) << setting.first.toStdString();
        ASSERT_EQ(window->device()->nox()->ApplySingleSettings(), 0);
        child<QCheckBox>("cbEnable")->click();
        ASSERT_EQ(errorText(), "");
        ASSERT_TRUE(child<QCheckBox>("cbEnable")->isChecked());
    }
    // The driver goes before the register it talks to.
    void TearDown() override { window.reset(); }

    template <class T>
    T *child(const char *name) const
    {
        return window->findChild<T *>(name);
    }
    QString errorText() const { return child<QLabel>("errorLabel")->text(); }
    void press(const char *button) { pressButton(window.get(), button); }

    std::vector<regnemu::Bytes> commandsWith(uint8_t code) const
    {
        std::vector<regnemu::Bytes> found;
        for (const regnemu::Bytes &command : emulator->commands())
            if (!command.empty() && command[0] == code)
                found.push_back(command);
        return found;
    }

    regnemu::RegisterModel model;
    regnemu::TcpLink link;
    std::unique_ptr<regnemu::V2Emulator> emulator;
    std::unique_ptr<RegnMainWindow> window;
};

TEST_F(RealDriverPrint, ATextLineIsPrinted)
{
    QComboSelect(child<QComboBox>("cmbTextWrap"), 1);
    QComboSelect(child<QComboBox>("cmbTextAlignment"), 0);
    child<ExtendedLineEdit>("leText")->setText("Bench line 42");
    press("pbtnPrintText");
    ASSERT_EQ(errorText(), "");
    const std::vector<std::string> printed = model.printed();
    EXPECT_NE(std::find(printed.begin(), printed.end(), "Bench line 42"), printed.end());
    EXPECT_FALSE(commandsWith(Cmd::PrintLine).empty());
}

TEST_F(RealDriverPrint, APictureFromTheBufferIsStoredReadBackTheSameWayUpAndPrintedByNumber)
{
    // Top row black, bottom row white: upside down it differs.
    QImage picture(16, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int x = 0; x < picture.width(); ++x)
        picture.setPixel(x, 0, qRgb(0, 0, 0));
    child<QLabel>("lePicture")->setPixmap(QPixmap::fromImage(picture));
    press("pbtnLoadPictureFromBuffer");
    ASSERT_EQ(errorText(), "");
    size_t stored = 0;
    model.edit([&](regnemu::RegisterModel::State &s) { stored = s.pictures.size(); });
    ASSERT_EQ(stored, 1u);
    const int number = child<QSpinBox>("spinPictureMemNumber")->value();
    EXPECT_EQ(number, 1);

    child<QLabel>("lePicture")->clear();
    press("pbtnSavePictureToBuffer");
    ASSERT_EQ(errorText(), "");
    const QImage back = child<QLabel>("lePicture")->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32);
    // The register keeps whole bytes of dots and may pad a row; the dots
    // sent come back where they were.
    ASSERT_EQ(back.height(), picture.height());
    ASSERT_GE(back.width(), picture.width());
    EXPECT_EQ(back.copy(0, 0, picture.width(), picture.height()), picture);

    child<QSpinBox>("spinPrintPictureNumber")->setValue(number);
    press("pbtnPrintPictureFromDevice");
    ASSERT_EQ(errorText(), "");
    const auto prints = commandsWith(PrintStoredPicture);
    ASSERT_EQ(prints.size(), 1u);
    ASSERT_GE(prints[0].size(), 2u);
    EXPECT_EQ(prints[0][1], number);
}

}  // namespace
