/*
 * Finds registers by putting one port after another into the driver's settings and running its
 * connection test. init() must run first, as it fills the list that search() walks. search() works
 * in the GUI thread, handling events between steps so that the window repaints and the stop button
 * responds, and puts the earlier settings back at the end. choose() then stores the selected port
 * and emits chosen().
 */
#include "searchpanel.h"

#include "formdecklog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace Formdeck {

namespace {

// Serial ports go by their number, and only those this machine has are
// tried; USB registers by a key beginning "USB", listed only when present.
bool searchable(const Choice &port, const QStringList &existingSerial)
{
    // Numbers are matched as text, so "3" passes only if the existing ports list exactly "3". A
    // key that is neither a number nor begins with "USB" is left out.
    bool number = false;
    port.value.toInt(&number);
    return number ? existingSerial.contains(port.value) : port.value.startsWith(QLatin1String("USB"));
}

}  // namespace

SearchPanel::SearchPanel(const DriverLink &link, QWidget *parent) : QWidget(parent), link_(link)
{
    auto *layout = new QVBoxLayout(this);
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("SearchState"));
    state_->setWordWrap(true);
    layout->addWidget(state_);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("SearchProgress"));
    layout->addWidget(progress_);
    results_ = new QListWidget(this);
    results_->setObjectName(QStringLiteral("SearchResults"));
    layout->addWidget(results_, 1);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    start_ = new QPushButton(tr("Начать поиск"), this);
    start_->setObjectName(QStringLiteral("StartSearch"));
    stop_ = new QPushButton(tr("Остановить"), this);
    stop_->setObjectName(QStringLiteral("StopSearch"));
    stop_->setEnabled(false);
    choose_ = new QPushButton(tr("Выбрать"), this);
    choose_->setObjectName(QStringLiteral("ChooseFound"));
    choose_->setEnabled(false);
    for (QPushButton *button : {start_, stop_, choose_}) {
        // Inside a dialog, Enter could otherwise press one of these buttons.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    connect(start_, &QPushButton::clicked, this, &SearchPanel::search);
    // Only raises a flag that search() checks before each port, so a test under way is finished
    // first.
    connect(stop_, &QPushButton::clicked, this, [this] { stopping_ = true; });
    connect(choose_, &QPushButton::clicked, this, &SearchPanel::choose);
    // Clearing the list reports row -1, which disables the button again.
    connect(results_, &QListWidget::currentRowChanged, this, [this](int row) { choose_->setEnabled(row >= 0); });
    connect(results_, &QListWidget::itemDoubleClicked, this, &SearchPanel::choose);
}

void SearchPanel::init()
{
    ports_.clear();
    QStringList existingSerial;
    for (const Choice &port : link_.settingChoices(QStringLiteral("ExistedSerial")))
        existingSerial << port.value;
    for (const Choice &port : link_.settingChoices(QStringLiteral("Port")))
        if (searchable(port, existingSerial))
            ports_.append(port);
    // A range of 0 to 0 would turn the bar into a busy indicator, hence at least 1.
    progress_->setRange(0, qMax(1, ports_.size()));
    progress_->setValue(0);
    start_->setEnabled(!ports_.isEmpty());
    state_->setText(ports_.isEmpty() ? tr("На этом компьютере нет последовательных и USB-портов для поиска")
                                     : tr("Портов для поиска: %1").arg(ports_.size()));
}

void SearchPanel::search()
{
    // Must be taken before the loop, which overwrites the Port setting.
    const QString before = link_.settingsText();
    results_->clear();
    stopping_ = false;
    // The loop handles events, so a second click on an enabled start button would begin a search
    // inside this one.
    start_->setEnabled(false);
    stop_->setEnabled(true);
    int tried = 0;
    for (const Choice &port : ports_) {
        if (stopping_)
            break;
        state_->setText(tr("Проверка: %1").arg(port.label));
        // Shows the label before the test holds up the thread. A stop clicked here takes effect
        // after this port.
        QApplication::processEvents();
        // The order matters: the port is set, then applied, then tested, and a failure skips the
        // remaining steps. Such a port is simply not listed.
        if (link_.putSetting(QStringLiteral("Port"), port.value) && link_.applySettings() == 0
            && link_.test() == 0) {
            auto *item = new QListWidgetItem(port.label, results_);
            // found() and choose() need the driver's value; the label is only for display.
            item->setData(Qt::UserRole, port.value);
        }
        // Failed ports count too, so a search stopped after two of five leaves the bar at 2.
        progress_->setValue(++tried);
        QApplication::processEvents();
    }
    // An empty text means there is nothing to put back. A failed restore is only logged, and the
    // results are still shown.
    if (!before.isEmpty() && link_.putSettingsText(before) != 0)
        qCWarning(formdeckLog, "the settings before the search could not be restored: %s",
                  qUtf8Printable(link_.statusDescription()));
    stop_->setEnabled(false);
    start_->setEnabled(!ports_.isEmpty());
    state_->setText(results_->count() == 0 ? tr("ККТ не найдена") : tr("Найдено ККТ: %1").arg(results_->count()));
}

QStringList SearchPanel::found() const
{
    QStringList ports;
    for (int i = 0; i < results_->count(); ++i)
        ports << results_->item(i)->data(Qt::UserRole).toString();
    return ports;
}

void SearchPanel::choose()
{
    const QListWidgetItem *item = results_->currentItem();
    if (!item)
        return;
    // On refusal the driver's reason is shown and chosen() is not emitted, so a listener can rely
    // on the port being set.
    if (!link_.putSetting(QStringLiteral("Port"), item->data(Qt::UserRole).toString())) {
        state_->setText(link_.statusDescription());
        return;
    }
    emit chosen();
}

}  // namespace Formdeck
