// Printing and the picture memory from the driver bench's buttons, through
// the real libregn.so beside the test program, to the emulated register on
// loopback TCP.
#include "benchtest.h"
#include "extendedlineedit.h"
#include "qt_utils.h"
#include "realdriverwindow.h"
#include "registermodel.h"
#include "regnmainwindow.h"
#include "regnvocabulary.h"
#include "windowslots.h"

#include <QCheckBox>
#include <QComboBox>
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

class RealDriverPrint : public RealDriverWindow
{
protected:
    RealDriverPrint() { model.setLineWidths(32, 32, 0); }
    void SetUp() override
    {
        RealDriverWindow::SetUp();
        ASSERT_TRUE(child<QCheckBox>("cbEnable")->isChecked());
    }
    void press(const char *button) { pressButton(window.get(), button); }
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
    EXPECT_FALSE(commandsOf(Cmd::PrintLine).empty());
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
    const auto prints = commandsOf(PrintStoredPicture);
    ASSERT_EQ(prints.size(), 1u);
    ASSERT_GE(prints[0].size(), 2u);
    EXPECT_EQ(prints[0][1], number);
}

}  // namespace
