#pragma once
// The register's state as the device plug-in last described it, in the
// plug-in's own rich text. Shows the state of the moment it was opened.

#include <QDialog>
#include <QString>

#include <memory>

class Ui_XKkmStatusWindow;

class XKkmStatusWindow : public QDialog
{
    Q_OBJECT
public:
    explicit XKkmStatusWindow(QWidget *parent = nullptr);
    ~XKkmStatusWindow() override;

    // The status text of a status answer document (the register holder's
    // last status answer): its `statusMessageHTML`, Base64 over UTF-8, up to
    // an embedded zero byte; empty when the answer or the attribute is missing.
    static QString statusText(const QString &statusAnswer);

    // A new window with the status text of `statusAnswer`, shown without waiting.
    static XKkmStatusWindow *showStatus(QWidget *parent, const QString &statusAnswer);

public slots:
    void slotUpdateStatus(QString text);

private:
    std::unique_ptr<Ui_XKkmStatusWindow> ui;
};
