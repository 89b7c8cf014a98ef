#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QDialog;
class QWidget;

// Answers the next modal box or dialog (a QDialog) that a test's action
// opens: fills the named fields, then presses the named button. Arm it before
// the action that opens the window; the code under test's exec() returns once
// it is answered.
//
//   ModalAnswer answer("OK");
//   window.doSomethingThatAsks();
//   EXPECT_TRUE(answer.answered()) << answer.error();
//   EXPECT_EQ(answer.text(), "...");
class ModalAnswer : public QObject
{
    Q_OBJECT
public:
    // How long the answer waits for the window to appear.
    static constexpr int defaultTimeoutMs = 20000;

    // `button` is a button's object name or its caption ("&" ignored).
    explicit ModalAnswer(const QString &button, int timeoutMs = defaultTimeoutMs);

    // A line edit (or editable combo box, spin box) found by object name gets
    // `text` before the button is pressed.
    ModalAnswer &fill(const QString &field, const QString &text);
    // Runs `look` on the window once it is shown, before it is answered.
    ModalAnswer &inspect(std::function<void(QWidget *)> look);

    bool answered() const { return answered_; }
    // What went wrong: no window in time, no such button or field.
    QString error() const { return error_; }
    // The window's title and, for a message box, its text.
    QString title() const { return title_; }
    QString text() const { return text_; }
    // The object name and class of the window that was answered.
    QString windowClass() const { return windowClass_; }

private slots:
    void poll();

private:
    void answer(QDialog *window);
    void fail(QDialog *window, const QString &why);

    QString button_;
    QHash<QString, QString> fields_;
    std::function<void(QWidget *)> look_;
    QPointer<QWidget> before_;
    QTimer timer_;
    QDeadlineTimer deadline_;
    bool answered_ = false;
    QString error_;
    QString title_;
    QString text_;
    QString windowClass_;
};
