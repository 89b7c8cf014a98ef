/*
 * Fills a context menu with marker actions and turns a chosen memory action into a bracketed item
 * number. The pointers set by add are what reference later compares the choice with.
 */
#include "textmarkers.h"

#include "barcodeinmemorydialog.h"
#include "pictureinmemorydialog.h"
#include "regnvocabulary.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace {

void addOnce(QAction *&action, bool wanted, const char *text, QMenu *menu, QWidget *owner)
{
    // A non-null pointer means the entry is already in a menu, so repeated calls add nothing
    // twice.
    if (!wanted || action)
        return;
    action = new QAction(QCoreApplication::translate("TextMarkers", text), owner);
    menu->addAction(action);
}

}  // namespace

void MarkerActions::add(int flags, QMenu *menu, QWidget *owner)
{
    addOnce(doubleWidth, flags & DoubleWidthMarker, "Символ двойной ширины", menu, owner);
    addOnce(picture, flags & PictureMarker, "Изображение из памяти", menu, owner);
    addOnce(barcode, flags & BarcodeMarker, "ШК из памяти", menu, owner);
}

QString MarkerActions::reference(QAction *chosen, QWidget *parent) const
{
    QString number;
    QChar bracket;
    // An action not created yet is null, so without the first test a null choice would match it
    // and open the dialog.
    if (chosen && chosen == picture) {
        number = PictureInMemoryDialog::show(parent, QCoreApplication::translate("TextMarkers", "Изображение из памяти"));
        bracket = PictureNumChar;
    } else if (chosen && chosen == barcode) {
        number = BarcodeInMemoryDialog::show(parent, QCoreApplication::translate("TextMarkers", "ШК из памяти"));
        bracket = BarcodeNumChar;
    }
    if (number.isEmpty())
        return QString();
    // Number 5 becomes the bracket character, 5 and the same character again.
    return bracket + number + bracket;
}
