/*
 * Builds the Qt widget and label for one page parameter and carries its value as text in both
 * directions. The constructor picks the widget by type name; the other methods recognise it by
 * casting widget_, so a new kind of widget needs a branch in the constructor, in value() and in
 * setValue(). The line edit is the fallback in these three. Widget signals are forwarded as
 * edited(), and the setters block them so that only changes from outside these methods are
 * reported.
 */
#include "parametereditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimeEdit>

#include <climits>

namespace Formdeck {

namespace {

// setValue() tries these in order and keeps the first that fits; the first entry is also the
// display format.
const QStringList dateFormats = {QStringLiteral("dd.MM.yyyy"), QStringLiteral("dd.MM.yy"),
                                 QStringLiteral("yyyy-MM-dd")};
const QStringList timeFormats = {QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")};
const int doubleDecimals = 2;
const double doubleLimit = 1e12;

// Equal texts, or equal numbers in two spellings ("61" and "61.000000").
bool sameValue(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    bool aNumber = false, bNumber = false;
    const double x = a.toDouble(&aNumber), y = b.toDouble(&bNumber);
    return aNumber && bNumber && x == y;
}

bool isTrue(const QString &value)
{
    // "2" and "-1" are true, "0.00" is false. Text that is no number is true only as "true" in any
    // case, so an empty text is false.
    bool number = false;
    const double n = value.toDouble(&number);
    return number ? n != 0 : value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

}  // namespace

ParameterEditor::ParameterEditor(const PageParameter &parameter, QWidget *parent)
    : QObject(parent), parameter_(parameter)
{
    const QString &type = parameter.type;
    if (type == QLatin1String("List")) {
        auto *combo = new QComboBox(parent);
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ParameterEditor::edited);
        widget_ = combo;
    } else if (type == QLatin1String("Bool")) {
        auto *box = new QCheckBox(parent);
        connect(box, &QCheckBox::toggled, this, &ParameterEditor::edited);
        widget_ = box;
    } else if (type == QLatin1String("Number")) {
        auto *spin = new QSpinBox(parent);
        // An empty or malformed limit fails toInt() and opens that side to the whole int range.
        // Both limits must be set, because a QSpinBox left alone stops at 0 and 99.
        bool ok = false;
        const int min = parameter.min.toInt(&ok);
        spin->setMinimum(ok ? min : INT_MIN);
        const int max = parameter.max.toInt(&ok);
        spin->setMaximum(ok ? max : INT_MAX);
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &ParameterEditor::edited);
        widget_ = spin;
    } else if (type == QLatin1String("Double")) {
        auto *spin = new QDoubleSpinBox(parent);
        // Set before the limits, which the spin box rounds to its decimals.
        spin->setDecimals(doubleDecimals);
        bool ok = false;
        const double min = parameter.min.toDouble(&ok);
        spin->setMinimum(ok ? min : -doubleLimit);
        const double max = parameter.max.toDouble(&ok);
        spin->setMaximum(ok ? max : doubleLimit);
        connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &ParameterEditor::edited);
        widget_ = spin;
    } else if (type == QLatin1String("Date")) {
        auto *edit = new QDateEdit(parent);
        edit->setDisplayFormat(dateFormats.first());
        // Used for dates as well as times, and set here so that value() has a format before the
        // first setValue().
        timeFormat_ = dateFormats.first();
        connect(edit, &QDateEdit::dateChanged, this, &ParameterEditor::edited);
        widget_ = edit;
    } else if (type == QLatin1String("Time")) {
        auto *edit = new QTimeEdit(parent);
        edit->setDisplayFormat(timeFormats.first());
        timeFormat_ = timeFormats.first();
        connect(edit, &QTimeEdit::timeChanged, this, &ParameterEditor::edited);
        widget_ = edit;
    } else {
        auto *edit = new QLineEdit(parent);
        if (!parameter.inputMask.isEmpty())
            edit->setInputMask(parameter.inputMask);
        // For text, max is a length in characters, not a value; a missing, zero or negative one
        // leaves the widget's own limit.
        bool ok = false;
        const int max = parameter.max.toInt(&ok);
        if (ok && max > 0)
            edit->setMaxLength(max);
        connect(edit, &QLineEdit::textChanged, this, &ParameterEditor::edited);
        widget_ = edit;
    }
    widget_->setObjectName(parameter.name);
    label_ = new QLabel(parameter.caption, parent);
    label_->setBuddy(widget_);
    // A read-only line edit stays enabled, so its text can still be selected and copied; other
    // widgets are disabled.
    if (!parameter.editable) {
        if (auto *edit = qobject_cast<QLineEdit *>(widget_))
            edit->setReadOnly(true);
        else
            widget_->setEnabled(false);
    }
}

void ParameterEditor::setCaption(const QString &caption)
{
    label_->setText(caption);
}

QString ParameterEditor::value() const
{
    // The data is the stored value, the item text only its label. A combo box without items gives
    // an empty text.
    if (auto *combo = qobject_cast<QComboBox *>(widget_))
        return combo->currentData().toString();
    if (auto *box = qobject_cast<QCheckBox *>(widget_))
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *spin = qobject_cast<QSpinBox *>(widget_))
        return QString::number(spin->value());
    // Fixed decimals, so 1.5 is returned as "1.50" whatever spelling was set.
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget_))
        return QString::number(spin->value(), 'f', doubleDecimals);
    if (auto *edit = qobject_cast<QDateEdit *>(widget_))
        return edit->date().toString(timeFormat_);
    if (auto *edit = qobject_cast<QTimeEdit *>(widget_))
        return edit->time().toString(timeFormat_);
    return static_cast<QLineEdit *>(widget_)->text();
}

void ParameterEditor::setValue(const QString &value)
{
    // Holds back the widget's signals until any of the returns below, so edited() is not emitted.
    const QSignalBlocker quiet(widget_);
    if (auto *combo = qobject_cast<QComboBox *>(widget_)) {
        // The first numeric match wins: "61.000000" selects an item holding "61", and value()
        // returns "61" from then on.
        for (int i = 0; i < combo->count(); ++i)
            if (sameValue(combo->itemData(i).toString(), value)) {
                combo->setCurrentIndex(i);
                return;
            }
        // A value the mapping does not offer is shown as it is, never lost.
        combo->addItem(value, value);
        combo->setCurrentIndex(combo->count() - 1);
    } else if (auto *box = qobject_cast<QCheckBox *>(widget_)) {
        box->setChecked(isTrue(value));
    } else if (auto *spin = qobject_cast<QSpinBox *>(widget_)) {
        // Goes through double because toInt() would refuse "61.000000". A fraction is cut off,
        // "2.9" giving 2, text that is no number gives 0, and the spin box pulls the result into
        // its limits.
        spin->setValue(int(value.toDouble()));
    } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget_)) {
        spin->setValue(value.toDouble());
    } else if (auto *edit = qobject_cast<QDateEdit *>(widget_)) {
        // "2024-03-05" fits the third format: the widget shows 05.03.2024, yet value() returns
        // "2024-03-05". Text that fits no format leaves both date and format as they were.
        for (const QString &format : dateFormats) {
            const QDate date = QDate::fromString(value.trimmed(), format);
            if (date.isValid()) {
                timeFormat_ = format;
                edit->setDate(date);
                return;
            }
        }
    } else if (auto *edit = qobject_cast<QTimeEdit *>(widget_)) {
        for (const QString &format : timeFormats) {
            const QTime time = QTime::fromString(value.trimmed(), format);
            if (time.isValid()) {
                timeFormat_ = format;
                edit->setTime(time);
                return;
            }
        }
    } else {
        static_cast<QLineEdit *>(widget_)->setText(value);
    }
}

void ParameterEditor::setChoices(const Choices &choices)
{
    auto *combo = qobject_cast<QComboBox *>(widget_);
    if (!combo)
        return;
    // Must be taken before clear() drops the items. Setting it again below selects its new label,
    // or adds it as an extra item when the new choices lack it; if it is empty, the first choice
    // stays selected.
    const QString kept = value();
    {
        const QSignalBlocker quiet(combo);
        combo->clear();
        for (const Choice &choice : choices)
            combo->addItem(choice.label, choice.value);
    }
    if (!kept.isEmpty())
        setValue(kept);
}

void ParameterEditor::setAvailable(bool available)
{
    // A line edit may be enabled even when not editable, since its read-only flag still bars
    // changes; any other widget would become editable.
    widget_->setEnabled(available && (parameter_.editable || qobject_cast<QLineEdit *>(widget_)));
    label_->setEnabled(available);
}

}  // namespace Formdeck
