#pragma once

#include "driverlink.h"
#include "page.h"

#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;

namespace Formdeck {

// The editor of one page parameter, chosen by its type: a combo box for a
// List, a line edit for String and StringEx, a check box for Bool, spin boxes
// for Number and Double, date and time edits. Its value travels as text, as
// settings and register parameters hold it.
class ParameterEditor : public QObject
{
    Q_OBJECT
public:
    ParameterEditor(const PageParameter &parameter, QWidget *parent);

    const PageParameter &parameter() const { return parameter_; }
    QWidget *widget() const { return widget_; }
    QLabel *label() const { return label_; }
    void setCaption(const QString &caption);

    QString value() const;
    // Neither of these reports an edit.
    void setValue(const QString &value);
    void setChoices(const Choices &choices);

    // Enabled or not by the page's actions; a read-only parameter stays read-only.
    void setAvailable(bool available);

signals:
    // The user changed the value.
    void edited();

private:
    PageParameter parameter_;
    QWidget *widget_ = nullptr;
    QLabel *label_ = nullptr;
    // The form a date or time came in, so that it goes back the same way.
    QString timeFormat_;
};

}  // namespace Formdeck
