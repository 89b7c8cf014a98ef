// The cashier window: what each action writes into the work folder.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "accesspassword.h"
#include "modalsteps.h"
#include "osettings.h"
#include "temproot.h"
#include "waituntil.h"
#include "xprintdialog.h"

#include "cashierfixture.h"

namespace {

// The file expected for the sale of bread and milk that several tests enter. Prices are in kopecks
// and quantities in thousandths: 4550 * 2000 / 1000 = 9100, plus 7990 * 1000 / 1000 = 7990, gives
// the 17090 of the payment line.
const char *const workedFile = "b;0;Кассир;1\n"
                               "smde;Хлеб;4550;2000;1;1;4;1\n"
                               "smde;Молоко;7990;1000;1;1;4;1\n"
                               "tmde;17090;0;0;0;0;1\n"
                               "get_fiscal_mark;0\n";

class CashierTest : public CashierFixture, public ::testing::Test
{
};

// The worked sale under a decimal-comma and a decimal-point locale.
class WorkedSale : public CashierFixture, public ::testing::TestWithParam<const char *>
{
protected:
    // The member is built before the test body runs, so the window is created and used under the
    // locale of the parameter.
    WorkedSale() : locale(GetParam()) {}
    ScopedLocale locale;
};

// Follows one sale from the table to the file. Price and quantity cells follow the locale, while
// tax, sum and total show a point under both, and the file must come out identical, so a decimal
// comma can never leak into it.
TEST_P(WorkedSale, TableTotalsAndTheFiscalFileByteForByte)
{
    XPrintDialog w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "Произвольный чек");
    EXPECT_EQ(label(w, "lblSummTotal"), "0.00");
    EXPECT_EQ(combo(w, "cbNalogID")->currentText(), "НДС 20%");
    fullPayment(w);
    addPosition(w, "Хлеб", "45.50", "2.000");
    addPosition(w, "Молоко", "79.90", "1.000");
    // Qt delivers a shortcut to the active window alone, so the key press further down would be
    // lost without this wait.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    auto *t = table(w);
    ASSERT_EQ(t->rowCount(), 2);
    // The tax is the share contained in the sum, with the fraction of a kopeck dropped: 91.00 * 20
    // / 120 = 15.166 gives 15.16, and 79.90 * 20 / 120 = 13.316 gives 13.31.
    EXPECT_EQ(rowTexts(w, 0), (QStringList{"Хлеб", local("45.50"), local("2.000"), "15.16", "91.00"}));
    EXPECT_EQ(rowTexts(w, 1), (QStringList{"Молоко", local("79.90"), local("1.000"), "13.31", "79.90"}));
    EXPECT_EQ(label(w, "lblSummTotal"), "170.90");
    // A new position becomes the current one, with the cursor on its quantity, so the quantity
    // buttons act on it at once.
    EXPECT_EQ(t->currentRow(), 1);
    EXPECT_EQ(t->currentColumn(), int(XPrintDialog::colQuantity));

    // Ticking and unticking the return box must leave no trace: the expected file still opens with
    // b;0.
    w.findChild<QCheckBox *>("cbReturnCheck")->setChecked(true);
    w.findChild<QCheckBox *>("cbReturnCheck")->setChecked(false);
    t->setFocus();
    QTest::keyClick(t, Qt::Key_R, Qt::ControlModifier); // the button's shortcut clicks it after a moment
    ASSERT_TRUE(QTest::qWaitFor([&] { return !taskFiles().isEmpty(); }, 10000));
    const QStringList files = taskFiles();
    ASSERT_EQ(files.size(), 1);
    // The name carries a timestamp that ends in a three-digit group. The anchors also rule out the
    // .example ending of a demonstration.
    EXPECT_TRUE(QRegularExpression("^checkmanual-\\d{4}-\\d\\d-\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d{3}\\.txt$")
                    .match(files[0]).hasMatch()) << files[0].toStdString();
    EXPECT_EQ(read(files[0]).toStdString(), std::string(workedFile));
    // Once the file is written the window is ready for the next sale: no rows, and a total back at
    // zero.
    EXPECT_EQ(t->rowCount(), 0);
    EXPECT_EQ(label(w, "lblSummTotal"), "0.00");
}

// One locale with a decimal comma and one with a decimal point.
INSTANTIATE_TEST_SUITE_P(Locales, WorkedSale, ::testing::Values("ru_RU", "C"));

// Walks through editing the table without ever printing: add by key, change the quantity by whole
// units, remove by key and by button. The total is checked after the additions and after each
// removal.
TEST_F(CashierTest, QuantityButtonsRemoveAndTheKeysOfTheWindow)
{
    XPrintDialog w;
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    {
        // The steps must exist before the key is pressed, since the key click returns only when
        // the picker has been closed.
        ModalSteps picker({ModalStep::press("btnAdd", {{"leTitle", "Сок"}, {"vPrice", "10.00"}, {"vCount", "1.500"}})});
        QTest::keyClick(table(w), Qt::Key_Insert); // the insert action opens the picker
        ASSERT_TRUE(picker.done()) << picker.error().toStdString();
    }
    auto *down = w.findChild<QPushButton *>("btnCountDown");
    auto *up = w.findChild<QPushButton *>("btnCountUp");
    QTest::mouseClick(down, Qt::LeftButton);
    // 1.500 less one is 0.500, so the sum is 5.00 and the tax 5.00 * 20 / 120 = 0.833, cut to
    // 0.83.
    EXPECT_EQ(rowTexts(w, 0).mid(2), (QStringList{"0.500", "0.83", "5.00"}));
    QTest::mouseClick(down, Qt::LeftButton); // 0,500 does not go down
    EXPECT_EQ(rowTexts(w, 0)[2], "0.500");
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::mouseClick(up, Qt::LeftButton);
    // Two steps up from 0.500: 2.500 * 10.00 = 25.00, and 25.00 / 6 = 4.166 is cut to 4.16.
    EXPECT_EQ(rowTexts(w, 0).mid(2), (QStringList{"2.500", "4.16", "25.00"}));

    addPosition(w, "Вода", "3.00", "1.000");
    // The button now acts on the row just added, because adding made it the current one. A step
    // down would leave a quantity of zero, so it is refused.
    QTest::mouseClick(down, Qt::LeftButton); // 1,000 does not go down
    EXPECT_EQ(rowTexts(w, 1)[2], "1.000");
    addPosition(w, "Хлеб", "2.00", "1.000");
    // 25.00 + 3.00 + 2.00.
    EXPECT_EQ(label(w, "lblSummTotal"), "30.00");
    auto *t = table(w);
    // Makes the water row current before everything is selected, so the deletion can be told apart
    // from one that follows the selection.
    t->setCurrentCell(1, 0);
    t->selectAll(); // several rows selected: only the current one goes
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    t->setFocus();
    QTest::keyClick(t, Qt::Key_Delete);
    ASSERT_EQ(t->rowCount(), 2);
    // The bread moved up from row 2 to row 1, and the total lost the 3.00 of the water.
    EXPECT_EQ(t->item(1, 0)->text(), "Хлеб");
    EXPECT_EQ(label(w, "lblSummTotal"), "27.00");
    // Removes the 25.00 row through the button, which leaves the 2.00 of the bread.
    t->setCurrentCell(0, 0);
    QTest::mouseClick(w.findChild<QPushButton *>("btnRemoveSalePosition"), Qt::LeftButton);
    EXPECT_EQ(label(w, "lblSummTotal"), "2.00");

    // Escape must not close the window, whether it arrives at the window itself or at the table.
    QTest::keyClick(&w, Qt::Key_Escape);
    QTest::keyClick(t, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(taskFiles().isEmpty());
}

// Fields are split by ';' and commands by line breaks, so either character inside a name would
// shift the fields or start a command of its own. Each one is replaced by a space.
TEST_F(CashierTest, NamesWithFieldAndLineBreaksBecomeOneLinePerPosition)
{
    XPrintDialog w;
    w.show();
    addPosition(w, "Хлеб;z;", "1.00", "1.000");
    w.findChild<QLineEdit *>("leKassirFIO")->setText("Иванов;\nz");
    w.findChild<QLineEdit *>("leSalersAdr")->setText(" +79001234567 ");
    fullPayment(w);
    QTest::mouseClick(w.findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    ASSERT_EQ(taskFiles().size(), 1);
    // Two separators in a row give two spaces in the cashier's name, and the final ';' of the
    // product leaves a trailing space. The buyer's address is trimmed instead, and gets a line of
    // its own that the worked sale, which sets no address, does not have.
    EXPECT_EQ(read(taskFiles()[0]).toStdString(), "b;0;Иванов  z;1\n"
                                    "set_tlv;1008;5;+79001234567\n"
                                    "smde;Хлеб z ;100;1000;1;1;4;1\n"
                                    "tmde;100;0;0;0;0;1\n"
                                    "get_fiscal_mark;0\n");
}

// Here the print button produces a text receipt: one pm command with the body, a bold total, the
// tax text and a cut, in place of the b, smde and tmde lines of a sale.
TEST_F(CashierTest, TheTextReceiptPrintsTheTableWithoutFiscalLines)
{
    XPrintDialog w;
    w.show();
    // With no cashier name the receipt must fall back to the fixed name expected in its heading
    // below.
    w.findChild<QLineEdit *>("leKassirFIO")->clear();
    combo(w, "cbNalogID")->setCurrentIndex(0);
    addPosition(w, "Хлеб", "45.50", "2.000");
    addPosition(w, "Молоко", "79.90", "1.000");
    QTest::mouseClick(w.findChild<QPushButton *>("btnAdr"), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    ASSERT_EQ(taskFiles().size(), 1);
    const QList<QByteArray> lines = read(taskFiles()[0]).split('\n');
    ASSERT_EQ(lines.size(), 5);
    // Line breaks inside the receipt travel as #kkm_br#, which keeps the whole text on one line of
    // the task file.
    EXPECT_TRUE(lines[0].startsWith("pm;ТОРГОВЫЙ ОБЪЕКТ 1#kkm_br#"));
    EXPECT_TRUE(lines[0].contains("ЧЕК ПРОДАЖИ#kkm_br#КАССИР: СИСТ.АДМИН#kkm_br#Хлеб#kkm_br#"));
    // The total is printed without its trailing zero, 170.9, unlike the 170.90 of the window's
    // label.
    EXPECT_EQ(lines[1], "print_bold;ИТОГ      170.9;");
    EXPECT_TRUE(lines[2].contains(" Без НДС#kkm_br#"));
    EXPECT_EQ(lines[3], "cut_check;");
    EXPECT_EQ(table(w)->rowCount(), 0);
}

// Presses each button with a position in the table and the return box ticked, to show both what
// the task file holds and what the button leaves untouched in the window.
TEST_F(CashierTest, ShiftReportAndCancelTasks)
{
    struct Case {
        int model;
        const char *button;
        const char *name;
        const char *content;
    };
    // Opening a shift depends on the register model: model 2 has its own file name and a longer
    // command list, while models 0 and 1 share theirs.
    const Case cases[] = {
        {2, "btnOpenSession", "autoSessionOpenOVRA", "open_session;\nb;0;;0;\ng;\n"},
        {0, "btnOpenSession", "autoSessionOpenVavizaM", "open_session;"},
        {1, "btnOpenSession", "autoSessionOpenVavizaM", "open_session;"},
        {0, "btnXReport", "checkmanual", "x;\nrep_sections"},
        {0, "btnAnnulate", "checkmanual", "continue_print;\ng;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        // Stored before the window is created, so the window starts with the model of this case.
        configure([&](OSettings &s) { s.kkmModelId = c.model; });
        XPrintDialog w;
        w.show();
        addPosition(w, "Хлеб", "1.00", "1.000");
        w.findChild<QCheckBox *>("cbReturnCheck")->setChecked(true);
        QTest::mouseClick(w.findChild<QPushButton *>(c.button), Qt::LeftButton);
        const QStringList files = taskFiles();
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(files[0].startsWith(QString(c.name) + "-")) << files[0].toStdString();
        EXPECT_EQ(read(files[0]).toStdString(), std::string(c.content));
        // Cancelling empties the table; opening a shift or printing a report must keep the sale
        // being entered.
        const bool cancels = QByteArray(c.button) == "btnAnnulate";
        EXPECT_EQ(table(w)->rowCount(), cancels ? 0 : 1);
        EXPECT_TRUE(w.findChild<QCheckBox *>("cbReturnCheck")->isChecked()); // a cancel keeps the kind
        // The next case expects to find exactly one file, so this one has to go.
        removeTaskFiles();
    }
}

// Without a stored password the window asks a question; with one, entering the password correctly
// is the confirmation and no question follows. A refused or abandoned dialog must write no task
// file.
TEST_F(CashierTest, ClosingTheShiftAsksOrTakesThePasswordAsConfirmation)
{
    // The same task is expected however the closing was confirmed.
    const QByteArray closing = "b;0;Кассир;1;\ng;\nz;";
    struct Case {
        const char *stored;                 // Connect/pswd, "protected:" + text for the protected form
        std::vector<ModalStep> answers;
        bool written;
        QStringList texts;                  // message box texts shown, in order
    };
    const QString question = "Вы действитель хотите закрыть кассовую смену и распечатать Отчес с гашением (Z-отчет)?";
    const QString wrong = "Неправильный пароль кассира-операциониста";
    // Cancel wins even when the right password has been typed, and "Plain" does not match a stored
    // "plain". A wrong password adds a message box, so those cases need a second step to dismiss
    // it.
    const Case cases[] = {
        {"", {ModalStep::press("Отмена")}, false, {question}},
        {"", {ModalStep::keyClick(Qt::Key_Escape)}, false, {question}},
        {"", {ModalStep::press("Да, закрыть смену")}, true, {question}},
        {"protected:4321", {ModalStep::press("OK", {{"", "4321"}})}, true, {""}},
        {"protected:4321", {ModalStep::press("OK", {{"", "1234"}}), ModalStep::press("OK")}, false, {"", wrong}},
        {"protected:4321", {ModalStep::press("Cancel", {{"", "4321"}})}, false, {""}},
        {"protected:4321", {ModalStep::press("OK", {{"", ""}})}, false, {""}},
        {"plain", {ModalStep::press("OK", {{"", "plain"}})}, true, {""}},
        {"plain", {ModalStep::press("OK", {{"", "Plain"}}), ModalStep::press("OK")}, false, {"", wrong}},
    };
    for (const Case &c : cases) {
        // Several cases share a stored value, so the number of answers is added to help tell them
        // apart in a failure message.
        SCOPED_TRACE(c.stored + std::string(" ") + std::to_string(c.answers.size()));
        QString stored = QString::fromUtf8(c.stored);
        // The prefix is ten characters long, so mid(10) leaves the password. It is protected at
        // run time because each protection draws its own salt and no fixed text could be listed.
        if (stored.startsWith("protected:"))
            stored = QPasswordDigestor::protect(stored.mid(10));
        configure([&](OSettings &s) { s.pswd = stored; });
        XPrintDialog w;
        w.show();
        ModalSteps answers(c.answers);
        QTest::mouseClick(w.findChild<QPushButton *>("btnCloseSession"), Qt::LeftButton);
        ASSERT_TRUE(answers.done()) << answers.error().toStdString();
        EXPECT_EQ(answers.texts(), c.texts);
        // The first dialog must be the password prompt, not the question.
        if (!stored.isEmpty()) {
            EXPECT_EQ(answers.titles().value(0), "Пароль на доступ к операции");
        }
        const QStringList files = taskFiles();
        ASSERT_EQ(files.size(), c.written ? 1 : 0);
        if (c.written) {
            EXPECT_EQ(read(files[0]).toStdString(), std::string(closing));
        }
        removeTaskFiles();
    }
}

// One dialog serves both directions: a positive amount is paid in, a negative one taken out, and
// the same command carries the signed number of kopecks.
TEST_F(CashierTest, CashInAndOutInKopecks)
{
    // The answers are typed with a decimal comma, so this locale has to be in force before the
    // dialog opens.
    const ScopedLocale comma("ru_RU");
    struct Case {
        ModalStep answer;
        const char *content; // nullptr: no file
    };
    // 0,29 is the rounding case: in binary floating point 0.29 * 100 falls just below 29, so
    // cutting it would write 28. An accepted amount of zero writes no file, just like Cancel.
    const Case cases[] = {
        {ModalStep::press("OK", {{"", "0,29"}}), "imde;29;"},
        {ModalStep::press("OK", {{"", "-1500,50"}}), "imde;-150050;"},
        {ModalStep::press("OK", {{"", "2000000,00"}}), "imde;200000000;"},
        {ModalStep::press("OK", {{"", "0,00"}}), nullptr},
        {ModalStep::press("Cancel", {{"", "12,00"}}), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content ? c.content : "nothing");
        XPrintDialog w;
        w.show();
        ModalSteps answers({c.answer});
        QTest::mouseClick(w.findChild<QPushButton *>("btnInkas"), Qt::LeftButton);
        ASSERT_TRUE(answers.done()) << answers.error().toStdString();
        EXPECT_EQ(answers.titles(), QStringList{"Внос денег в кассу или инкассация"});
        const QStringList files = taskFiles();
        ASSERT_EQ(files.size(), c.content ? 1 : 0);
        if (c.content) {
            EXPECT_EQ(read(files[0]).toStdString(), std::string(c.content));
        }
        removeTaskFiles();
    }
}

// Holding Control marks the next task as a demonstration: same content, but with an ending that
// keeps the engine from running it. The test then checks how long that mark lasts.
TEST_F(CashierTest, ControlHeldWritesADemonstrationAndOffersTheEditor)
{
    StubEditor editor;
    XPrintDialog w;
    w.show();
    fullPayment(w);
    addPosition(w, "Хлеб", "45.50", "2.000");
    addPosition(w, "Молоко", "79.90", "1.000");
    // Pressed without a release, so Control counts as held during the click.
    QTest::keyPress(&w, Qt::Key_Control);
    ModalSteps yes({ModalStep::press("Yes")});
    QTest::mouseClick(w.findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    ASSERT_TRUE(yes.done()) << yes.error().toStdString();
    EXPECT_EQ(yes.titles(), QStringList{"Демо-чек"});
    QStringList files = taskFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(".txt.example")) << files[0].toStdString();
    EXPECT_EQ(read(files[0]).toStdString(), std::string(workedFile));
    // The same full path must appear in the message and reach the editor; the check waits because
    // the editor may report it later than the click returns.
    const QString path = work + "/" + files[0];
    EXPECT_TRUE(yes.texts()[0].contains("<br />" + path + "<br />"));
    EXPECT_TRUE(waitUntil([&] { return editor.opened() == path; }, 20000)) << editor.opened().toStdString();

    // The flag is used up: the next task is an ordinary one.
    QTest::mouseClick(w.findChild<QPushButton *>("btnXReport"), Qt::LeftButton);
    files = taskFiles();
    ASSERT_EQ(files.size(), 2);
    // Control has not been released since the demonstration, so this file is ordinary only because
    // the mark was used up. The anchored pattern leaves out the .txt.example file.
    EXPECT_TRUE(files.filter(QRegularExpression("\\.txt$")).size() == 1);

    // Released before the task: no demonstration.
    QTest::keyPress(&w, Qt::Key_Control);
    QTest::keyRelease(&w, Qt::Key_Control);
    QTest::mouseClick(w.findChild<QPushButton *>("btnXReport"), Qt::LeftButton);
    // Both reports are ordinary files now; the press and release between them left no mark behind.
    EXPECT_EQ(taskFiles().filter(QRegularExpression("\\.txt$")).size(), 2);
}

// A failed write must not cost the cashier the sale: the positions stay in the table until a file
// has really been written, and can be printed once the folder works again.
TEST_F(CashierTest, AFileThatCannotBeWrittenIsShownAndTheSaleKept)
{
    // An ordinary file takes the place of the work folder. Nothing can be created beneath a file,
    // whatever rights the test process has.
    const QString blocked = work + "/not-a-folder";
    QFile(blocked).open(QIODevice::WriteOnly);
    configure([&](OSettings &s) { s.path = blocked; });
    XPrintDialog w;
    w.show();
    fullPayment(w);
    addPosition(w, "Хлеб", "45.50", "2.000");
    addPosition(w, "Молоко", "79.90", "1.000");
    ModalSteps warning({ModalStep::press("OK")});
    QTest::mouseClick(w.findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    ASSERT_TRUE(warning.done()) << warning.error().toStdString();
    EXPECT_TRUE(warning.texts().value(0).contains(blocked)) << warning.texts().value(0).toStdString();
    EXPECT_EQ(table(w)->rowCount(), 2);

    // Cancelling empties the table only after its own task has been written, so here it must warn
    // and keep the rows as well.
    ModalSteps again({ModalStep::press("OK")});
    QTest::mouseClick(w.findChild<QPushButton *>("btnAnnulate"), Qt::LeftButton);
    ASSERT_TRUE(again.done());
    EXPECT_EQ(table(w)->rowCount(), 2);

    // Changed while the window is open: the next click has to use the new folder without the
    // window being reopened.
    configure([&](OSettings &s) { s.path = work; });
    QTest::mouseClick(w.findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    ASSERT_EQ(taskFiles().size(), 2); // the blocking file and the sale
    // The filter skips the blocking file, which lies in the same folder. The content shows that
    // the two failed attempts altered nothing in the sale.
    EXPECT_EQ(read(taskFiles().filter("checkmanual").value(0)).toStdString(), std::string(workedFile));
}

// Choices are stored as they are made, without a sale being printed. The first window is gone
// before the settings are read, and a second one must start from them.
TEST_F(CashierTest, ChoicesAreStoredAndPrefillTheNextWindow)
{
    {
        XPrintDialog w;
        w.show();
        auto *cashier = w.findChild<QLineEdit *>("leKassirFIO");
        cashier->setFocus();
        cashier->setText("Петров");
        // Return ends the editing of the field; setText() alone does not emit editingFinished.
        QTest::keyClick(cashier, Qt::Key_Return); // editing finished
        combo(w, "cbNalogID")->setCurrentIndex(3);
        // click() behaves like the user and emits clicked, which setChecked() does not. The box
        // starts ticked, so one click stores false.
        w.findChild<QCheckBox *>("cbPrintCheck")->click();
    }
    const OSettings s;
    EXPECT_EQ(s.kassirFIO, "Петров");
    EXPECT_EQ(s.saleLastNalogId, 3);
    EXPECT_FALSE(s.isPrintCheck);
    XPrintDialog w;
    EXPECT_EQ(w.findChild<QLineEdit *>("leKassirFIO")->text(), "Петров");
    EXPECT_EQ(combo(w, "cbNalogID")->currentText(), "НДС 0%");
    EXPECT_FALSE(w.findChild<QCheckBox *>("cbPrintCheck")->isChecked());

    // A stored index beyond the list must select nothing, not some neighbouring tax. Opening the
    // window also replaces the stored 7 by -1.
    configure([](OSettings &o) { o.saleLastNalogId = 7; }); // no such item
    XPrintDialog outOfRange;
    EXPECT_EQ(combo(outOfRange, "cbNalogID")->currentIndex(), -1);
    EXPECT_EQ(OSettings().saleLastNalogId, -1);
}

// The register families number their taxes differently: the index written
// is the register's tax number, the rate only shows the tax.
TEST_F(CashierTest, DriverLibraryRegistersGetTheirOwnTaxNumbers)
{
    configure([](OSettings &s) {
        s.kkmModelId = 2;
        s.saleLastNalogId = 3;
    });
    XPrintDialog w;
    w.show();
    EXPECT_EQ(combo(w, "cbNalogID")->itemText(0), "Из настроек ККМ Овра");
    // The stored index 3 means 20% for this model, while in the test above the same index showed
    // 0%.
    EXPECT_EQ(combo(w, "cbNalogID")->currentText(), "НДС 20%");
    fullPayment(w);
    addPosition(w, "Хлеб", "45.50", "2.000");
    // The contained tax comes from the rate shown, so it equals that of the worked sale although
    // the index differs.
    EXPECT_EQ(rowTexts(w, 0)[3], "15.16");
    // These choices are made after the position was added and still reach its line, so they are
    // read when the file is written.
    w.findChild<QRadioButton *>("rbBuy")->setChecked(true);
    combo(w, "cbSaleFormID")->setCurrentIndex(1);
    combo(w, "cbSections")->setCurrentIndex(2);
    combo(w, "cbPayTypeID")->setCurrentIndex(0);
    combo(w, "cbPayItemID")->setCurrentIndex(3);
    combo(w, "cbSnoID")->setCurrentIndex(5);
    QTest::mouseClick(w.findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    ASSERT_EQ(taskFiles().size(), 1);
    // Section index 2 is written as 3, while tax index 3 stays 3. Payment type 0 and item type 3
    // are written one higher, as 1 and 4. The second sale form moves 9100 to the second payment
    // field, and tax system index 5 becomes the bit 1 << 5 = 32.
    EXPECT_EQ(read(taskFiles()[0]).toStdString(),
              "b;2;Кассир;1\nsmde;Хлеб;4550;2000;3;3;1;4\ntmde;0;9100;0;0;0;32\nget_fiscal_mark;0\n");
}

// Sums beyond 32 bits stay whole from the table to the payment line.
TEST_F(CashierTest, LargePositionsKeepTheirTotal)
{
    XPrintDialog w;
    w.show();
    fullPayment(w);
    addPosition(w, "Станок", "2000000.00", "2000.000");
    addPosition(w, "Станок", "2000000.00", "100000.000");
    // 2000000.00 * 2000 = 4000000000.00, whose sixth part, 666666666.666, is again cut to whole
    // kopecks.
    EXPECT_EQ(rowTexts(w, 0).mid(3), (QStringList{"666666666.66", "4000000000.00"}));
    EXPECT_EQ(label(w, "lblSummTotal"), "204000000000.00");
    QTest::mouseClick(w.findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    ASSERT_EQ(taskFiles().size(), 1);
    // The second position is the hard one: 200000000 kopecks times 100000000 thousandths is 2 *
    // 10^16 before the division by 1000, far beyond 32 bits but within 64. Its 20000000000000 plus
    // the first position's 400000000000 makes the payment.
    EXPECT_EQ(read(taskFiles()[0]).toStdString(), "b;0;Кассир;1\n"
                                                  "smde;Станок;200000000;2000000;1;1;4;1\n"
                                                  "smde;Станок;200000000;100000000;1;1;4;1\n"
                                                  "tmde;20400000000000;0;0;0;0;1\n"
                                                  "get_fiscal_mark;0\n");
}

} // namespace
