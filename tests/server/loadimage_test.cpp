/*
 * Draws small pictures in memory, sends them base64-coded through CommandExecutor and compares the
 * dot rows the fake plug-in recorded with rows worked out by hand. The command runs inside the
 * call to upload, so the log can be read as soon as it returns. Each FakePlugin brings its own
 * log, so a row count covers one upload.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "commandexecutor.h"
#include "fakeplugin.h"
#include "qkkmcontrolprotocol.h"

namespace {

QByteArray encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// White picture with the given columns black in every row.
QImage picture(int width, int height, const QVector<int> &blackColumns)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < height; ++y) {
        for (int x : blackColumns)
            image.setPixel(x, y, qRgb(0, 0, 0));
    }
    return image;
}

QDomDocument upload(const FakePlugin &fake, const QByteArray &base64)
{
    QControlProtocol::kkmCommand command;
    command.type = QControlProtocol::cmdLoadImage;
    command.params.insert("Image", QString::fromLatin1(base64));
    QKkmControlProtocol protocol;
    return CommandExecutor(fake.plugin(), protocol).doCommand(command);
}

struct Row {
    int number;
    QByteArray dots;
};

// The fake records "LoadImageLine <row> <hex of the dots>".
QVector<Row> rows(const FakePlugin &fake)
{
    QVector<Row> result;
    for (const QString &call : fake.calls()) {
        const QStringList parts = call.split(' ');
        // EXPECT does not stop the loop, so value() is used below: a short line gives an empty
        // part, not an index out of range.
        EXPECT_EQ(parts.size(), 3) << call.toStdString();
        EXPECT_EQ(parts.value(0), "LoadImageLine");
        result.append({parts.value(1).toInt(), QByteArray::fromHex(parts.value(2).toLatin1())});
    }
    return result;
}

QByteArray expectedRow(std::initializer_list<std::pair<int, char>> bytes)
{
    // 320 dots at eight to a byte make 40 bytes; bytes not listed stay white.
    QByteArray row(40, '\0');
    for (const auto &b : bytes)
        row[b.first] = b.second;
    return row;
}

} // namespace

// Dot x of a row goes into byte x / 8 as bit x % 8; a row is always 40 bytes.
TEST(LoadImage, RowsCarryTheBlackDotsOfPngAndBmp)
{
    const QImage image = picture(100, 3, {0, 9, 99});
    for (const char *format : {"PNG", "BMP"}) {
        SCOPED_TRACE(format);
        FakePlugin fake;
        // Base64 with line breaks, as mail-style encoders write it.
        QByteArray base64 = encode(image, format).toBase64();
        // Breaks after every 76 characters. The step is 77 because each inserted newline shifts
        // the rest by one: positions 76, 153, 230.
        for (int i = 76; i < base64.size(); i += 77)
            base64.insert(i, '\n');
        const QDomDocument answer = upload(fake, base64);
        EXPECT_EQ(QControlProtocol::parseAnswer(answer).command, "LoadImageLine");
        const QVector<Row> sent = rows(fake);
        ASSERT_EQ(sent.size(), 3);
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ(sent[y].number, y);
            // Column 99 is 12 * 8 + 3, so it sets bit 3 of byte 12, which is 0x08.
            EXPECT_EQ(sent[y].dots, expectedRow({{0, 0x01}, {1, 0x02}, {12, 0x08}}));
        }
    }
}

TEST(LoadImage, WidePicturesAreScaledTo320Dots)
{
    FakePlugin fake;
    // 640 dots: the first 16 black become the first 8 after scaling, and the
    // last dot (639) becomes dot 319.
    QVector<int> black;
    for (int x = 0; x < 16; ++x)
        black << x;
    // Both dots of the last pair are black, so halving the width leaves dot 319 fully black.
    black << 638 << 639;
    upload(fake, encode(picture(640, 6, black), "PNG").toBase64());
    const QVector<Row> sent = rows(fake);
    // The height shrinks with the width: 6 rows become 3.
    ASSERT_EQ(sent.size(), 3);
    // Dot 319 is 39 * 8 + 7, the top bit of the last byte.
    for (const Row &row : sent)
        EXPECT_EQ(row.dots, expectedRow({{0, char(0xFF)}, {39, char(0x80)}}));
}

TEST(LoadImage, RowNumbersWrapAfter255)
{
    FakePlugin fake;
    upload(fake, encode(picture(8, 300, {0}), "PNG").toBase64());
    const QVector<Row> sent = rows(fake);
    ASSERT_EQ(sent.size(), 300);
    EXPECT_EQ(sent[255].number, 255);
    EXPECT_EQ(sent[256].number, 0);
    // 299 - 256 = 43.
    EXPECT_EQ(sent[299].number, 43);
}

// Anything but a PNG or BMP of bounded size is refused before decoding.
TEST(LoadImage, OtherDataIsRefusedWithoutPluginCalls)
{
    // The truncated PNG keeps its signature and header, 33 bytes, but not its pixel data. The
    // oversize pictures exceed the limit by one dot on one side only.
    QVector<QPair<const char *, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"not a picture", QByteArray("hello world").toBase64()},
        {"truncated PNG", encode(picture(20, 20, {1}), "PNG").left(40).toBase64()},
        {"too wide", encode(picture(CommandExecutor::maxImageSide + 1, 1, {}), "PNG").toBase64()},
        {"too tall", encode(picture(1, CommandExecutor::maxImageSide + 1, {}), "BMP").toBase64()},
    };
    // Without a JPEG writer encode() returns no bytes, and the case would only repeat the empty
    // one.
    if (QImageWriter::supportedImageFormats().contains("jpeg"))
        cases.append({"JPEG", encode(picture(20, 20, {1}), "JPEG").toBase64()});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        FakePlugin fake;
        MessageCapture log;
        const QDomDocument answer = upload(fake, c.second);
        EXPECT_EQ(answer.documentElement().firstChildElement("error").attribute("id"), "2");
        EXPECT_TRUE(fake.calls().isEmpty());
        EXPECT_TRUE(log.contains("Can-t load image!"));
    }
}
