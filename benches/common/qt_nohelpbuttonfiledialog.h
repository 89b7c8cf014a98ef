#pragma once

#include <QFileDialog>

// Qt's own file dialogs, never the desktop's, without the context-help
// button; a cancelled dialog gives a null text and leaves the selected filter
// as it was.
class NoHelpButtonFileDialog
{
public:
    static QString getOpenFileName(QWidget *parent, const QString &caption = QString(),
                                   const QString &folder = QString(), const QString &filter = QString(),
                                   QString *selectedFilter = nullptr, QFileDialog::Options options = {});
    // `folderOrFile` may name a file: its name is then preselected.
    static QString getSaveFileName(QWidget *parent, const QString &caption = QString(),
                                   const QString &folderOrFile = QString(), const QString &filter = QString(),
                                   QString *selectedFilter = nullptr, QFileDialog::Options options = {});
    static QString getExistingDirectory(QWidget *parent, const QString &caption = QString(),
                                        const QString &folder = QString(),
                                        QFileDialog::Options options = QFileDialog::ShowDirsOnly);
};
