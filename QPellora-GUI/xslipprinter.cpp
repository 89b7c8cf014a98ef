/*
 * Lays slip HTML out on a page 77 mm wide, looks for the height that holds it on one page, and
 * prints it to a system printer or a PDF file. The printer is set up before the text because its
 * page width and resolution drive the layout and the conversion to millimetres. References that
 * are not data URLs are filtered twice: when the document asks for a resource, and by a pass over
 * the text fragments after the HTML is parsed. A slip that still needs a second page is refused
 * before printing starts.
 */
#include "xslipprinter.h"

#include <QAbstractTextDocumentLayout>
#include <QDebug>
#include <QPageLayout>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <cmath>

namespace {

// QUrl lowercases the scheme, so DATA: counts as inline too; a relative path or an empty name has
// no scheme and does not.
bool isInline(const QString &url)
{
    return QUrl(url).scheme() == QLatin1String("data");
}

// A slip's HTML is outside input: it may not pull in files or remote data.
class SlipDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (isInline(name.toString()))
            return QTextDocument::loadResource(type, name);
        qWarning() << "void XConvert::printNonFiskalCheck()" << "Ресурс слип-чека не загружен:"
                   << name.toString();
        return QVariant();
    }
};

// The text engine loads pictures and backgrounds straight from files when the
// document hands them none: take out every one that is not inline data.
void dropOutsideResources(QTextDocument &doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            QTextCursor cursor(&doc);
            // The selection spans exactly this fragment, so a new format leaves its neighbours as
            // they are.
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            if (format.isImageFormat() && !isInline(format.toImageFormat().name())) {
                format.setProperty(QTextFormat::ImageName, QString());
                format.setProperty(QTextFormat::ImageWidth, 0);
                format.setProperty(QTextFormat::ImageHeight, 0);
                cursor.setCharFormat(format);
            }
            // Works on the copy that the image branch may already have changed, so setting it
            // again keeps both changes. The format is set rather than merged because a merge
            // cannot remove a property.
            if (format.hasProperty(QTextFormat::BackgroundImageUrl)
                && !isInline(format.stringProperty(QTextFormat::BackgroundImageUrl))) {
                format.clearProperty(QTextFormat::BackgroundImageUrl);
                cursor.setCharFormat(format);
            }
        }
    }
}

void setPaperHeight(QPrinter &printer, int heightMm)
{
    // ExactMatch keeps Qt from swapping the size for a standard one that is merely close.
    printer.setPageSize(QPageSize(QSizeF(77, heightMm), QPageSize::Millimeter, QString(),
                                  QPageSize::ExactMatch));
}

// Pages beyond the computed height that may still be tried a millimetre at a time.
const int slipGrowthMm = 20;

} // namespace

QString XSlipPrinter::print(const QString &html, const QString &target, int outFormat)
{
    QPrinter printer(QPrinter::ScreenResolution);
    // A provisional height: the width is what the first layout needs, and the loop below sets the
    // real height.
    setPaperHeight(printer, 1);
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (outFormat != 0) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
    } else {
        printer.setPrinterName(target);
    }
    qDebug() << "Printer valid" << (printer.isValid() ? "true" : "false");
    qDebug() << "PrintFormat" << outFormat;
    qDebug() << "PrinterName" << printer.printerName();
    qDebug() << "File name" << printer.outputFileName();

    SlipDocument doc;
    doc.setHtml(html);
    // Has to precede every size or page count query, since laying the text out is what needs the
    // pictures.
    dropOutsideResources(doc);
    doc.setDocumentMargin(4);
    QTextBlockFormat blockFormat;
    blockFormat.setLineHeight(0, QTextBlockFormat::LineDistanceHeight);
    blockFormat.setTopMargin(1);
    blockFormat.setBottomMargin(1);
    blockFormat.setLeftMargin(10);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        QTextCursor(block).mergeBlockFormat(blockFormat);

    // Height from the unpaginated layout, then a few millimetres more at most
    // when rounding still leaves a second page.
    doc.setTextWidth(printer.pageRect(QPrinter::DevicePixel).width());
    // Pixels to millimetres: 500 px at 96 dpi is 132.29 mm, so the search starts at 133.
    const double contentMm = doc.size().height() * 25.4 / printer.resolution();
    const int startMm = qMax(1, int(std::ceil(contentMm)));
    bool fits = startMm <= maxSlipHeightMm;
    if (fits) {
        // A start of 133 may grow to 153, but a start of 1990 stops at 2000.
        const int lastMm = qMin(maxSlipHeightMm, startMm + slipGrowthMm);
        // The test sits at the end of the body, so the paper gets its height even when the start
        // is also the last height.
        for (int heightMm = startMm;; ++heightMm) {
            setPaperHeight(printer, heightMm);
            doc.setPageSize(printer.pageRect(QPrinter::DevicePixel).size());
            if (doc.pageCount() <= 1 || heightMm >= lastMm)
                break;
        }
        fits = doc.pageCount() <= 1;
    }
    if (!fits)
        return QStringLiteral("Слип-чек не помещается на ленту длиной %1 мм").arg(maxSlipHeightMm);
    // The page size set in the loop makes the document paginated already, so Qt prints this layout
    // instead of reflowing it with margins of its own.
    doc.print(&printer);
    return QString();
}
