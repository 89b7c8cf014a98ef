/*
 * Shows what the register reports about itself in three labels, filled by one query run. The
 * constructor builds the rows and ties the button to refresh(), but asks nothing itself, so the
 * rows stay blank until refresh() is called. The panel keeps a reference to the link, which must
 * therefore outlive it.
 */
#include "servicepanel.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Formdeck {

namespace {

QLabel *valueLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

ServicePanel::ServicePanel(const DriverLink &link, QWidget *parent) : QWidget(parent), link_(link)
{
    auto *layout = new QVBoxLayout(this);
    auto *rows = new QFormLayout;
    layout->addLayout(rows);
    info_ = valueLabel("ServiceInfoLine", this);
    status_ = valueLabel("ServiceStatus", this);
    mode_ = valueLabel("ServiceMode", this);
    rows->addRow(tr("ККТ:"), info_);
    rows->addRow(tr("Состояние:"), status_);
    rows->addRow(tr("Режим:"), mode_);
    layout->addStretch(1);
    auto *refresh = new QPushButton(tr("Обновить"), this);
    refresh->setObjectName(QStringLiteral("RefreshService"));
    // Inside a dialog an auto-default button can be pressed by Enter from another field; this one
    // should react to its own click.
    refresh->setAutoDefault(false);
    layout->addWidget(refresh, 0, Qt::AlignRight);
    connect(refresh, &QPushButton::clicked, this, &ServicePanel::refresh);
}

void ServicePanel::refresh()
{
    // A named local keeps the session for all the queries below and ends it on either return.
    const DeviceSession session(link_);
    if (session.code() != 0) {
        // Old values must not stand beside the new failure status, so both rows are emptied.
        info_->clear();
        mode_->clear();
        status_->setText(link_.statusDescription());
        return;
    }
    info_->setText(link_.infoLine());
    int mode = 0;
    const bool known = link_.getInt(QStringLiteral("Mode"), &mode) == 0;
    status_->setText(link_.statusDescription());
    // A mode of 0 is shown as "0"; a failed query leaves the row blank, so the two stay distinct.
    mode_->setText(known ? QString::number(mode) : QString());
}

}  // namespace Formdeck
