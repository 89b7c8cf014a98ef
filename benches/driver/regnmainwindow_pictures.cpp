// The register's picture memory and barcode memory, and the window's picture
// buffer (the label lePicture).
#include "regnmainwindow.h"

#include "qt_exception.h"
#include "qt_nohelpbuttonfiledialog.h"
#include "regntypes.h"
#include "regnvocabulary.h"
#include "ui_regnmainwindow.h"

#include <QFileInfo>
#include <QImage>
#include <QPixmap>

namespace {

// The driver's dot text: rows from the top, each dot as blue, green, red and
// a fourth byte (alpha on the way out, ignored on the way in), two hex
// digits a byte.
const int DotTextDigitsPerDot = 8;
// A picture read from the register beyond this many dots a side is refused.
const int MaxPictureSide = 16384;
// The buffer's preview fits this square.
const int BufferPreviewSide = 150;
// PNG quality 0: strongest compression.
const int PngQuality = 0;

// Pads to two digits, so 7 becomes "07" and 255 becomes "ff". The value has to lie in 0 to 255; a
// larger one would take three digits and shift all the dots after it.
QString hexByte(int value)
{
    return QString::number(value, 16).rightJustified(2, QLatin1Char('0'));
}

// A pair that is not hexadecimal counts as 0.
int dotByte(const QString &text, int position)
{
    bool ok = false;
    // The pair is read in place, without making a new string for each byte of the picture.
    const int value = text.midRef(position, 2).toInt(&ok, 16);
    return ok ? value : 0;
}

// Only ever shrinks, keeping the proportions, first by height and then by width. A 600 by 300
// picture becomes 300 by 150 and then 150 by 75; one that already fits comes back unchanged.
QPixmap previewOf(QPixmap picture)
{
    if (picture.height() > BufferPreviewSide)
        picture = picture.scaledToHeight(BufferPreviewSide, Qt::FastTransformation);
    if (picture.width() > BufferPreviewSide)
        picture = picture.scaledToWidth(BufferPreviewSide, Qt::FastTransformation);
    return picture;
}

}  // namespace

// --- the dot text

void RegnMainWindow::uploadImage(const QPixmap &pixmap)
{
    // A null picture leaves the driver's properties untouched, so a caller that needs to report an
    // empty buffer has to check for it beforehand.
    if (pixmap.isNull())
        return;
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QString text;
    // Space for the whole text is set aside at once: 100 by 50 dots need 40000 characters, and
    // growing the string step by step would copy it repeatedly.
    text.reserve(image.width() * image.height() * DotTextDigitsPerDot);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb dot = image.pixel(x, y);
            // The order is blue, green, red, alpha, so an opaque pure red dot is written as
            // "0000ffff".
            text += hexByte(qBlue(dot)) + hexByte(qGreen(dot)) + hexByte(qRed(dot)) + hexByte(qAlpha(dot));
        }
    }
    // The text has no marks between rows, so the width and height have to travel with it. All
    // three must be set before the driver method that stores the picture is called.
    setInt(&Regn::put_Width, image.width());
    setInt(&Regn::put_Height, image.height());
    setBuff(&Regn::put_Caption, text);
}

// The driver's fourth byte is no transparency: the picture is opaque.
QPixmap RegnMainWindow::downloadImage()
{
    // Reads the properties that GetPicture has filled, so that method must have run just before,
    // as it does in readStoredPicture.
    const int width = getInt(&Regn::get_Width);
    const int height = getInt(&Regn::get_Height);
    const QString text = getBuff(&Regn::get_Caption);
    // A picture without area is no error here; the caller gets a null pixmap.
    if (width <= 0 || height <= 0)
        return QPixmap();
    // The product is taken in 64 bits because the largest accepted picture overflows an int: 16384
    // * 16384 * 8 is 2147483648, one more than a 32-bit int can hold.
    const qint64 needed = qint64(width) * height * DotTextDigitsPerDot;
    // The length is checked once here so that the loops below can read without testing each
    // position. Text longer than needed is accepted and its tail ignored.
    if (width > MaxPictureSide || height > MaxPictureSide || text.size() < needed) {
        // The old preview is removed so that it cannot be taken for the picture that failed to
        // load.
        ui->lePicture->clear();
        throw Exception(tr("Неполные данные изображения"));
    }
    QImage image(width, height, QImage::Format_RGB32);
    int position = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The colours stand at offsets 0, 2 and 4 of the dot's eight digits and the last two
            // are skipped. From "0000ff00" this gives blue 0, green 0 and red 255, and the next
            // dot starts eight digits further on.
            const int blue = dotByte(text, position);
            const int green = dotByte(text, position + 2);
            const int red = dotByte(text, position + 4);
            image.setPixel(x, y, qRgb(red, green, blue));
            position += DotTextDigitsPerDot;
        }
    }
    return QPixmap::fromImage(image);
}

// --- the picture buffer

void RegnMainWindow::showInBuffer(const QPixmap &picture)
{
    // The label is the buffer itself, so only the reduced picture is kept: after a 600 by 300
    // picture is shown here, loading from the buffer sends 150 by 75 dots.
    ui->lePicture->setPixmap(previewOf(picture));
}

void RegnMainWindow::on_lePictureMemFilename_textChanged(const QString &text)
{
    if (text.isEmpty())
        ui->lePicture->clear();
    else
        ui->lePicture->setPixmap(QPixmap(text));
}

void RegnMainWindow::on_toolbtnPictureMemFileDialog_clicked()
{
    const QString name = askPictureFile();
    if (name.isEmpty())
        return;
    // Setting the text can run the textChanged slot, which puts the picture in at full size. The
    // scaled copy therefore has to be set afterwards, or the slot would overwrite it.
    ui->lePictureMemFilename->setText(name);
    const QPixmap picture(name);
    if (!picture.isNull())
        ui->lePicture->setPixmap(picture.scaled(ui->lePicture->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
}

// --- pictures in memory

void RegnMainWindow::on_pbtnLoadPictureFromFile_clicked()
{
    guard([this] {
        ScopedLocker locker(this);
        // The driver is given only the path as typed; the picture in the buffer plays no part.
        setBuff(&Regn::put_FileName, ui->lePictureMemFilename->text());
        execMethodAsync(&Regn::AddPictureFromFile);
        // The number the driver reports goes into the field that the read and status buttons take
        // their number from, so they next act on this picture.
        ui->spinPictureMemNumber->setValue(getInt(&Regn::get_PictureNumber));
        resetError();
    });
}

void RegnMainWindow::on_pbtnLoadPictureFromBuffer_clicked()
{
    guard([this] {
        device()->nox();
        // Returned by value, a label without a picture gives a null pixmap, which can be tested
        // without handling a pointer.
        const QPixmap buffer = ui->lePicture->pixmap(Qt::ReturnByValue);
        if (buffer.isNull())
            throw Exception(tr("Буфер изображения пуст"));
        // The lock is taken only after the buffer has been checked, and it covers both the upload
        // and the asynchronous call, so the properties uploadImage sets are still in place when
        // AddPicture uses them.
        ScopedLocker locker(this);
        uploadImage(buffer);
        execMethodAsync(&Regn::AddPicture);
        ui->spinPictureMemNumber->setValue(getInt(&Regn::get_PictureNumber));
        resetError();
    });
}

// Shared by the two save buttons. The number is set, the driver fetches the picture, and the dots
// are read while the lock is still held; the lock ends when the function returns.
QPixmap RegnMainWindow::readStoredPicture()
{
    ScopedLocker locker(this);
    setInt(&Regn::put_PictureNumber, ui->spinPictureMemNumber->value());
    execMethodAsync(&Regn::GetPicture);
    return downloadImage();
}

void RegnMainWindow::on_pbtnSavePictureToBuffer_clicked()
{
    guard(
        [this] {
            const QPixmap picture = readStoredPicture();
            // The fields take the size of the stored picture; only the copy in the label is
            // reduced.
            ui->spinPictureMemHeight->setValue(picture.height());
            ui->spinPictureMemWidth->setValue(picture.width());
            showInBuffer(picture);
            resetError();
        },
        [this] { ui->lePicture->clear(); });
}

// The file dialog opens once the window is enabled again.
void RegnMainWindow::on_pbtnSavePictureToFile_clicked()
{
    guard([this] {
        const QPixmap picture = readStoredPicture();
        const QString name =
            NoHelpButtonFileDialog::getSaveFileName(this, tr("Сохранить", "Диалог выбора рисунка"), "untitled.png",
                                                    tr("Изображения (*.bmp *.png)", "Диалог выбора рисунка"));
        // Cancelling leaves here before the buffer is changed, so the earlier preview stays.
        if (name.isEmpty())
            return;
        // Only the suffix bmp, in any letter case, selects BMP. Any other name, even one without a
        // suffix, is written as PNG: "a.BMP" gives BMP and "a.dat" gives PNG.
        const bool bmp = QFileInfo(name).suffix().compare("bmp", Qt::CaseInsensitive) == 0;
        if (!picture.save(name, bmp ? "BMP" : "PNG", PngQuality))
            throw Exception(tr("Не удалось сохранить изображение в файл %1").arg(name));
        // The preview changes only after the file has been written, since a failed save throws
        // above.
        showInBuffer(picture);
        resetError();
    });
}

void RegnMainWindow::on_pbtnGetPictureStatus_clicked()
{
    guard([this] {
        setInt(&Regn::put_PictureNumber, ui->spinPictureMemNumber->value());
        execMethod(&Regn::GetPictureStatus);
        // Only the size and state are read here, not the dots, so the buffer keeps its picture.
        ui->spinPictureMemHeight->setValue(getInt(&Regn::get_Height));
        ui->spinPictureMemWidth->setValue(getInt(&Regn::get_Width));
        ui->lePictureMemState->setText(getInt(&Regn::get_PictureState) ? tr("открыта") : tr("закрыта"));
        resetError();
    });
}

void RegnMainWindow::on_pbtnGetPictureArrayStatus_clicked()
{
    guard([this] {
        execMethod(&Regn::GetPictureArrayStatus);
        ui->leFreeMemory->setText(QString::number(getInt(&Regn::get_Memory)));
        ui->lePictureMemState->setText(getInt(&Regn::get_PictureState) ? tr("открыта") : tr("закрыта"));
        // The number field is overwritten with the driver's figure, so a number entered before is
        // lost.
        ui->spinPictureMemNumber->setValue(getInt(&Regn::get_PictureNumber));
        resetError();
    });
}

void RegnMainWindow::on_pbtnRemoveLastPicture_clicked()
{
    guard([this] {
        execMethod(&Regn::DeleteLastPicture);
        resetError();
    });
}

void RegnMainWindow::on_pbtnClearPictureArray_clicked()
{
    guard([this] {
        execMethod(&Regn::ClearPictureArray);
        resetError();
    });
}

// --- barcodes in memory

QString RegnMainWindow::barcodeDescription()
{
    // Reads the properties left by GetBarcode, so that call must come first. The two-argument form
    // of arg() fills both places in one pass, so a "%2" inside the barcode's own data is not taken
    // for a place to fill.
    QString text = tr("Штрихкод: %1 (%2)\n")
                       .arg(getBuff(&Regn::get_Barcode), valueFromMapping(barcodeTypes, getInt(&Regn::get_BarcodeType)));
    // Which further properties are read depends on the type; a type without a case here gets the
    // first line alone.
    switch (getInt(&Regn::get_BarcodeType)) {
    case Nox::Regn::BarcodeQr:
        text += tr("Версия: %1\n").arg(getInt(&Regn::get_BarcodeVersion));
        // For QR the correction is a code looked up in a table, while the PDF417 branch prints the
        // same property as a plain number.
        text += tr("Коррекция: %1\n").arg(valueFromMapping(barcodeQRCorrections, getInt(&Regn::get_BarcodeCorrection)));
        text += tr("Кодировка: %1\n").arg(valueFromMapping(barcodeQREncodings, getInt(&Regn::get_BarcodeEncoding)));
        text += tr("Режим кодировки: %1\n")
                    .arg(valueFromMapping(barcodeQREncodingModes, getInt(&Regn::get_BarcodeEncodingMode)));
        break;
    case Nox::Regn::BarcodePdf417:
        text += tr("Коррекция: %1\n").arg(getInt(&Regn::get_BarcodeCorrection));
        text += tr("Режим упаковки: %1\n")
                    .arg(valueFromMapping(barcodePDFPackingMode, getInt(&Regn::get_BarcodePackingMode)));
        text += tr("Пропорции ШК: %1\n").arg(getInt(&Regn::get_BarcodeProportions));
        text += tr("Пропорции пиксела: %1\n").arg(getInt(&Regn::get_BarcodePixelProportions));
        text += tr("Строк: %1\n").arg(getInt(&Regn::get_BarcodeRows));
        text += tr("Столбцов: %1\n").arg(getInt(&Regn::get_BarcodeColumns));
        text += tr("Использует пропорции: %1\n").arg(yesNo(getInt(&Regn::get_BarcodeUseProportions)));
        text += tr("Использует строки: %1\n").arg(yesNo(getInt(&Regn::get_BarcodeUseRows)));
        text += tr("Использует столбцы: %1\n").arg(yesNo(getInt(&Regn::get_BarcodeUseColumns)));
        text += tr("Использует коррекцию: %1\n").arg(yesNo(getInt(&Regn::get_BarcodeUseCorrection)));
        text += tr("Инвертирован: %1\n").arg(yesNo(getInt(&Regn::get_BarcodeInvert)));
        break;
    case Nox::Regn::BarcodeEan13:
        text += tr("КС в штрихкоде: %1\n").arg(yesNo(getInt(&Regn::get_BarcodeControlCode)));
        text += tr("Печатать символы: %1\n").arg(yesNo(getInt(&Regn::get_PrintBarcodeText)));
        break;
    default:
        break;
    }
    return text;
}

void RegnMainWindow::on_pbtnGetBarcode_clicked()
{
    guard(
        [this] {
            ScopedLocker locker(this);
            setInt(&Regn::put_BarcodeNumber, ui->spinBarcodeMemNumber->value());
            execMethodAsync(&Regn::GetBarcode);
            // The description is put together while the lock is still held, so it is read from the
            // barcode just fetched.
            ui->teBarcodeInfo->setPlainText(barcodeDescription());
            resetError();
        },
        [this] { ui->teBarcodeInfo->clear(); });
}

void RegnMainWindow::on_pushGetBarcodeArrayStatus_clicked()
{
    guard([this] {
        execMethod(&Regn::GetBarcodeArrayStatus);
        ui->leBarcodeFreeMemory->setText(QString::number(getInt(&Regn::get_Memory)));
        // As with pictures, the driver's number replaces the one in the field that the read button
        // uses.
        ui->spinBarcodeMemNumber->setValue(getInt(&Regn::get_BarcodeNumber));
        resetError();
    });
}

void RegnMainWindow::on_pbtnDeleteBarcode_clicked()
{
    guard([this] {
        execMethod(&Regn::DeleteLastBarcode);
        resetError();
    });
}

void RegnMainWindow::on_pbtnClearBarcodeArray_clicked()
{
    guard([this] {
        execMethod(&Regn::ClearBarcodeArray);
        resetError();
    });
}
