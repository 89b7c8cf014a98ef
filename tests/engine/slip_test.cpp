/*
 * Prints slips by way of a task file into a PDF and measures the result with the pdfinfo and
 * pdftotext tools, which must be on the path. The fixture points the non-fiscal printer at a file
 * in the temporary root; print() turns HTML into a printSlip line and hands it to the reader. The
 * tests then check the answer record, the operator's notice, the page size or the text, for slips
 * that fit, slips too long for the roll, pictures, and a printer switched off.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "osettings.h"
#include "qstringprint.h"
#include "temproot.h"
#include "xconvert.h"

namespace {

struct PdfPage {
    int pages = 0;
    double widthMm = 0;
    double heightMm = 0;
};

// If the tool gives no output, the expectations fail and the zeros stay in the result.
PdfPage pdfInfo(const QString &path)
{
    QProcess pdfinfo;
    pdfinfo.start("pdfinfo", {path});
    EXPECT_TRUE(pdfinfo.waitForFinished(10000));
    const QString out = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    PdfPage page;
    page.pages = QRegularExpression("Pages:\\s+(\\d+)").match(out).captured(1).toInt();
    const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(out);
    EXPECT_TRUE(size.hasMatch()) << out.toStdString();
    // A point is 1/72 inch, so a 77 mm roll is reported as about 218.27 pts.
    page.widthMm = size.captured(1).toDouble() * 25.4 / 72;
    page.heightMm = size.captured(2).toDouble() * 25.4 / 72;
    return page;
}

QString pdfText(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start("pdftotext", {path, "-"});
    EXPECT_TRUE(pdftotext.waitForFinished(10000));
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// A slip that went to the printer answers its task line with success.
bool answeredPrinted(const QList<XConvert::strQueueData> &records)
{
    // An empty requestText means the reader answered the line itself and has nothing for the
    // device server.
    return records.size() == 1 && records[0].commandWord == "printSlip"
           && records[0].answerCode == "0;Слип-чек отправлен на принтер" && records[0].requestText.isEmpty();
}

class Slip : public ::testing::Test
{
protected:
    // The body runs after reader has been built, so the tests rely on reader picking up settings
    // saved later.
    Slip()
    {
        OSettings settings;
        settings.outFormat = 1;
        settings.nonFiskalPrinterName = pdf;
        settings.writeSettings();
    }

    QList<XConvert::strQueueData> print(const QString &html)
    {
        const QString task = root.path() + "/slip1.txt";
        QFile file(task);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Base64 contains no ';', so HTML with semicolons in it stays one field of the task line.
        file.write("printSlip;"
                   + html.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
                   + ";\n");
        // Closed before reading, or the text could still sit in the write buffer.
        file.close();
        return reader.convertFile(task);
    }

    TempRoot root;
    QString pdf = root.path() + "/slip.pdf";
    XConvert reader;
};

} // namespace

TEST_F(Slip, IsA77mmRollJustLongEnoughForItsContent)
{
    QSignalSpy notices(&reader, &XConvert::sigShowInfoMessage);
    EXPECT_TRUE(answeredPrinted(print("<p>Оплата картой: 100.00</p>")));
    ASSERT_EQ(1, notices.count());
    EXPECT_EQ("Слип-чек отправлен на принтер " + pdf, notices[0][0].toString());
    const PdfPage shortSlip = pdfInfo(pdf);
    EXPECT_EQ(1, shortSlip.pages);
    EXPECT_NEAR(77.0, shortSlip.widthMm, 0.5);
    EXPECT_GT(shortSlip.heightMm, 3.0);
    EXPECT_LT(shortSlip.heightMm, 20.0);

    QString html;
    for (int i = 1; i <= 40; ++i)
        html += QStringLiteral("<p>Строка номер %1</p>").arg(i);
    EXPECT_TRUE(answeredPrinted(print(html)));
    const PdfPage longSlip = pdfInfo(pdf);
    EXPECT_EQ(1, longSlip.pages);
    EXPECT_NEAR(77.0, longSlip.widthMm, 0.5);
    EXPECT_GT(longSlip.heightMm, shortSlip.heightMm * 10);
    const QString text = pdfText(pdf);
    // The line break keeps 10 to 19 from matching as number 1.
    EXPECT_TRUE(text.contains("Строка номер 1\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Строка номер 40")) << "the last line is on the page";
}

TEST_F(Slip, ThatCannotFitOnOneRollIsRefused)
{
    QString endless;
    for (int i = 0; i < 1500; ++i)
        endless += QStringLiteral("<p>Строка %1</p>").arg(i);
    // The first text is refused for its length, as 1500 paragraphs pass 2000 mm from about 1.34 mm
    // each; this one is short but asks for a second page.
    const QString breaking = "<p style=\"page-break-after: always\">Первая</p><p>Вторая</p>";
    for (const QString &html : {endless, breaking}) {
        // A PDF left from an earlier print would defeat the check below that nothing was printed.
        QFile::remove(pdf);
        const QList<XConvert::strQueueData> records = print(html);
        ASSERT_EQ(1, records.size());
        EXPECT_EQ("printSlip", records[0].commandWord);
        EXPECT_EQ("2;Слип-чек не помещается на ленту длиной 2000 мм", records[0].answerCode);
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

TEST_F(Slip, LoadsNoLocalFiles)
{
    const QString picture = root.path() + "/tall.png";
    QImage image(20, 3000, QImage::Format_RGB32);
    image.fill(Qt::black);
    ASSERT_TRUE(image.save(picture));
    // Both spellings of a local path must be ignored, the URL and the bare path.
    for (const QString &source : {"file://" + picture, picture}) {
        SCOPED_TRACE(source.toStdString());
        EXPECT_TRUE(answeredPrinted(print("<p>Чек</p><img src=\"" + source + "\">")));
        EXPECT_LT(pdfInfo(pdf).heightMm, 30.0) << "a 3000 pixel picture would make the slip long";
    }
}

TEST_F(Slip, KeepsInlinePictures)
{
    QImage image(20, 300, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    EXPECT_TRUE(answeredPrinted(
        print("<p>Чек</p><img src=\"data:image/png;base64," + QString::fromLatin1(png.toBase64()) + "\">")));
    // The counterpart of the local file case: 300 pixels at 96 dpi are about 79 mm, so a height
    // above 70 shows that the picture was laid out.
    EXPECT_GT(pdfInfo(pdf).heightMm, 70.0);
}

namespace {

// A Qt message handler is a plain function pointer and cannot capture, so the texts gather in a
// file-level list that the test clears first.
QStringList warnings;

void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        warnings << text;
}

} // namespace

TEST_F(Slip, IsNotPrintedWhileThePrinterIsOff)
{
    OSettings settings;
    settings.isUsePrinter = false;
    settings.writeSettings();
    QSignalSpy notices(&reader, &XConvert::sigShowInfoMessage);
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    const QList<XConvert::strQueueData> records = print("<p>Чек</p>");
    // Restored before the assertions, since a failing ASSERT leaves the function at once and the
    // handler would stay installed.
    qInstallMessageHandler(previous);
    // A task line: the warning in the log, nothing printed, no notice, and an
    // answer that says it was not printed.
    ASSERT_EQ(1, records.size());
    EXPECT_EQ("2;Печать слип-чека отключена в настройках", records[0].answerCode) << "not printed is no success";
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(0, notices.count());
    EXPECT_TRUE(warnings.contains("Задание на печать слип-чека не исполнилось, т.к. в настройках "
                                  "отключена поддержка чекового принтера"))
        << warnings.join('\n').toStdString();

    // Called as the public slot, the printer's state is told to the operator.
    reader.printNonFiskalCheck();
    EXPECT_FALSE(QFile::exists(pdf));
    // The task line raised no notice, so this one comes from the direct call.
    ASSERT_EQ(1, notices.count());
    EXPECT_EQ("Печать на принтере чеков отменена, т.к. в настройках указано использование ККМ",
              notices[0][0].toString());
}
