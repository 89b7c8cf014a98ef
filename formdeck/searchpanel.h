#pragma once

#include "driverlink.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace Formdeck {

// The search page's panel: tries every serial and USB port that the driver's
// Port mapping offers with the driver's connection test, lists the ports
// where a register answered, and puts the chosen one into the settings.
class SearchPanel : public QWidget
{
    Q_OBJECT
public:
    SearchPanel(const DriverLink &link, QWidget *parent);

    // Takes the ports to try from the driver.
    void init();
    // Tries them in turn; the settings are as before afterwards.
    void search();
    QStringList found() const;

signals:
    // A found port is in the pending settings.
    void chosen();

private:
    void choose();

    const DriverLink &link_;
    Choices ports_;
    bool stopping_ = false;
    QLabel *state_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QListWidget *results_ = nullptr;
    QPushButton *start_ = nullptr;
    QPushButton *stop_ = nullptr;
    QPushButton *choose_ = nullptr;
};

}  // namespace Formdeck
