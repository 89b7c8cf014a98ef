#pragma once

#include "driverlink.h"

#include <QWidget>

class QLabel;

namespace Formdeck {

// The service page's panel: what the register says of itself: its
// description line, the driver's status and the register's mode.
class ServicePanel : public QWidget
{
    Q_OBJECT
public:
    ServicePanel(const DriverLink &link, QWidget *parent);

    // Asks the register afresh, connected for the time of the questions.
    void refresh();

private:
    const DriverLink &link_;
    QLabel *info_ = nullptr;
    QLabel *status_ = nullptr;
    QLabel *mode_ = nullptr;
};

}  // namespace Formdeck
