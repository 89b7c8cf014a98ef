#pragma once

#include <QDialog>

// The benches' dialogs carry no context-help button.
class NoHelpButtonDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NoHelpButtonDialog(QWidget *parent = nullptr);
};

// Removes the context-help button from any window.
void removeHelpButton(QWidget *window);
