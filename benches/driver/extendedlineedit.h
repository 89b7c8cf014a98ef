#pragma once

#include "textmarkers.h"

#include <QWidget>

class QMenu;

namespace Ui {
class ExtendedLineEdit;
}

// A one-line field for printable text with a button that opens the
// multi-line editor; setExtendedChars adds marker entries (TextMarker bits)
// to its context menu.
class ExtendedLineEdit : public QWidget
{
    Q_OBJECT
public:
    explicit ExtendedLineEdit(QWidget *parent = nullptr);
    ~ExtendedLineEdit() override;

    QString text() const;
    void setText(const QString &text);
    // Entries are only ever added; the editor of the button gets `flags`.
    void setExtendedChars(int flags);
    void hideToolButton();

    QMenu *contextMenu() const { return menu_; }
    // What choosing an entry of the context menu does (null: nothing chosen).
    void applyMenuChoice(QAction *chosen);

private slots:
    void on_toolButton_clicked();
    void showContextMenu(const QPoint &position);

private:
    Ui::ExtendedLineEdit *ui;
    int flags_ = 0;
    QMenu *menu_;
    MarkerActions markers_;
};
