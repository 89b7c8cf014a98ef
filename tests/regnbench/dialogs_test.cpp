// The text editor, the marker entries and the two memory dialogs.
#include "barcodeinmemorydialog.h"
#include "extendedlineedit.h"
#include "modalanswer.h"
#include "pictureinmemorydialog.h"
#include "regnvocabulary.h"
#include "texteditdialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QTextEdit>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The order follows the flag bits: 1 asks for the first entry, 2 for the second, 4 for the third.
// So 3 gives the first two and 7 gives all.
const QStringList MarkerEntries{"Символ двойной ширины", "Изображение из памяти", "ШК из памяти"};

// Separators are actions too and appear here as empty texts, so positions agree with the counts
// taken from actions().size().
QStringList entryTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text();
    return texts;
}

// The marker entries at the end of a context menu, given how many standard
// entries come before them.
QStringList markerTexts(const QMenu *menu, int standardCount)
{
    // When the menu has no more than the standard entries, mid() gives an empty list, which
    // compares equal to "no markers".
    return entryTexts(menu).mid(standardCount);
}

// Returns the first action with this text, or null when the menu has none.
QAction *entry(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Runs `act` on the modal dialog that the caller opens next, inside that
// dialog's own event loop; `act` must close it.
void onNextModal(const std::function<void(QDialog *)> &act)
{
    // A timer of 0 ms fires in the next event loop that runs, which is the one of the dialog about
    // to open; it must therefore be armed before the call that opens the dialog. The callback is
    // copied because this function returns before the timer fires.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            // Reported and left, so a dialog that never opened fails the test without a null being
            // passed on.
            ADD_FAILURE() << "no modal dialog";
            return;
        }
        act(dialog);
    });
}

// Counts the entries of an editor without flags instead of assuming a number, since the standard
// menu belongs to Qt.
int standardEntries()
{
    TextEditDialog plain(0);
    return plain.contextMenu()->actions().size();
}

TEST(TextEditDialog, OffersTheMarkersItsFlagsAskFor)
{
    const int standard = standardEntries();
    EXPECT_GT(standard, 0);
    struct Row
    {
        int flags;
        QStringList markers;
    };
    const Row rows[] = {
        {0, {}},
        {7, MarkerEntries},
        {4, {"ШК из памяти"}},
        {3, MarkerEntries.mid(0, 2)},
    };
    for (const Row &row : rows) {
        TextEditDialog dialog(row.flags);
        // The markers must stand after the standard entries; an entry placed before them would
        // shift the list and fail the comparison.
        EXPECT_EQ(markerTexts(dialog.contextMenu(), standard), row.markers) << row.flags;
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    }
}

TEST(TextEditDialog, CancelGivesBackTheTextAndOkThePlainText)
{
    // A line break with a carriage return and trailing spaces would not survive a trip through the
    // editor's text, so an equal result shows that cancelling returns the given string itself.
    const QString given("строка 1\r\nстрока 2  ");
    // Set up before show(), because show() does not return until the dialog is closed.
    ModalAnswer cancel("Cancel");
    EXPECT_EQ(TextEditDialog::show(nullptr, "Текст", given, 7), given);
    EXPECT_TRUE(cancel.answered()) << cancel.error().toStdString();
    EXPECT_EQ(cancel.title(), "Текст");

    // Rich text pasted into the editor arrives as plain text.
    auto *mime = new QMimeData;
    mime->setHtml("<b>жирный</b> <i>текст</i>");
    mime->setText("жирный текст");
    // The clipboard takes ownership of the mime data, so nothing deletes it here.
    QApplication::clipboard()->setMimeData(mime);
    TextEditDialog dialog(0);
    dialog.setText("");
    dialog.findChild<QTextEdit *>("textEdit")->paste();
    EXPECT_EQ(dialog.text(), "жирный текст");

    ModalAnswer ok("OK");
    // The tags must come back as typed: the text is set as plain text and not read as markup.
    EXPECT_EQ(TextEditDialog::show(nullptr, "Текст", "<b>x</b>", 0), "<b>x</b>");
    EXPECT_TRUE(ok.answered());
}

TEST(TextEditDialog, DoubleWidthGoesInAtTheCursor)
{
    TextEditDialog dialog(1);
    dialog.setText("ab");
    // After setText the cursor stands behind the text, so the marker follows "ab".
    dialog.applyMenuChoice(entry(dialog.contextMenu(), MarkerEntries[0]));
    EXPECT_EQ(dialog.text(), QString("ab") + DoubleWidthChar);
}

TEST(ExtendedLineEdit, MarkerEntriesAreAddedOnceEach)
{
    // The temporary field lives until the end of this statement, long enough to count its standard
    // entries.
    const int standard = ExtendedLineEdit().contextMenu()->actions().size();
    ExtendedLineEdit grown;
    grown.setExtendedChars(1);
    // 7 includes bit 1, which was already asked for. Its entry must not appear a second time.
    grown.setExtendedChars(7);
    EXPECT_EQ(markerTexts(grown.contextMenu(), standard), MarkerEntries);

    ExtendedLineEdit shrunk;
    shrunk.setExtendedChars(7);
    // Asking for fewer markers later does not remove entries from the field's own menu.
    shrunk.setExtendedChars(1);
    EXPECT_EQ(markerTexts(shrunk.contextMenu(), standard), MarkerEntries);

    // The editor behind the button follows the last flags only.
    QStringList editorMarkers{"not opened"};
    const int standardInEditor = standardEntries();
    // Capturing locals by reference works because click() below does not return before the editor
    // is closed, so they are still alive when the callback runs.
    onNextModal([&](QDialog *editor) {
        if (auto *textEditor = qobject_cast<TextEditDialog *>(editor))
            editorMarkers = markerTexts(textEditor->contextMenu(), standardInEditor);
        editor->reject();
    });
    shrunk.setText("kept");
    shrunk.findChild<QToolButton *>("toolButton")->click();
    EXPECT_EQ(editorMarkers, QStringList{MarkerEntries[0]});
    EXPECT_EQ(shrunk.text(), "kept");
}

TEST(ExtendedLineEdit, EntriesWriteTheirMarkers)
{
    ExtendedLineEdit edit;
    edit.setExtendedChars(7);
    QMenu *menu = edit.contextMenu();

    edit.setText("ab");
    // Position 1 lies between the two letters, so the marker is inserted there and both letters
    // stay.
    edit.findChild<QLineEdit *>("lineEdit")->setCursorPosition(1);
    edit.applyMenuChoice(entry(menu, MarkerEntries[0]));
    EXPECT_EQ(edit.text(), QString("a") + DoubleWidthChar + "b");

    // The picture defaults: number 1, offset 15.
    ModalAnswer picture("OK");
    // Unlike the double-width character, a memory reference replaces the whole text instead of
    // being inserted.
    edit.applyMenuChoice(entry(menu, MarkerEntries[1]));
    EXPECT_TRUE(picture.answered()) << picture.error().toStdString();
    EXPECT_EQ(picture.title(), "Изображение из памяти");
    EXPECT_EQ(edit.text(), QString("¶1,15¶"));

    ModalAnswer numbered("OK");
    // Filled in before the dialog opens; 12 then stands between the barcode marks and the picture
    // reference is gone.
    numbered.fill("spinBarcodeNum", "12");
    edit.applyMenuChoice(entry(menu, MarkerEntries[2]));
    EXPECT_EQ(numbered.title(), "ШК из памяти");
    EXPECT_EQ(edit.text(), QString("¥12¥"));

    // Cancelling either memory dialog leaves the field.
    for (const QString &text : {MarkerEntries[1], MarkerEntries[2]}) {
        // A new answer for each round, set up before the entry opens its dialog.
        ModalAnswer cancel("Cancel");
        edit.applyMenuChoice(entry(menu, text));
        EXPECT_TRUE(cancel.answered());
        EXPECT_EQ(edit.text(), QString("¥12¥"));
    }
    // A menu closed without a choice gives a null action, which must leave the text alone.
    edit.applyMenuChoice(nullptr);
    EXPECT_EQ(edit.text(), QString("¥12¥"));
}

TEST(BarcodeInMemoryDialog, TheDynamicBarcodeIsNumberZero)
{
    BarcodeInMemoryDialog dialog;
    auto *number = dialog.findChild<QSpinBox *>("spinBarcodeNum");
    number->setValue(5);
    EXPECT_EQ(dialog.text(), "5");
    EXPECT_TRUE(number->isEnabled());
    // Choosing the dynamic barcode overrides the number box, which was at 5: the text becomes 0
    // and the box is disabled.
    dialog.findChild<QRadioButton *>("rbDynamicBarcode")->click();
    EXPECT_EQ(dialog.text(), "0");
    EXPECT_FALSE(number->isEnabled());

    // The radio button has to be chosen before the dialog is accepted, so the test acts on the
    // open dialog directly.
    onNextModal([](QDialog *shown) {
        if (auto *choice = shown->findChild<QRadioButton *>("rbDynamicBarcode"))
            choice->click();
        // Accepted even when the button was not found, so the dialog cannot stay open; the text
        // comparison then reports the failure.
        shown->accept();
    });
    ExtendedLineEdit edit;
    edit.setExtendedChars(4);
    edit.applyMenuChoice(entry(edit.contextMenu(), MarkerEntries[2]));
    EXPECT_EQ(edit.text(), QString("¥0¥"));
}

TEST(PictureInMemoryDialog, ReferenceIsNumberAndOffset)
{
    PictureInMemoryDialog dialog;
    dialog.findChild<QSpinBox *>("spinPictureNumber")->setValue(3);
    dialog.findChild<QSpinBox *>("spinLeftMargin")->setValue(0);
    // An offset of 0 is still written out, so the reference has both parts.
    EXPECT_EQ(dialog.text(), "3,0");
    ModalAnswer cancel("Cancel");
    // A null string, as opposed to an empty one, is how the caller tells a cancelled dialog from
    // an answer.
    EXPECT_TRUE(PictureInMemoryDialog::show(nullptr, "Изображение из памяти").isNull());
}

}  // namespace
