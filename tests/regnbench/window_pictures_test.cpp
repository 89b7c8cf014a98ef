// Pictures between the driver bench window and the register's picture
// memory: the dot text the window writes and reads, the picture buffer, its
// preview, picture files and their dialogs.
#include "modalanswer.h"
#include "windowslots.h"
#include "windowtest.h"

#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>
#include <QTemporaryDir>

#include <vector>

namespace {

// Moves pictures both ways between the window and the fake driver and compares them dot by dot.
// Towards the driver, a file name put into a field fills the buffer label, a button sends the
// buffer as width, height and hex text, and DriverPictureMemory rebuilds an image from the logged
// puts. Back from the driver, the same class scripts the three getters and a button fills the
// buffer or a file. The fixture adds a temporary folder for the files. Where a dialog opens, its
// answer is set up before the press that opens it.
const QString EmptyBuffer = "Буфер изображения пуст";
const QString IncompletePicture = "Неполные данные изображения";
const QString PictureFilter = "Изображения (*.bmp *.png)";

// The driver's side of the dot text, from its own definition: a dot is
// blue, green, red and a fourth byte, two hex digits each; rows from the top.
// What the driver answers has upper-case digits and a zero fourth byte.
class DriverPictureMemory
{
public:
    // The picture the window's last Width, Height and Caption put describe.
    static QImage received(FakeRegnControl *fake)
    {
        // Without a logged put the argument is empty and toInt() gives 0: the image is null, the
        // loops don't run, and the caller's size check fails.
        const int width = lastArg(fake, "put_Width").toInt();
        const int height = lastArg(fake, "put_Height").toInt();
        QString text = lastArg(fake, "put_Caption");
        text = text.mid(1, text.size() - 2);  // the log quotes texts
        QImage image(width, height, QImage::Format_ARGB32);
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < width; ++x) {
                // Eight digits a dot, rows one after another: in a picture three wide, dot 2 of
                // row 1 starts at (1 * 3 + 2) * 8 = 40.
                const int dot = (row * width + x) * 8;
                image.setPixel(x, row, qRgba(byteAt(text, dot + 4), byteAt(text, dot + 2), byteAt(text, dot),
                                             byteAt(text, dot + 6)));
            }
        }
        return image;
    }

    // Scripts GetPicture's answer for `image`.
    static void answer(FakeRegnControl *fake, const QImage &image)
    {
        QString text;
        text.reserve(image.width() * image.height() * 8);
        for (int row = 0; row < image.height(); ++row) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb dot = image.pixel(x, row);
                // The value is padded to two digits, since a byte below 16 would otherwise shift
                // the dots after it: 18 becomes 12, 5 becomes 05. The image's alpha is dropped.
                for (int value : {qBlue(dot), qGreen(dot), qRed(dot), 0})
                    text += QString("%1").arg(value, 2, 16, QChar('0')).toUpper();
            }
        }
        answer(fake, image.width(), image.height(), text);
    }
    // Takes the text as it is, so a test can give a size and a text that don't match, or digits
    // that aren't hexadecimal.
    static void answer(FakeRegnControl *fake, int width, int height, const QString &text)
    {
        fake->setNumbers("get_Width", {double(width)});
        fake->setNumbers("get_Height", {double(height)});
        fake->setText("get_Caption", text.toStdWString());
    }

private:
    static QString lastArg(FakeRegnControl *fake, const char *op)
    {
        const auto calls = fake->callsOf(op);
        return calls.empty() ? QString() : QString::fromStdWString(calls.back().args);
    }
    // A pair ends at a character that is no hex digit, with the digits before it.
    static int byteAt(const QString &text, int position)
    {
        int value = 0;
        // A text that ends early stops the loop too: a pair past the end is 0, a lone last digit
        // counts by itself.
        for (int i = position; i < position + 2 && i < text.size(); ++i) {
            // toInt() gives 0 for a bad character as it does for the digit 0, so the digit set
            // below decides, before the value is changed: 1z gives 1, z1 gives 0.
            const int digit = QString(text[i]).toInt(nullptr, 16);
            if (!QString("0123456789abcdefABCDEF").contains(text[i]))
                break;
            value = value * 16 + digit;
        }
        return value;
    }
};

QImage blackAndWhite()
{
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(255, 255, 255));
    return image;
}

// Two rows of distinct colours: upside down or with bytes swapped, it differs.
QImage coloured()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    const QRgb dots[2][3] = {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                             {qRgb(18, 52, 86), qRgb(250, 200, 10), qRgba(255, 255, 0, 128)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, dots[y][x]);
    return image;
}

// A picture of `width` × `height` with a pattern in it.
QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

// The colours of every dot, opaque or not as the picture has them.
std::vector<QRgb> dots(const QImage &image, bool withAlpha)
{
    // One common format first, because a loaded file may come in another one; pixel values are
    // then comparable, and formats without alpha come out as ff.
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    std::vector<QRgb> all;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            all.push_back(withAlpha ? plain.pixel(x, y) : (plain.pixel(x, y) | 0xff000000u));
    return all;
}

// Holds what the picture tests share: files in a folder of their own, and the buffer read straight
// from the label that shows it.
class RegnPicturesTest : public RegnWindowTest
{
protected:
    QString writeFile(const QString &name, const QImage &image)
    {
        const QString path = folder.filePath(name);
        // The file format follows the name's ending. An ASSERT can't stand here, as it needs a
        // function returning void; after a failed save the path is returned all the same and the
        // test goes on.
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return path;
    }
    QLabel *buffer() const { return child<QLabel>("lePicture"); }
    QImage bufferImage() const
    {
        return buffer()->pixmap(Qt::ReturnByValue).toImage();
    }
    void press(const char *button) { pressButton(window.get(), button); }
    int spin(const char *name) const { return child<QSpinBox>(name)->value(); }

    QTemporaryDir folder;
};

TEST_F(RegnPicturesTest, TheBlackAndWhitePictureOfAFileIsSentAsItsDotText)
{
    for (const char *name : {"bw.bmp", "bw.png"}) {
        // Setting the name is enough to load the file into the buffer; no button is pressed.
        child<QLineEdit>("lePictureMemFilename")->setText(writeFile(name, blackAndWhite()));
        ASSERT_EQ(bufferImage().size(), QSize(2, 1)) << name;
        regn->setNumbers("get_PictureNumber", {6});
        markLog();
        press("pbtnLoadPictureFromBuffer");
        // Black gives 000000ff and white ffffffff, in lower case; AddPicture comes last, once size
        // and text are set.
        EXPECT_EQ(log(), (QStringList{"put_Width(2)", "put_Height(1)", "put_Caption(\"000000ffffffffff\")", "AddPicture()"}))
            << name;
        EXPECT_EQ(spin("spinPictureMemNumber"), 6) << name;
        EXPECT_EQ(errorText(), "") << name;
    }
}

TEST_F(RegnPicturesTest, APictureSentAndReadBackKeepsItsRowsAndColours)
{
    const QImage original = coloured();
    child<QLineEdit>("lePictureMemFilename")->setText(writeFile("colours.png", original));
    press("pbtnLoadPictureFromBuffer");
    const QImage stored = DriverPictureMemory::received(regn);
    ASSERT_EQ(stored.size(), original.size());
    // The fourth byte carries the alpha, the half-transparent dot's included.
    EXPECT_EQ(dots(stored, true), dots(original, true));

    // The script writes 00 as the fourth byte whatever the alpha was, so the picture coming back
    // differs from the one sent in that byte.
    DriverPictureMemory::answer(regn, stored);
    // Emptied so that what is compared below can have come from the driver alone.
    buffer()->clear();
    press("pbtnSavePictureToBuffer");
    EXPECT_EQ(errorText(), "");
    // The driver's zero fourth byte is no transparency: the picture is opaque.
    EXPECT_EQ(dots(bufferImage(), true), dots(original, false));
    EXPECT_EQ(spin("spinPictureMemWidth"), 3);
    EXPECT_EQ(spin("spinPictureMemHeight"), 2);
}

TEST_F(RegnPicturesTest, APictureReadIntoTheBufferIsPreviewedAndTheBufferSendsThePreview)
{
    struct Case
    {
        int width, height;
        QSize preview;
    };
    // A picture larger than 150 in either direction shrinks by its longer side: 200 × 600 is
    // divided by four and gives 50 × 150. 120 × 80 fits and stays.
    const std::vector<Case> cases = {
        {300, 100, {150, 50}},
        {200, 600, {50, 150}},
        {600, 300, {150, 75}},
        {120, 80, {120, 80}},
    };
    for (const Case &c : cases) {
        DriverPictureMemory::answer(regn, pattern(c.width, c.height));
        press("pbtnSavePictureToBuffer");
        EXPECT_EQ(errorText(), "");
        // The fields show the size the driver gave, not that of the preview.
        EXPECT_EQ(spin("spinPictureMemWidth"), c.width);
        EXPECT_EQ(spin("spinPictureMemHeight"), c.height);
        EXPECT_EQ(bufferImage().size(), c.preview) << c.width << "x" << c.height;

        markLog();
        press("pbtnLoadPictureFromBuffer");
        const QStringList sent = log();
        ASSERT_GE(sent.size(), 2);
        // The preview's size is what goes out, so after reading 300 × 100 the puts are 150 and 50.
        // The long dot text is left out of the comparison.
        EXPECT_EQ(sent.mid(0, 2), (QStringList{QString("put_Width(%1)").arg(c.preview.width()),
                                               QString("put_Height(%1)").arg(c.preview.height())}));
    }
}

TEST_F(RegnPicturesTest, AnEmptyBufferSendsNothing)
{
    buffer()->clear();
    press("pbtnLoadPictureFromBuffer");
    EXPECT_EQ(errorText(), EmptyBuffer);
    EXPECT_EQ(log(AllCalls), QStringList());

    // A file that cannot be read leaves the buffer empty as well.
    child<QLineEdit>("lePictureMemFilename")->setText(folder.filePath("missing.png"));
    EXPECT_TRUE(bufferImage().isNull());
    press("pbtnLoadPictureFromBuffer");
    EXPECT_EQ(errorText(), EmptyBuffer);
    EXPECT_EQ(log(AllCalls), QStringList());
}

TEST_F(RegnPicturesTest, EmptyingTheFileNameEmptiesTheBuffer)
{
    child<QLineEdit>("lePictureMemFilename")->setText(writeFile("bw.bmp", blackAndWhite()));
    ASSERT_FALSE(bufferImage().isNull());
    child<QLineEdit>("lePictureMemFilename")->clear();
    EXPECT_TRUE(bufferImage().isNull());
}

TEST_F(RegnPicturesTest, IncompleteOrOversizedPictureDataBuildsNothing)
{
    struct Case
    {
        const char *name;
        int width, height;
        int digits;
    };
    // 2 × 2 needs 32 digits and has 8; 3 × 1 needs 24 and has 23. The last two have the full
    // number, so the side of 16385 alone makes them fail.
    const std::vector<Case> cases = {
        {"one dot of four", 2, 2, 8},
        {"a digit short", 3, 1, 23},
        {"too wide", 16385, 1, 16385 * 8},
        {"too high", 1, 16385, 16385 * 8},
    };
    const QString filled = writeFile("bw.bmp", blackAndWhite());
    for (const Case &c : cases) {
        // Filled again for each case, as the case before has emptied it.
        buffer()->setPixmap(QPixmap(filled));
        ASSERT_FALSE(bufferImage().isNull());
        DriverPictureMemory::answer(regn, c.width, c.height, QString(c.digits, QChar('f')));
        press("pbtnSavePictureToBuffer");
        EXPECT_EQ(errorText(), IncompletePicture) << c.name;
        // A refused picture empties the buffer instead of leaving the old one in it.
        EXPECT_TRUE(bufferImage().isNull()) << c.name;
    }
}

TEST_F(RegnPicturesTest, TheDriversDigitsAreReadInEitherCaseAndABadPairCountsZero)
{
    // Blue 0x12, green not hexadecimal, red 0xAb; then a white dot.
    DriverPictureMemory::answer(regn, 2, 1, "12zzAb00FFffff00");
    press("pbtnSavePictureToBuffer");
    ASSERT_EQ(errorText(), "");
    const QImage shown = bufferImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), QSize(2, 1));
    // The pair zz counts 0 and Ab is 0xab; qRgb() sets alpha to ff, so the comparison also
    // requires a dot with the fourth byte 00 to be shown as opaque.
    EXPECT_EQ(shown.pixel(0, 0), qRgb(0xab, 0x00, 0x12));
    EXPECT_EQ(shown.pixel(1, 0), qRgb(0xff, 0xff, 0xff));
}

TEST_F(RegnPicturesTest, TheOpenDialogsPutTheChosenFile)
{
    const QString path = writeFile("wide.png", pattern(300, 100));
    QString title, filter;
    auto look = [&](QWidget *dialog) {
        title = dialog->windowTitle();
        filter = qobject_cast<QFileDialog *>(dialog)->nameFilters().join(";;");
    };

    for (const char *button : {"toolbtnPictureFileNameDialog", "toolbtnPictureMemFileDialog"}) {
        title.clear();
        filter.clear();
        ModalAnswer open("Open");
        open.fill("fileNameEdit", path).inspect(look);
        press(button);
        ASSERT_TRUE(open.answered()) << button << ": " << open.error().toStdString();
        EXPECT_EQ(title, "Открыть") << button;
        EXPECT_EQ(filter, PictureFilter) << button;
    }
    EXPECT_EQ(child<QLineEdit>("lePictureFilename")->text(), path);
    EXPECT_EQ(child<QLineEdit>("lePictureMemFilename")->text(), path);
    // The buffer holds the file's picture fitted into the label, its shape kept.
    const QSize fitted = QSize(300, 100).scaled(buffer()->size(), Qt::KeepAspectRatio);
    EXPECT_EQ(bufferImage().size(), fitted);

    // Cancelled, the dialogs change nothing.
    for (const char *button : {"toolbtnPictureFileNameDialog", "toolbtnPictureMemFileDialog"}) {
        ModalAnswer cancel("Cancel");
        press(button);
        ASSERT_TRUE(cancel.answered()) << button;
    }
    EXPECT_EQ(child<QLineEdit>("lePictureFilename")->text(), path);
    EXPECT_EQ(child<QLineEdit>("lePictureMemFilename")->text(), path);
    EXPECT_EQ(bufferImage().size(), fitted);
}

TEST_F(RegnPicturesTest, APictureSavedToAFileGetsTheFormatItsNameSays)
{
    struct Case
    {
        const char *file;
        QByteArray signature;
    };
    // The ending picks the format in either case of letters; a name without one gets PNG. The
    // escape \x89 ends before the P, which is no hex digit, so that signature is four bytes.
    const std::vector<Case> cases = {
        {"saved.bmp", "BM"},
        {"saved.BMP", "BM"},
        {"saved.png", "\x89PNG"},
        {"saved", "\x89PNG"},
    };
    const QImage original = pattern(300, 100);
    for (const Case &c : cases) {
        DriverPictureMemory::answer(regn, original);
        // A width that the picture doesn't have: it is still 1 at the end, so the save has left
        // the field alone.
        child<QSpinBox>("spinPictureMemWidth")->setValue(1);
        const QString path = folder.filePath(c.file);
        QString title, filter, proposed;
        ModalAnswer save("Save");
        // The look has to come before the fill: afterwards the name field holds the path and no
        // longer the proposal.
        save.inspect([&](QWidget *dialog) {
                title = dialog->windowTitle();
                filter = qobject_cast<QFileDialog *>(dialog)->nameFilters().join(";;");
                if (auto *name = dialog->findChild<QLineEdit *>("fileNameEdit"))
                    proposed = name->text();
            })
            .fill("fileNameEdit", path);
        press("pbtnSavePictureToFile");
        ASSERT_TRUE(save.answered()) << c.file << ": " << save.error().toStdString();
        EXPECT_EQ(title, "Сохранить");
        EXPECT_EQ(filter, PictureFilter);
        EXPECT_EQ(proposed, "untitled.png");
        EXPECT_EQ(errorText(), "") << c.file;

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
        EXPECT_TRUE(file.read(4).startsWith(c.signature)) << c.file;
        file.close();
        // The file has the full 300 × 100 dots, while the buffer below holds the preview of 150 ×
        // 50.
        EXPECT_EQ(dots(QImage(path), true), dots(original, true)) << c.file;
        EXPECT_EQ(bufferImage().size(), QSize(150, 50)) << c.file;
        // The size fields are the buffer read's, not the file's.
        EXPECT_EQ(spin("spinPictureMemWidth"), 1) << c.file;
    }
}

TEST_F(RegnPicturesTest, ACancelledSaveWritesNothingAndKeepsTheBuffer)
{
    child<QLineEdit>("lePictureMemFilename")->setText(writeFile("bw.bmp", blackAndWhite()));
    // The driver has a different picture ready, so a buffer that took it would be 150 × 50 instead
    // of 2 × 1.
    DriverPictureMemory::answer(regn, pattern(300, 100));
    ModalAnswer cancel("Cancel");
    press("pbtnSavePictureToFile");
    ASSERT_TRUE(cancel.answered()) << cancel.error().toStdString();
    EXPECT_EQ(bufferImage().size(), QSize(2, 1));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"bw.bmp"});
    EXPECT_EQ(errorText(), "");
}

}  // namespace
