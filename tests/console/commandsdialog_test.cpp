/*
 * Drives the manual command window through its real buttons and fields and compares the task files
 * it leaves in the work folder with the expected text. Each test gets a fresh relocated root and
 * window from the fixture. A press writes a file and shows the same text in the example box, so
 * the tests can check one against the other. Further tests cover the choice of folder, the order
 * of file names, a failed write, the bitmap dialog and the release of the window on closing.
 */
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>

#include <functional>

#include "consolewindow.h"
#include "modalanswer.h"
#include "osettings.h"
#include "temproot.h"
#include "xcommandsdialog.h"

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// Stores the folder in the settings file only and does not touch the window. Tests also call it
// while the window is open, relying on the folder being looked up at the press.
void setWorkFolder(const QString &path)
{
    OSettings settings;
    settings.path = path;
    settings.writeSettings();
}

// Member order matters: root is declared before window, so the relocated root is in place when the
// window is built, and it is removed only after the destructor has deleted the window. The
// QPointer turns null when the window goes away by itself, which makes that delete harmless in a
// test that has already destroyed it.
class CommandWindow : public ::testing::Test
{
protected:
    CommandWindow()
    {
        setWorkFolder(root.path() + "/work");
        window->show();
    }
    ~CommandWindow() override { delete window; }

    QStringList taskFiles(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

    // The one file a press wrote, read and removed.
    QByteArray takeOnlyFile()
    {
        const QStringList files = taskFiles(work());
        EXPECT_EQ(1, files.size()) << files.join(", ").toStdString();
        // The expectation above does not stop the test, so this return keeps first() from being
        // called on an empty list.
        if (files.size() != 1)
            return QByteArray();
        EXPECT_TRUE(nameForm.match(files.first()).hasMatch()) << files.first().toStdString();
        const QByteArray bytes = contents(QDir(work()).filePath(files.first()));
        // Removing the file lets the next press start from an empty folder, which the check for
        // exactly one file needs.
        QFile::remove(QDir(work()).filePath(files.first()));
        return bytes;
    }

    QString work() const { return root.path() + "/work"; }
    QString example() const { return window->findChild<QTextBrowser *>("tbCode")->toPlainText(); }

    // Every number in the name has a fixed width, so sorting by name also sorts by the numbers
    // from left to right. The press order test builds on this.
    const QRegularExpression nameForm{"^manualCommand-\\d{4}-\\d\\d-\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d{3}\\.txt$"};
    TempRoot root;
    QPointer<XCommandsDialog> window = new XCommandsDialog;
};

// One row of the table: the fields are filled in the listed order, the button is pressed, and task
// is the exact UTF-8 content expected in the file.
struct Press {
    const char *button;
    QList<QPair<QString, QString>> fields; // set before the press
    QByteArray task;
};

} // namespace

TEST_F(CommandWindow, EachButtonWritesItsTaskText)
{
    // All rows run in one window, so a field that a row does not set keeps its earlier value; the
    // first pushButton row relies on the tag still being 1008. A semicolon separates the parts of
    // a task, so one typed by the user becomes a space: "Кассир;z" gives "Кассир z". Empty number
    // fields are written as 0, and line breaks in the multi-line text become #kkm_br#.
    const Press table[] = {
        {"btnOpenSaleCheck", {{"leKassirName", ""}}, "b;0;;1;"},
        {"btnOpenSaleCheck", {{"leKassirName", "Иванов И.И."}}, "b;0;Иванов И.И.;1;"},
        {"btnOpenReturnSaleCheck", {{"leKassirName", "Кассир;z"}}, "b;1;Кассир z;1;"},
        {"btnSale", {{"leSaleTitle", "Хлеб"}, {"leSalePrice", "12345"}, {"leSaleAmount", "1500"},
                     {"sbSectionNumber", "3"}}, "salemde;Хлеб;12345;1500;0;3;"},
        {"btnSale", {{"leSaleTitle", "Молоко;1;1"}, {"leSalePrice", ""}, {"leSaleAmount", ""},
                     {"sbSectionNumber", "0"}}, "salemde;Молоко 1 1;0;0;0;0;"},
        {"btnPayCheck", {{"leSaleSumma", "50000"}, {"sbSalePayType", "3"}}, "tmde;50000;3;"},
        {"btnPayCheck", {{"leSaleSumma", ""}, {"sbSalePayType", "0"}}, "tmde;0;0;"},
        {"btnBreakCheck", {}, "g;"},
        {"pushButton", {{"cbType", "Строка"}, {"leData", "buyer@example.ru"}}, "set_tlv;1008;5;buyer@example.ru;"},
        {"pushButton", {{"sbTag", "1057"}, {"cbType", "2 байтa"}, {"leData", "f003;z"}}, "set_tlv;1057;2;f003 z;"},
        {"btnOpenSession", {}, "open_session;"},
        {"btnXReport", {}, "x;"},
        {"btnZReport", {}, "z;"},
        {"btnSectionReport", {}, "rep_sections;"},
        {"btnOpenSessionFN", {}, "open_session_fn;"},
        {"btnGetNumDocs", {},
         "get_num_sale_check;\nget_num_returnsale_check;\nget_num_buy_check;\nget_num_returnbuy_check;\n"},
        {"btnPrintTextNormal", {{"leText", "Спасибо; z"}}, "p;Спасибо  z;"},
        {"btnPrintTextBold", {{"leText", "ИТОГ"}}, "print_bold;ИТОГ;"},
        {"btnPrintTextFont", {{"leText", "мелко"}, {"sbFontId", "2"}}, "print_font;2;мелко;"},
        {"btnPrintTexMulti", {{"txtMEdit", "один\nдва;\nтри"}}, "pm;один#kkm_br#два #kkm_br#три;docCheck;"},
        {"btnPrintTexMulti_ControlList", {{"txtMEdit", "одна строка"}}, "pm;одна строка;docControl;"},
        {"btnLoadImageToFR", {}, "load_image;;"},
        {"btnPrintImage", {{"sbLineCount", "120"}}, "print_image;120;"},
        {"btnCutCheck", {}, "cut_check;"},
        {"btnFeedDocument", {{"sbFeedCount", "5"}}, "feed;5;"},
        {"btnOpenCashBox", {{"sbCashBoxId", "1"}}, "open_cash_box;1;"},
        {"btnPrintCheckCopy", {}, "c;"},
        {"btnContinuePrint", {}, "continue_print;"},
        {"btnCorCheck", {{"leCorrectionSumma", "100.50"}, {"cbCorCheckType", "Возврат прихода (2)"}},
         "correction;100.50;docRetIn;"},
        {"btnCorCheck", {{"leCorrectionSumma", "1;z"}, {"cbCorCheckType", "Возврат расхода (4)"}},
         "correction;1 z;docRetOut;"},
        {"btnGetFM", {{"sbFDNumber", "0"}}, "get_fiscal_mark;0;"},
        {"btnGetFM", {{"sbFDNumber", "999999"}}, "get_fiscal_mark;999999;"},
        {"btnPrintClishe", {}, "print_clishe;"},
        {"btnPrintReklama", {}, "print_reklama;"},
    };
    for (const Press &row : table) {
        SCOPED_TRACE(row.button);
        for (const auto &field : row.fields)
            setField(window, field.first, field.second);
        press(window, row.button);
        EXPECT_EQ(row.task, takeOnlyFile());
        EXPECT_EQ(QString::fromUtf8(row.task), example());
    }
}

TEST_F(CommandWindow, NumberFieldsTakeDigitsOnlyAndTheTagStartsAt1008)
{
    EXPECT_EQ(1008, window->findChild<QSpinBox *>("sbTag")->value());
    // Key events pass through the field's input check one character at a time, which a plain
    // setText() would skip. "12a3-45" leaves 12345, and of the nine digits typed into the amount
    // only the first eight stay, giving 12345678.
    QTest::keyClicks(window->findChild<QWidget *>("leSalePrice"), "12a3-45");
    QTest::keyClicks(window->findChild<QWidget *>("leSaleAmount"), "123456789");
    setField(window, "leSaleTitle", "Сыр");
    press(window, "btnSale");
    EXPECT_EQ("salemde;Сыр;12345;12345678;0;0;", takeOnlyFile());
}

TEST_F(CommandWindow, TheWorkFolderIsTheSettingsFilesOfTheMoment)
{
    // This object holds a different path in memory and is never written, so neither a file nor the
    // folder itself may appear under that path.
    OSettings openSettingsWindow; // an unsaved edit elsewhere does not count
    openSettingsWindow.path = root.path() + "/unsaved";
    const QString moved = root.path() + "/moved";
    setWorkFolder(moved);
    press(window, "btnXReport");
    const QStringList files = taskFiles(moved);
    ASSERT_EQ(1, files.size());
    EXPECT_EQ("x;", contents(QDir(moved).filePath(files.first())));
    EXPECT_TRUE(taskFiles(work()).isEmpty());
    EXPECT_FALSE(QDir(root.path() + "/unsaved").exists());
}

TEST_F(CommandWindow, QuickPressesKeepEveryCommandInPressOrder)
{
    // The presses follow each other without a pause, so several may fall within the same clock
    // tick. Names must still be distinct and ascending: a reused name would overwrite a file and
    // shorten the list, and a wrong order would change the sequence.
    const char *const buttons[] = {"btnOpenSaleCheck", "btnSale", "btnPayCheck", "btnXReport", "btnZReport",
                                   "btnCutCheck", "btnBreakCheck", "btnPrintCheckCopy"};
    QList<QByteArray> pressed;
    for (int round = 0; round < 3; ++round) {
        for (const char *button : buttons) {
            press(window, button);
            // The example box shows the text of the latest press, so it is recorded at once as the
            // expected content of that press's file.
            pressed << example().toUtf8();
        }
    }
    QList<QByteArray> inNameOrder;
    for (const QString &name : taskFiles(work())) {
        EXPECT_TRUE(nameForm.match(name).hasMatch()) << name.toStdString();
        inNameOrder << contents(QDir(work()).filePath(name));
    }
    EXPECT_EQ(pressed, inNameOrder);
}

TEST_F(CommandWindow, AFileThatCannotBeWrittenIsReportedWithItsPath)
{
    QFile blocker(root.path() + "/blocker");
    // With a regular file in the place of the parent folder, the work folder cannot be created
    // whatever rights the user running the test has.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    setWorkFolder(root.path() + "/blocker/work");

    // The answer is set up before the press, because the press does not return until the modal
    // message has been closed.
    ModalAnswer answer("OK");
    press(window, "btnZReport");
    EXPECT_TRUE(answer.answered()) << answer.error().toStdString();
    EXPECT_TRUE(answer.text().contains(QRegularExpression(
        QRegularExpression::escape(root.path() + "/blocker/work/") + "manualCommand-[0-9_-]+\\.txt")))
        << answer.text().toStdString();
    EXPECT_EQ("z;", example()) << "the example box still shows the text";
}

TEST_F(CommandWindow, TheChosenBitmapIsSentInBase64)
{
    const QString bmp = root.path() + "/logo.bmp";
    QImage picture(16, 8, QImage::Format_Mono);
    // A new QImage has undefined pixels, so it is filled before drawing. In the loop x runs from 0
    // to 15 in steps of 3, and x / 2 from 0 to 7, which stays within the height of 8.
    picture.fill(0);
    for (int x = 0; x < 16; x += 3)
        picture.setPixel(x, x / 2, 1);
    ASSERT_TRUE(picture.save(bmp, "BMP"));
    // The expected base64 is made from the bytes on disk, so the test demands the file itself and
    // not a re-encoded picture.
    const QByteArray bytes = contents(bmp);

    {
        // The inner block ends this answer's lifetime before the next one is set up for the
        // cancelled dialog.
        ModalAnswer answer("Open");
        answer.fill("fileNameEdit", bmp);
        press(window, "btnSelectImage");
        EXPECT_TRUE(answer.answered()) << answer.error().toStdString();
        EXPECT_EQ("Open Image", answer.title());
    }
    EXPECT_EQ(QSize(16, 8), window->findChild<QLabel *>("lblImage")->pixmap(Qt::ReturnByValue).size());
    press(window, "btnLoadImageToFR");
    EXPECT_EQ("load_image;" + bytes.toBase64() + ";", takeOnlyFile());

    {
        ModalAnswer answer("Cancel");
        press(window, "btnSelectImage");
        EXPECT_TRUE(answer.answered()) << answer.error().toStdString();
    }
    EXPECT_TRUE(window->findChild<QLabel *>("lblImage")->pixmap(Qt::ReturnByValue).isNull())
        << "a cancelled choice shows no picture";
    // Cancelling drops the earlier choice as well as its preview, so the task is written with an
    // empty data part.
    press(window, "btnLoadImageToFR");
    EXPECT_EQ("load_image;;", takeOnlyFile());
}

TEST_F(CommandWindow, CancelEscapeAndTheFrameCloseFreeTheWindow)
{
    const std::function<void(XCommandsDialog *)> ways[] = {
        [](XCommandsDialog *w) {
            QTest::mouseClick(w->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        },
        [](XCommandsDialog *w) { QTest::keyClick(w, Qt::Key_Escape); },
        [](XCommandsDialog *w) { w->close(); },
    };
    // Drops the fixture's window, so that each way of closing is tried on a window of its own.
    delete window;
    for (const auto &close : ways) {
        QPointer<XCommandsDialog> w = new XCommandsDialog;
        w->show();
        close(w);
        // A widget that deletes itself on close only posts the deletion to the event loop, so the
        // pending deletions must run before the pointer is checked.
        runDeferredDeletes();
        EXPECT_TRUE(w.isNull());
        // Frees the window if the expectation failed; after a success the pointer is null and this
        // does nothing.
        delete w;
    }
}
