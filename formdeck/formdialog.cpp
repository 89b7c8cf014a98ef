// The dialog's layout: what each element of a page becomes.
#include "formdialog.h"

#include "formdecklog.h"
#include "registerparams.h"
#include "searchpanel.h"
#include "servicepanel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Formdeck {

// The page is copied but the link is kept by reference, so the link must outlive the dialog. The
// constructor only builds the widgets; the OnCreate list waits for create(). The page's size is
// used when both numbers are above 0, otherwise the layout decides.
FormDialog::FormDialog(const DriverLink &link, const Page &page, QWidget *parent)
    : QDialog(parent), link_(link), page_(page)
{
    setWindowTitle(page_.caption);
    setModal(true);
    build();
    if (page_.width > 0 && page_.height > 0)
        resize(page_.width, page_.height);
}

FormDialog::~FormDialog() = default;

void FormDialog::create()
{
    if (!page_.onCreate.isEmpty())
        runList(page_.onCreate);
}

// QDialog's accept and reject both end up here, so this one override notes either way of closing.
// The flag is set first, so that whatever reacts to the closing already sees it.
void FormDialog::done(int result)
{
    closed_ = true;
    QDialog::done(result);
}

// Lays the form out on the left, where it takes the spare width, with the side controls in a
// column on the right. Elements keep the page's order.
void FormDialog::build()
{
    auto *outer = new QHBoxLayout(this);
    auto *form = new QVBoxLayout;
    outer->addLayout(form, 1);
    // Tells whether a panel already takes the spare height. If none does, a stretch at the end
    // keeps the groups together at the top.
    bool stretches = false;
    for (const FormItem &item : page_.items) {
        if (item.kind == FormItem::Group) {
            form->addWidget(buildGroup(item, this));
        } else if (QWidget *control = buildControl(item.control, this)) {
            const bool panel = item.control.type == QLatin1String("SearchPage")
                               || item.control.type == QLatin1String("ServicePage");
            form->addWidget(control, panel ? 1 : 0);
            stretches = stretches || panel;
        } else {
            // A spacer does not count as stretching, so without a panel the spare height is shared
            // between it and the stretch at the end.
            form->addStretch(1);
        }
    }
    if (page_.hasRegisterParameters) {
        registerParams_ = new RegisterParamsPanel(link_, page_.sections, this);
        form->addWidget(registerParams_, 1);
        stretches = true;
    }
    if (!stretches)
        form->addStretch(1);

    if (page_.sideControls.isEmpty())
        return;
    auto *side = new QVBoxLayout;
    outer->addLayout(side);
    for (const PageControl &control : page_.sideControls) {
        if (QWidget *widget = buildControl(control, this))
            side->addWidget(widget);
        else
            side->addStretch(1);
    }
}

// Adds its editors to editors_, the list that editor() searches and refreshSettings walks, so a
// parameter built elsewhere would be out of reach of the actions.
QWidget *FormDialog::buildGroup(const FormItem &group, QWidget *parent)
{
    auto *box = new QGroupBox(group.caption, parent);
    auto *rows = new QFormLayout(box);
    for (const PageParameter &parameter : group.parameters) {
        auto *editor = new ParameterEditor(parameter, box);
        editors_.append(editor);
        rows->addRow(editor->label(), editor->widget());
        connect(editor, &ParameterEditor::edited, this, [this, editor] { settingEdited(editor); });
    }
    return box;
}

// A VSpacer gives no widget: the caller leaves room instead.
QWidget *FormDialog::buildControl(const PageControl &control, QWidget *parent)
{
    const QString &type = control.type;
    if (type == QLatin1String("Button")) {
        auto *button = new QPushButton(control.caption, parent);
        button->setObjectName(control.name);
        // Push buttons in a QDialog are auto-default otherwise, and Enter in a field would then
        // click one.
        button->setAutoDefault(false);
        // The name is captured by value because the click comes long after this call has returned.
        const QString list = control.onClick;
        connect(button, &QPushButton::clicked, this, [this, list] {
            if (!list.isEmpty())
                runList(list);
        });
        return button;
    }
    if (type == QLatin1String("ROString")) {
        auto *row = new QWidget(parent);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *caption = new QLabel(control.caption, row);
        auto *text = new QLabel(row);
        text->setObjectName(control.name);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(caption, 0, Qt::AlignTop);
        layout->addWidget(text, 1);
        // Only the field named Result receives the texts of setResult; if a page has two, the one
        // built last does.
        if (control.name == QLatin1String("Result"))
            result_ = text;
        return row;
    }
    if (type == QLatin1String("SearchPage")) {
        search_ = new SearchPanel(link_, parent);
        search_->setObjectName(control.name);
        // Choosing in the search panel closes the dialog as accepted, with no action of the page
        // involved.
        connect(search_, &SearchPanel::chosen, this, &QDialog::accept);
        return search_;
    }
    if (type == QLatin1String("ServicePage")) {
        service_ = new ServicePanel(link_, parent);
        service_->setObjectName(control.name);
        return service_;
    }
    return nullptr;
}

// Gives the first editor of that name in page order, or null when the page does not show the
// parameter; callers rely on the null to fall back or pass over.
ParameterEditor *FormDialog::editor(const QString &name) const
{
    for (ParameterEditor *editor : editors_)
        if (editor->parameter().name == name)
            return editor;
    return nullptr;
}

QString FormDialog::resultText() const
{
    return result_ ? result_->text() : QString();
}

// Does nothing on a page without a result field, so actions may report there freely.
void FormDialog::setResult(const QString &text)
{
    if (result_)
        result_->setText(text);
}

// An edit goes to the driver's pending settings at once; the page's change
// lists then follow it.
void FormDialog::settingEdited(ParameterEditor *editor)
{
    const QString name = editor->parameter().name;
    // A refused value is only logged: the editor keeps it, and the change lists run all the same.
    if (!link_.putSetting(name, editor->value()))
        qCWarning(formdeckLog, "setting %s: the driver refused the value", qUtf8Printable(name));
    runChangeLists(editor);
}

// Unlike the actions within a list, the lists are independent: one that fails does not hold back
// the next.
void FormDialog::runChangeLists(ParameterEditor *editor)
{
    for (const QString &list : editor->parameter().onChange)
        runList(list);
}

}  // namespace Formdeck
