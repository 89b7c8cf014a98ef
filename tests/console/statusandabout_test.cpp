/*
 * Feeds prepared device answers to the status window and build dates to the about box, then clicks
 * and types to see what is shown and when a window goes away. statusAnswer() builds XML that is
 * either decoded directly by statusText() or parsed by QKkmValues into `kkmStatus`, on which a
 * window is opened. Where freeing is tested, a QPointer holds the window and turns null once it is
 * deleted; deferred deletes are run before that check.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include <functional>

#include "consoleresources.h"
#include "consolewindow.h"
#include "qkkmvalues.h"
#include "temproot.h"
#include "xabout.h"
#include "xkkmstatuswindow.h"

namespace {

// A status answer as the device plug-in sends it, its text in Base64.
QByteArray statusAnswer(const QByteArray &encodedText)
{
    return "<ControlProtocol messageType=\"answer\"><error id=\"0\" text=\"Ошибок нет\"/>"
           "<getDeviceStatus isOnline=\"1\" statusMessageHTML=\""
           + encodedText + "\"/></ControlProtocol>";
}

// Records the links the desktop would open.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    // The handler is registered for the whole process and calls its slot by name, so renaming
    // record() would break it without a compile error. It has to be unregistered before this
    // object is gone.
    LinkRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "record"); }
    ~LinkRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> links;

public slots:
    void record(const QUrl &url) { links << url; }
};

// The centre of the first link on the page, in the browser's viewport.
QPoint linkPoint(QTextBrowser *view)
{
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isAnchor()) {
                QTextCursor cursor(view->document());
                // Aims at the middle of the link text: position 40 and length 10 give 45.
                // cursorRect() answers in viewport coordinates, so the click must go to the
                // viewport too.
                cursor.setPosition(it.fragment().position() + it.fragment().length() / 2);
                return view->cursorRect(cursor).center();
            }
        }
    }
    // No link was found; the caller checks for this point before it clicks.
    return QPoint(-1, -1);
}

void pressOk(QDialog *dialog)
{
    QTest::mouseClick(dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

} // namespace

TEST(DeviceStatusWindow, ShowsTheDecodedStatusTextOrNothing)
{
    const QString html = QStringLiteral("<b>Смена открыта</b><br/>Бумага есть");
    const QByteArray encoded = html.toUtf8().toBase64();
    QByteArray withJunk = encoded;
    // Puts four characters from outside the Base64 alphabet into the middle of the data. The
    // decoder has to skip them and still yield the same text.
    withJunk.insert(4, "!*\n ");
    // The explicit length 16 carries data past the NUL: ten bytes for Готов, the NUL itself and
    // five more. Answers that are broken or lack the attribute must give an empty text, not an
    // error.
    const struct {
        const char *name;
        QString answer;
        QString shown;
    } table[] = {
        {"plug-in's rich text", statusAnswer(encoded), html},
        {"cut at a zero byte", statusAnswer(QByteArray("Готов\0хвост", 16).toBase64()), "Готов"},
        {"invalid Base64 decoded leniently", statusAnswer(withJunk), html},
        {"no status answer yet", "", ""},
        {"not XML", "<ControlProtocol><getDeviceStatus", ""},
        {"no attribute", "<ControlProtocol><error id=\"0\"/><getDeviceStatus isOnline=\"1\"/></ControlProtocol>", ""},
        {"no status element", "<ControlProtocol><error id=\"0\"/><XReport/></ControlProtocol>", ""},
    };
    for (const auto &row : table)
        EXPECT_EQ(row.shown, XKkmStatusWindow::statusText(row.answer)) << row.name;
}

TEST(DeviceStatusWindow, OpensWithTheStatusOfThatMomentAndIsFreedWhenClosed)
{
    TempRoot root;
    QKkmValues values(root.path() + "/work");
    QDomDocument first;
    first.setContent(statusAnswer(QByteArray("<p>Первое состояние</p>").toBase64()));
    values.slotParseAnswer(first);

    QPointer<XKkmStatusWindow> window = XKkmStatusWindow::showStatus(nullptr, values.kkmStatus);
    EXPECT_EQ("Состояние ФР", window->windowTitle());
    EXPECT_EQ(QSize(400, 300), window->size());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    auto *label = window->findChild<QLabel *>("leStatus");
    EXPECT_EQ("<p>Первое состояние</p>", label->text());

    QDomDocument second;
    second.setContent(statusAnswer(QByteArray("<p>Второе</p>").toBase64()));
    values.slotParseAnswer(second);
    // Gives a queued refresh the chance to run, so that the unchanged label means something.
    QCoreApplication::processEvents();
    EXPECT_EQ("<p>Первое состояние</p>", label->text()) << "not refreshed while open";

    const std::function<void(XKkmStatusWindow *)> ways[] = {
        [](XKkmStatusWindow *w) { pressOk(w); },
        [](XKkmStatusWindow *w) { QTest::keyClick(w, Qt::Key_Escape); },
        [](XKkmStatusWindow *w) { w->close(); },
    };
    delete window;
    // Closing may free the window through a deferred delete, so those are run before the check.
    // Once it is freed, `w` is null and the last delete does nothing; otherwise that delete tidies
    // up.
    for (const auto &close : ways) {
        QPointer<XKkmStatusWindow> w = XKkmStatusWindow::showStatus(nullptr, QString());
        close(w);
        runDeferredDeletes();
        EXPECT_TRUE(w.isNull());
        delete w;
    }
}

TEST(AboutBox, IsCentredAndShowsTheVersionOfTheBuildDate)
{
    // The version is 5, the last two digits of the year, the month number and the day without
    // padding. The second row has two spaces because __DATE__ pads a one-digit day with a space.
    const struct {
        const char *buildDate;
        const char *version;
    } table[] = {
        {"May 30 2019", "5.19.5.30-linux"},
        {"May  3 2019", "5.19.5.3-linux"},
        {"Dec 19 2026", "5.26.12.19-linux"},
    };
    for (const auto &row : table) {
        XAbout about(nullptr, QString::fromLatin1(row.buildDate));
        const QString page = about.findChild<QTextBrowser *>("view")->toPlainText();
        EXPECT_TRUE(page.contains(QLatin1String(row.version))) << page.toStdString();
    }

    XAbout about;
    EXPECT_EQ("О программе", about.windowTitle());
    EXPECT_EQ(QSize(753, 515), about.size());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The halves are whole numbers, 376 and 257, so the expected corner is exact to the pixel.
    EXPECT_EQ(screen.center() - QPoint(753 / 2, 515 / 2), about.pos());
    const QString page = about.findChild<QTextBrowser *>("view")->toPlainText();
    EXPECT_TRUE(page.contains("Данная программа предназначена для осуществления печати кассовых чеков")) << page.toStdString();
    EXPECT_TRUE(page.contains(XAbout::makerSiteText)) << page.toStdString();
    const QVariant logo = about.findChild<QTextBrowser *>("view")->document()->resource(
        QTextDocument::ImageResource, QUrl("qrc:/zelmar_logo"));
    EXPECT_FALSE(logo.value<QImage>().isNull()) << "the logo is compiled in";
}

TEST(AboutBox, OnlyOkHidesAndFreesIt)
{
    QPointer<XAbout> about = new XAbout;
    about->show();
    QTest::keyClick(about, Qt::Key_Escape);
    about->close();
    runDeferredDeletes();
    // Stops the test here if the box is gone, because the next lines use the pointer.
    ASSERT_FALSE(about.isNull());
    EXPECT_TRUE(about->isVisible()) << "Escape and the frame's close leave it open";

    pressOk(about);
    EXPECT_FALSE(about->isVisible());
    runDeferredDeletes();
    EXPECT_TRUE(about.isNull());
    delete about;
}

TEST(AboutBox, AClickOnTheLinkReachesTheUrlHandlerOnce)
{
    LinkRecorder recorder;
    XAbout about;
    about.show();
    // Lets the page be laid out before the position of the link is measured.
    QCoreApplication::processEvents();
    auto *view = about.findChild<QTextBrowser *>("view");
    const QString before = view->toPlainText();
    const QPoint at = linkPoint(view);
    ASSERT_NE(QPoint(-1, -1), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    // Comparing the whole list proves both the address and that the handler was called a single
    // time.
    EXPECT_EQ(QList<QUrl>{QUrl(XAbout::makerSite)}, recorder.links);
    EXPECT_EQ(before, view->toPlainText()) << "the page stays";
    EXPECT_TRUE(about.isVisible());
}

TEST(ConsolePictures, TheMainWindowsPicturesAreCompiledIn)
{
    // The pictures are looked up by resource path; a QImage stays null when its path leads to
    // nothing.
    ConsoleResources::load();
    for (const char *name : {":/kkm", ":/logo_cash", ":/zelmar_logo"})
        EXPECT_FALSE(QImage(QString::fromLatin1(name)).isNull()) << name;
}

#include "statusandabout_test.moc"
