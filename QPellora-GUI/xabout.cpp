/*
 * Fills a dialog with one HTML page, set once at construction from a template, and passes a click
 * on its link to the desktop. Closing has a single path: on_buttonBox_clicked() calls done(),
 * while reject() and closeEvent() both refuse. When done() hides the box it is also deleted, so a
 * caller must create it with new and not use the pointer afterwards.
 */
#include "xabout.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>

#include "consoleresources.h"
#include "qbuildversion.h"
#include "ui_xabout.h"

namespace {

const char *const logoAddress = "qrc:/zelmar_logo";

// %1 the logo, %2 the version, %3 the site's address, %4 the link's text.
const char *const aboutPage =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
    "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
    "p, li { white-space: pre-wrap; }\n"
    "</style></head><body style=\" font-family:sans-serif; font-size:11pt; font-weight:400; font-style:normal;\">\n"
    "<p align=\"center\" style=\" margin:0px; -qt-block-indent:0; text-indent:0px;\"><img src=\"%1\" /></p>\n"
    "<p align=\"center\" style=\" margin:0px; -qt-block-indent:0; text-indent:0px;\">%2</p>\n"
    "<p align=\"center\" style=\" margin:0px; -qt-block-indent:0; text-indent:0px;\"><a href=\"%3\">"
    "<span style=\" text-decoration: underline; color:#0000ff;\">%4</span></a></p>\n"
    "<p align=\"center\" style=\"-qt-paragraph-type:empty; margin:0px; -qt-block-indent:0; text-indent:0px;\"><br /></p>\n"
    "<p align=\"justify\" style=\" margin:0px; -qt-block-indent:0; text-indent:0px;\">"
    "Данная программа предназначена для осуществления печати кассовых чеков, получая задания из файлов, "
    "по FTP, по HTTP...</p>\n"
    "<p align=\"justify\" style=\"-qt-paragraph-type:empty; margin:0px; -qt-block-indent:0; text-indent:0px;\"><br /></p>\n"
    "<p align=\"justify\" style=\" margin:0px; -qt-block-indent:0; text-indent:0px;\">"
    "Результат исполнения доступен для анализа в системном протоколе.</p></body></html>";

} // namespace

const char *const XAbout::makerSite = "https://www.zelmarsoft.example/";
const char *const XAbout::makerSiteText = "www.zelmarsoft.example";

XAbout::XAbout(QWidget *parent, const QString &buildDate)
    : QDialog(parent), ui(std::make_unique<Ui_XAbout>())
{
    ConsoleResources::load();
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // The move comes after setupUi() because it needs the form's size. For a 400x300 box in a free
    // area of 1920x1040 at the origin, the centre is (959, 519) and the corner lands at (759,
    // 369). Without a screen the position is left alone.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));

    // The link goes to the desktop's URL handler once, through
    // linkClickedSlot; the browser neither opens it nor follows it.
    ui->view->setOpenExternalLinks(false);
    ui->view->setOpenLinks(false);
    connect(ui->view, &QTextBrowser::anchorClicked, this, &XAbout::linkClickedSlot);
    ui->view->setStyleSheet(QStringLiteral("background:transparent"));
    ui->view->setAttribute(Qt::WA_TranslucentBackground);

    // The fallback is the day this source file was compiled, which an incremental build can leave
    // older than the rest of the program.
    const QString version = QBuildVersion::fromBuildDate(
        buildDate.isEmpty() ? QStringLiteral(__DATE__) : buildDate, QStringLiteral("-linux"));
    // One pass: a placeholder inside a value is never filled again.
    ui->view->setHtml(QString::fromUtf8(aboutPage)
                          .arg(tr(logoAddress), version.toHtmlEscaped(), tr(makerSite).toHtmlEscaped(),
                               tr(makerSiteText).toHtmlEscaped()));
}

// Defaulted here and not in the header, because unique_ptr needs the complete Ui_XAbout to delete
// it.
XAbout::~XAbout() = default;

// done() does not pass through reject(), so the OK button still works with this body empty.
void XAbout::reject()
{
}

void XAbout::linkClickedSlot(QUrl url)
{
    QDesktopServices::openUrl(url);
}

void XAbout::on_buttonBox_clicked(QAbstractButton *)
{
    // done() hides the box without a close event; the box is then freed.
    done(Accepted);
}

void XAbout::closeEvent(QCloseEvent *event)
{
    // An ignored event makes close() return false and leaves the box open, so code cannot dismiss
    // it with close() either.
    event->ignore();
}
