#pragma once

#include "qt_nohelpbuttondialog.h"
#include "textmarkers.h"

class QMenu;

namespace Ui {
class TextEditDialog;
}

// A multi-line editor for printable text; its context menu adds the marker
// entries the flags (TextMarker bits) ask for.
class TextEditDialog : public NoHelpButtonDialog
{
    Q_OBJECT
public:
    explicit TextEditDialog(int flags, QWidget *parent = nullptr);
    ~TextEditDialog() override;

    // The edited text when accepted, `text` unchanged when cancelled.
    static QString show(QWidget *parent, const QString &title, const QString &text, int flags);

    QString text() const;
    void setText(const QString &text);

    QMenu *contextMenu() const { return menu_; }
    // What choosing an entry of the context menu does (null: nothing chosen).
    void applyMenuChoice(QAction *chosen);

private slots:
    void showContextMenu(const QPoint &position);

private:
    Ui::TextEditDialog *ui;
    QMenu *menu_;
    MarkerActions markers_;
};
