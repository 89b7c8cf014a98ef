#pragma once
// The about box: the maker's logo, the program's version, a link to the
// maker's site. It closes only through its OK button.

#include <QDialog>
#include <QString>
#include <QUrl>

#include <memory>

class QAbstractButton;
class Ui_XAbout;

class XAbout : public QDialog
{
    Q_OBJECT
public:
    // The maker's site and the text its link shows.
    static const char *const makerSite;
    static const char *const makerSiteText;

    // `buildDate` as the compiler writes it ("May 30 2019"); empty: this build's.
    explicit XAbout(QWidget *parent = nullptr, const QString &buildDate = QString());
    ~XAbout() override;

public slots:
    // Escape does not close the box.
    void reject() override;
    void linkClickedSlot(QUrl url);
    void on_buttonBox_clicked(QAbstractButton *button);

protected:
    // Nor does the window frame's close button.
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui_XAbout> ui;
};
