/*
 * Builds a QFileDialog for each kind of choice and hands it to one shared runner, which sets the
 * common options, blocks until the user answers and extracts the first selected path. The runner
 * must come after setOptions, because that call replaces the whole option set and would drop the
 * non-native setting.
 */
#include "qt_nohelpbuttonfiledialog.h"

#include "qt_nohelpbuttondialog.h"

namespace {

QString runFileDialog(QFileDialog &dialog, QString *selectedFilter)
{
    removeHelpButton(&dialog);
    // Qt's own dialog rather than the desktop's: the same everywhere, and a
    // widget that a test can answer.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // An empty filter text leaves the dialog's own initial filter in place.
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    const QStringList files = dialog.selectedFiles();
    // An acceptance without files gives an empty but non-null text, so isNull() still means
    // cancelled.
    return files.isEmpty() ? QString("") : files.first();
}

}  // namespace

QString NoHelpButtonFileDialog::getOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                                                const QString &filter, QString *selectedFilter,
                                                QFileDialog::Options options)
{
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOptions(options);
    return runFileDialog(dialog, selectedFilter);
}

QString NoHelpButtonFileDialog::getSaveFileName(QWidget *parent, const QString &caption,
                                                const QString &folderOrFile, const QString &filter,
                                                QString *selectedFilter, QFileDialog::Options options)
{
    QFileDialog dialog(parent, caption, folderOrFile, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOptions(options);
    const QFileInfo path(folderOrFile);
    // An existing folder only decides where the dialog opens. For "/tmp/a.tar.gz" the base name
    // "a.tar" and the suffix "gz" are joined again into "a.tar.gz".
    if (!folderOrFile.isEmpty() && !path.isDir())
        dialog.selectFile(path.completeBaseName() + '.' + path.suffix());
    return runFileDialog(dialog, selectedFilter);
}

QString NoHelpButtonFileDialog::getExistingDirectory(QWidget *parent, const QString &caption,
                                                     const QString &folder, QFileDialog::Options options)
{
    QFileDialog dialog(parent, caption, folder);
    // With ShowDirsOnly among the options the dialog lists folders alone.
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(options);
    return runFileDialog(dialog, nullptr);
}
