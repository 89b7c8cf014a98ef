#pragma once

#include <QString>

class QAction;
class QMenu;
class QWidget;

// Which marker entries a text field's context menu offers (bits of an int).
enum TextMarker {
    DoubleWidthMarker = 1,
    PictureMarker = 2,
    BarcodeMarker = 4,
};

// The marker entries of one context menu, created on demand in the order
// double width, picture, barcode, each once.
class MarkerActions
{
public:
    // Adds the entries of `flags` that do not exist yet to the end of `menu`,
    // parented to `owner`.
    void add(int flags, QMenu *menu, QWidget *owner);
    // For the picture or barcode entry: asks which stored item is meant and
    // gives the field's whole new text; a null text for any other entry or
    // when nothing was chosen.
    QString reference(QAction *chosen, QWidget *parent) const;

    QAction *doubleWidth = nullptr;
    QAction *picture = nullptr;
    QAction *barcode = nullptr;
};
