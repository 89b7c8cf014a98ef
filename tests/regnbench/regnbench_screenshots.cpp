// Renders the driver bench's dialogs to <folder>/<name>.png; with --check,
// reads the pictures back and checks them (see windowshots.h).
#include "barcodeinmemorydialog.h"
#include "extendedlineedit.h"
#include "pictureinmemorydialog.h"
#include "regnvocabulary.h"
#include "texteditdialog.h"
#include "windowshots.h"

namespace {

// Lists the dialogs to render, pairing a picture name with a function that builds the widget
// filled with sample content. The main function hands the list to windowShotsMain, which handles
// the arguments. The list is a function-local static, so the returned reference stays valid.
const std::vector<WindowShot> &benchShots()
{
    static const std::vector<WindowShot> shots = {
        {"texteditdialog",
         [] {
             auto dialog = std::make_unique<TextEditDialog>(DoubleWidthMarker | PictureMarker | BarcodeMarker);
             dialog->setWindowTitle(QObject::tr("Текст"));
             // The markers stand on both sides of what they mark: the second line becomes »Итог»
             // and the third ¶1,15¶.
             dialog->setText(QString("Строка чека\n%1Итог%1\n%2%3%2").arg(DoubleWidthChar, PictureNumChar, "1,15"));
             return std::unique_ptr<QWidget>(std::move(dialog));
         }},
        {"extendedlineedit",
         [] {
             auto edit = std::make_unique<ExtendedLineEdit>();
             // Gives ¥0¥ after the word, a barcode number between two markers.
             edit->setText(QString("Товар %1%2%1").arg(BarcodeNumChar, "0"));
             return std::unique_ptr<QWidget>(std::move(edit));
         }},
        {"pictureinmemorydialog", [] { return std::unique_ptr<QWidget>(new PictureInMemoryDialog); }},
        {"barcodeinmemorydialog",
         [] {
             auto dialog = std::make_unique<BarcodeInMemoryDialog>();
             dialog->setWindowTitle(QObject::tr("ШК из памяти"));
             return std::unique_ptr<QWidget>(std::move(dialog));
         }},
    };
    return shots;
}

}  // namespace

int main(int argc, char **argv)
{
    return windowShotsMain(argc, argv, "regnbench_screenshots", benchShots);
}
