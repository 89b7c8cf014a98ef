/*
 * Drives a dialog from inside its own event loop. A timer keeps firing while the code under test
 * sits in exec(), poll looks for a newly active dialog, and answer fills its fields and clicks the
 * button, which lets exec() return. Finding a dialog and running out of time both stop the timer,
 * so one object answers at most one window.
 */
#include "modalanswer.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>

namespace {

constexpr int pollIntervalMs = 10;

QString plainCaption(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

bool setField(QWidget *window, const QString &name, const QString &text)
{
    if (auto *edit = window->findChild<QLineEdit *>(name)) {
        edit->setText(text);
        return true;
    }
    // A combo box that is not editable is passed over here, and ends up reported as a missing
    // field.
    if (auto *combo = window->findChild<QComboBox *>(name); combo && combo->isEditable()) {
        combo->setEditText(text);
        return true;
    }
    if (auto *spin = window->findChild<QSpinBox *>(name)) {
        // toInt gives 0 for text that is not a number.
        spin->setValue(text.toInt());
        return true;
    }
    return false;
}

} // namespace

// before_ remembers the modal window already open, so that poll waits for one opened on top of it.
ModalAnswer::ModalAnswer(const QString &button, int timeoutMs)
    : button_(button)
    , before_(QApplication::activeModalWidget())
    , deadline_(timeoutMs)
{
    connect(&timer_, &QTimer::timeout, this, &ModalAnswer::poll);
    timer_.start(pollIntervalMs);
}

ModalAnswer &ModalAnswer::fill(const QString &field, const QString &text)
{
    fields_.insert(field, text);
    return *this;
}

ModalAnswer &ModalAnswer::inspect(std::function<void(QWidget *)> look)
{
    look_ = std::move(look);
    return *this;
}

void ModalAnswer::poll()
{
    // Only dialogs: a modal main window under test is not what a test answers.
    QDialog *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (window && window != before_ && window->isVisible()) {
        // Stopped first, because the inspection or the click may run an event loop that would fire
        // poll again.
        timer_.stop();
        answer(window);
        return;
    }
    if (deadline_.hasExpired()) {
        timer_.stop();
        error_ = QStringLiteral("no modal window appeared");
    }
}

void ModalAnswer::answer(QDialog *window)
{
    // Taken before the click, after which the window may be gone.
    title_ = window->windowTitle();
    windowClass_ = QLatin1String(window->metaObject()->className());
    if (auto *box = qobject_cast<QMessageBox *>(window))
        text_ = box->text();
    if (look_)
        look_(window);
    for (auto it = fields_.cbegin(); it != fields_.cend(); ++it) {
        if (!setField(window, it.key(), it.value()))
            return fail(window, QStringLiteral("no field %1").arg(it.key()));
    }
    QStringList seen;
    for (QAbstractButton *candidate : window->findChildren<QAbstractButton *>()) {
        const QString caption = plainCaption(candidate->text());
        if (candidate->objectName() == button_ || caption == button_) {
            if (!candidate->isEnabled())
                return fail(window, QStringLiteral("button %1 is disabled").arg(button_));
            // click() runs the button's handlers before it returns, so the flag is already true
            // for them.
            answered_ = true;
            candidate->click();
            return;
        }
        seen << caption;
    }
    fail(window, QStringLiteral("no button %1 among: %2").arg(button_, seen.join(QLatin1String(", "))));
}

// Closes the dialog all the same so that the test goes on and reports.
void ModalAnswer::fail(QDialog *window, const QString &why)
{
    // answered_ stays false on this path, so the test can tell a rejected dialog from an answered
    // one.
    error_ = why;
    window->reject();
}
