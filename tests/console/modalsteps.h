#pragma once
// Answers the modal windows that one action opens one after the other (a
// password prompt, then its refusal): each new modal window takes the next
// step. A step fills fields, then presses a button or a key.

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <vector>

struct ModalStep {
    QString button;                         // caption or object name; empty: press `key`
    QList<QPair<QString, QString>> fields;  // object name ("" = the window's only input) → text
    Qt::Key key = Qt::Key_unknown;

    static ModalStep press(const QString &button, const QList<QPair<QString, QString>> &fields = {})
    {
        return ModalStep{button, fields, Qt::Key_unknown};
    }
    static ModalStep keyClick(Qt::Key key) { return ModalStep{QString(), {}, key}; }
};

class ModalSteps : public QObject
{
public:
    static constexpr int timeoutMs = 20000;

    explicit ModalSteps(std::vector<ModalStep> steps)
        : steps_(std::move(steps))
        , deadline_(timeoutMs)
    {
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start(10);
    }

    int answered() const { return int(titles_.size()); }
    bool done() const { return answered() == int(steps_.size()) && error_.isEmpty(); }
    QString error() const { return error_; }
    QStringList titles() const { return titles_; }
    QStringList texts() const { return texts_; } // message box texts, empty for other windows
    QList<bool> parented() const { return parented_; } // whether each window had a parent widget

private:
    void poll()
    {
        QWidget *window = QApplication::activeModalWidget();
        const bool fresh = window && window->isVisible() && window != last_;
        if (answered() == int(steps_.size())) {
            timer_.stop(); // later windows belong to the next steps a test arms
            return;
        }
        if (deadline_.hasExpired()) {
            error_ = QStringLiteral("step %1: no modal window appeared").arg(answered() + 1);
            timer_.stop();
            return;
        }
        if (!fresh)
            return;
        last_ = window;
        const ModalStep &step = steps_[size_t(answered())];
        titles_ << window->windowTitle();
        parented_ << (window->parentWidget() != nullptr);
        auto *box = qobject_cast<QMessageBox *>(window);
        texts_ << (box ? box->text() : QString());
        for (const auto &field : step.fields)
            if (!fill(window, field.first, field.second))
                error_ += QStringLiteral("no field '%1' in %2; ").arg(field.first, window->windowTitle());
        if (step.button.isEmpty()) {
            QTest::keyClick(window, step.key);
            return;
        }
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
            if (b->objectName() == step.button || b->text().remove('&') == step.button) {
                b->click();
                return;
            }
        error_ += QStringLiteral("no button '%1' in %2; ").arg(step.button, window->windowTitle());
        window->close();
    }

    static bool fill(QWidget *window, const QString &name, const QString &text)
    {
        // A spin box or line edit by name, or (name "") the only one of an
        // input box whatever its name: a null name matches every object.
        const QString wanted = name.isEmpty() ? QString() : name;
        if (auto *spin = window->findChild<QDoubleSpinBox *>(wanted)) {
            spin->setValue(spin->valueFromText(text));
            return true;
        }
        if (auto *edit = window->findChild<QLineEdit *>(wanted)) {
            edit->setText(text);
            return true;
        }
        return false;
    }

    std::vector<ModalStep> steps_;
    QDeadlineTimer deadline_;
    QTimer timer_;
    QPointer<QWidget> last_;
    QStringList titles_;
    QStringList texts_;
    QList<bool> parented_;
    QString error_;
};
