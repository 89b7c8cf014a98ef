// The programming page's buttons on the real driver library and the version 2
// emulator: captions with their references, table fields, the picture memory
// with the bench's picture buffer and files, and the barcode memory.
#include "modalanswer.h"
#include "realdriverwindow.h"
#include "windowslots.h"

#include "extendedlineedit.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>

#include <string>

namespace {

namespace Cmd = regnemu::Cmd;
using regnemu::Bytes;
using State = regnemu::RegisterModel::State;

enum : uint8_t { LoadPictureLine = 0x8B };

class RealDriverProgramming : public RealDriverWindow
{
protected:
    void press(const char *button) { pressButton(window.get(), button); }
    QImage buffer() const
    {
        return child<QLabel>("lePicture")->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Fetches the stored picture into a file through the save dialog.
    QImage savedPicture(const QString &name)
    {
        const QString path = folder.filePath(name);
        ModalAnswer save("Save");
        save.fill("fileNameEdit", path);
        press("pbtnSavePictureToFile");
        EXPECT_TRUE(save.answered()) << save.error().toStdString();
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }
    static Bytes padded(Bytes bytes, size_t width, uint8_t fill)
    {
        bytes.resize(width, fill);
        return bytes;
    }

    QTemporaryDir folder;
};

// Black on white, different in every corner: flipped or turned it differs.
QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 4, height / 5, Qt::black);
    painter.fillRect(width - 8, height / 2, 8, height / 2, Qt::black);
    painter.setPen(Qt::black);
    painter.drawLine(0, height - 1, width / 2, height / 3);
    return image;
}

// Where model 27 keeps caption 0, and its width.
const int CaptionTable = 6;
const size_t CaptionWidth = 38;
const QChar PictureMarker(0xB6);

TEST_F(RealDriverProgramming, APictureReferenceInACaptionShowsItsMarkerAndGoesBackAsCode10)
{
    model.setField(CaptionTable, 1, 1, padded({0xFD, 3, 0x00, 0x10}, CaptionWidth, ' '));
    QComboSelect(child<QComboBox>("cmbCaptionPurpose"), 0);
    press("pbtnGetCaption");
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(child<ExtendedLineEdit>("leCaption")->text().trimmed(), PictureMarker + QString("3,16") + PictureMarker);

    // The register holds something else meanwhile: setting writes the reference.
    model.setField(CaptionTable, 1, 1, Bytes(CaptionWidth, ' '));
    press("pbtnSetCaption");
    ASSERT_EQ(errorText(), "");
    const auto writes = commandsOf(Cmd::WriteField);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(Bytes(writes[0].begin() + 5, writes[0].begin() + 9), (Bytes{0x0A, 3, 0x00, 0x10}));
    const Bytes kept = model.field(CaptionTable, 1, 1);
    ASSERT_EQ(kept.size(), CaptionWidth);
    EXPECT_EQ(Bytes(kept.begin(), kept.begin() + 4), (Bytes{0xFD, 3, 0x00, 0x10}));
}

TEST_F(RealDriverProgramming, ATableFieldIsAddressedByItsNumbersAndType)
{
    struct Row
    {
        int table, row, field, type;
        Bytes held;
        QString shown;
        QString typed;
        Bytes written;
    };
    const Row rows[] = {
        {2, 1, 3, 0, {0x00, 0x12, 0x34}, "1234", "5678", {0x00, 0x56, 0x78}},
        {14, 300, 7, 3, {0x30, 0x39}, "12345", "258", {0x01, 0x02}},
        {6, 2, 1, 1, padded({'S', 'h', 'o', 'p'}, 8, ' '), "Shop", "Cafe", padded({'C', 'a', 'f', 'e'}, 8, ' ')},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.table);
        model.setField(row.table, row.row, row.field, row.held);
        child<QSpinBox>("spinTableNumber")->setValue(row.table);
        child<QSpinBox>("spinRowNumber")->setValue(row.row);
        child<QSpinBox>("spinFieldNumber")->setValue(row.field);
        QComboSelect(child<QComboBox>("cmbFieldType"), row.type);
        press("pbtnGetField");
        ASSERT_EQ(errorText(), "");
        EXPECT_EQ(child<ExtendedLineEdit>("leFieldValue")->text().trimmed(), row.shown);
        child<ExtendedLineEdit>("leFieldValue")->setText(row.typed);
        press("pbtnSetField");
        ASSERT_EQ(errorText(), "");
        EXPECT_EQ(model.field(row.table, row.row, row.field), row.written);
    }

    // A field the register does not have: the value field is emptied.
    child<QSpinBox>("spinTableNumber")->setValue(99);
    press("pbtnGetField");
    EXPECT_NE(errorText(), "");
    EXPECT_EQ(child<ExtendedLineEdit>("leFieldValue")->text(), "");
}

TEST_F(RealDriverProgramming, ThePictureArrayAndAPicturesStatus)
{
    model.edit([](State &s) {
        s.pictures = {std::vector<Bytes>(40, Bytes(6, 0x00)), std::vector<Bytes>(3, Bytes(2, 0xFF))};
        s.pictureFree = 12345;
    });
    press("pbtnGetPictureArrayStatus");
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(child<QLineEdit>("leFreeMemory")->text(), "12345");
    EXPECT_EQ(child<QLineEdit>("lePictureMemState")->text(), "закрыта");
    EXPECT_EQ(child<QSpinBox>("spinPictureMemNumber")->value(), 2);

    child<QSpinBox>("spinPictureMemNumber")->setValue(1);
    press("pbtnGetPictureStatus");
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(child<QSpinBox>("spinPictureMemWidth")->value(), 48);
    EXPECT_EQ(child<QSpinBox>("spinPictureMemHeight")->value(), 40);

    // An upload under way shows the array open.
    model.edit([](State &s) { s.pictureUploadOpen = true; });
    press("pbtnGetPictureArrayStatus");
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(child<QLineEdit>("lePictureMemState")->text(), "открыта");

    // A picture the register does not hold: the fields keep what they showed.
    child<QSpinBox>("spinPictureMemNumber")->setValue(7);
    press("pbtnGetPictureStatus");
    EXPECT_NE(errorText(), "");
    EXPECT_EQ(child<QSpinBox>("spinPictureMemWidth")->value(), 48);

    press("pbtnRemoveLastPicture");
    ASSERT_EQ(errorText(), "");
    press("pbtnClearPictureArray");
    ASSERT_EQ(errorText(), "");
    model.edit([](State &s) { EXPECT_TRUE(s.pictures.empty()); });
}

// The register's dots and the bench's files and buffer, both ways: the
// identity, neither flipped nor recoloured.
TEST_F(RealDriverProgramming, APictureGoesThroughTheRegisterDotForDot)
{
    // A print head of 480 dots: the register keeps a row of at most that many.
    model.setLineWidths(40, 40, 0);
    const QImage original = pattern(480, 240);
    const QString file = folder.filePath("original.png");
    ASSERT_TRUE(original.save(file));
    child<QLineEdit>("lePictureMemFilename")->setText(file);
    press("pbtnLoadPictureFromFile");
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(child<QSpinBox>("spinPictureMemNumber")->value(), 1);

    press("pbtnSavePictureToBuffer");
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(buffer().size(), QSize(150, 75));
    EXPECT_EQ(child<QSpinBox>("spinPictureMemWidth")->value(), 480);
    EXPECT_EQ(child<QSpinBox>("spinPictureMemHeight")->value(), 240);

    EXPECT_EQ(savedPicture("saved.png"), original);
    const QImage preview = buffer();
    EXPECT_EQ(preview.size(), QSize(150, 75));

    // The preview goes to the register as it is shown and comes back the same;
    // the register keeps whole bytes of dots, so a row may come back padded white.
    press("pbtnLoadPictureFromBuffer");
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(child<QSpinBox>("spinPictureMemNumber")->value(), 2);
    const QImage back = savedPicture("preview.png");
    ASSERT_EQ(back.height(), preview.height());
    ASSERT_GE(back.width(), preview.width());
    EXPECT_EQ(back.copy(0, 0, preview.width(), preview.height()), preview);
    for (int x = preview.width(); x < back.width(); ++x)
        for (int y = 0; y < back.height(); ++y)
            EXPECT_EQ(back.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;

    // A picture the register does not hold empties the buffer.
    child<QSpinBox>("spinPictureMemNumber")->setValue(9);
    press("pbtnSavePictureToBuffer");
    EXPECT_NE(errorText(), "");
    EXPECT_TRUE(child<QLabel>("lePicture")->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(RealDriverProgramming, AnEmptyBufferSendsNothing)
{
    child<QLabel>("lePicture")->clear();
    press("pbtnLoadPictureFromBuffer");
    EXPECT_EQ(errorText(), "Буфер изображения пуст");
    EXPECT_TRUE(commandsOf(LoadPictureLine).empty());
    model.edit([](State &s) { EXPECT_TRUE(s.pictures.empty()); });
}

TEST_F(RealDriverProgramming, AStoredBarcodesTextShowsAsPlainText)
{
    // A QR code of version 5, stored with the text as the register keeps it.
    State::Barcode stored;
    stored.params = {0x00, 0x02, 0x03, 0x05, 0x00, 0x01, 0x00, 0x02, 0, 0, 0, 0, 0, 0};
    const std::string text = "<b>shop</b>";
    stored.text.assign(text.begin(), text.end());
    model.edit([&](State &s) {
        s.barcodes = {stored, stored};
        s.barcodeFree = 2048;
    });
    press("pushGetBarcodeArrayStatus");
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(child<QLineEdit>("leBarcodeFreeMemory")->text(), "2048");
    EXPECT_EQ(child<QSpinBox>("spinBarcodeMemNumber")->value(), 2);

    press("pbtnGetBarcode");
    ASSERT_EQ(errorText(), "");
    const QString shown = child<QTextEdit>("teBarcodeInfo")->toPlainText();
    EXPECT_TRUE(shown.startsWith("Штрихкод: <b>shop</b> (")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("\nВерсия: 5\n")) << shown.toStdString();

    press("pbtnDeleteBarcode");
    ASSERT_EQ(errorText(), "");
    model.edit([](State &s) { EXPECT_EQ(s.barcodes.size(), 1u); });

    // The register has no second barcode any more: the description goes.
    press("pbtnGetBarcode");
    EXPECT_NE(errorText(), "");
    EXPECT_EQ(child<QTextEdit>("teBarcodeInfo")->toPlainText(), "");

    press("pbtnClearBarcodeArray");
    ASSERT_EQ(errorText(), "");
    model.edit([](State &s) { EXPECT_TRUE(s.barcodes.empty()); });
}

}  // namespace
