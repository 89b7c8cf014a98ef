/*
 * Turns the XML text of a page into the Page that FormDialog builds from. parsePage parses the
 * text, empties the Page and hands it to a Reader, which fills in the form, then the side
 * controls, then the actions, conditions and lists. A fault in the form or in a control stops the
 * reading, and its reason travels back through the reader's error text. The names by which lists,
 * actions and conditions refer to each other are not checked here, as they are looked up when they
 * run.
 */
#include "page.h"

#include <QDomDocument>
#include <QDomElement>
#include <QRegularExpression>

namespace Formdeck {

namespace {

// The parameter types a page may use, matched exactly. One other type makes the whole page
// unreadable, so a new type has to be added here as well as to its editor.
const QStringList parameterTypes = {QStringLiteral("List"),   QStringLiteral("String"), QStringLiteral("StringEx"),
                                    QStringLiteral("Bool"),   QStringLiteral("Number"), QStringLiteral("Double"),
                                    QStringLiteral("Date"),   QStringLiteral("Time")};
// The same for controls. FormDialog's buildControl gives no widget for a type it does not know and
// leaves a stretch instead, so a type added here needs a branch there.
const QStringList controlTypes = {QStringLiteral("ROString"), QStringLiteral("Button"), QStringLiteral("VSpacer"),
                                  QStringLiteral("SearchPage"), QStringLiteral("ServicePage")};

// Walks the page's elements; the first fault ends the walk with its reason.
class Reader
{
public:
    // Appends to the page it is given and never clears it, so it has to start from an empty one.
    explicit Reader(Page *page) : page_(page) {}

    // Only the first Form, SideControls and Actions elements are read. The form is required; the
    // other two may be missing.
    bool read(const QDomElement &root)
    {
        if (root.tagName() != QLatin1String("ULVAR_GUI"))
            return fail(QStringLiteral("the root is %1, not ULVAR_GUI").arg(root.tagName()));
        const QDomElement form = root.firstChildElement(QStringLiteral("Form"));
        if (form.isNull())
            return fail(QStringLiteral("the page has no Form"));
        if (!readForm(form))
            return false;
        // A missing element comes back null, and so do its children, so the loop simply does not
        // run.
        const QDomElement side = root.firstChildElement(QStringLiteral("SideControls"));
        for (QDomElement c = side.firstChildElement(QStringLiteral("Control")); !c.isNull();
             c = c.nextSiblingElement(QStringLiteral("Control"))) {
            PageControl control;
            if (!readControl(c, &control))
                return false;
            page_->sideControls.append(control);
        }
        readActions(root.firstChildElement(QStringLiteral("Actions")));
        return true;
    }

    // Holds the reason of the fault after read() has returned false.
    QString error;

private:
    // Returns false itself, so that a caller can record the reason and leave in one statement.
    bool fail(const QString &why)
    {
        error = why;
        return false;
    }

    // Children are read in document order, which becomes the order of the form's layout. Items
    // already added stay in the page when a later one fails.
    bool readForm(const QDomElement &form)
    {
        page_->caption = form.attribute(QStringLiteral("Caption"));
        page_->onCreate = form.attribute(QStringLiteral("OnCreate"));
        // A missing or unreadable number gives 0, and the dialog then sets no size of its own.
        page_->width = form.attribute(QStringLiteral("Width")).toInt();
        page_->height = form.attribute(QStringLiteral("Height")).toInt();
        for (QDomElement e = form.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString tag = e.tagName();
            if (tag == QLatin1String("Group")) {
                FormItem item;
                item.caption = e.attribute(QStringLiteral("Caption"));
                if (!readParameters(e, &item.parameters))
                    return false;
                page_->items.append(item);
            } else if (tag == QLatin1String("Control")) {
                FormItem item;
                item.kind = FormItem::Control;
                if (!readControl(e, &item.control))
                    return false;
                page_->items.append(item);
            } else if (tag == QLatin1String("ECRParams")) {
                // Set even when there are no sections, since the element alone calls for the
                // register parameters' panel.
                page_->hasRegisterParameters = true;
                for (QDomElement s = e.firstChildElement(QStringLiteral("ECRParamsSection")); !s.isNull();
                     s = s.nextSiblingElement(QStringLiteral("ECRParamsSection"))) {
                    PageSection section;
                    section.caption = s.attribute(QStringLiteral("Caption"));
                    if (!readParameters(s, &section.parameters))
                        return false;
                    page_->sections.append(section);
                }
            } else {
                // An unknown element here refuses the page, while readActions passes over one it
                // does not know.
                return fail(QStringLiteral("unknown element %1 in the form").arg(tag));
            }
        }
        return true;
    }

    // Serves both the form's groups and the register sections. Children other than Parameter are
    // passed over; a parameter without a name is refused, as the name is its only key to the
    // driver.
    bool readParameters(const QDomElement &parent, QVector<PageParameter> *parameters)
    {
        for (QDomElement p = parent.firstChildElement(QStringLiteral("Parameter")); !p.isNull();
             p = p.nextSiblingElement(QStringLiteral("Parameter"))) {
            PageParameter parameter;
            parameter.name = p.attribute(QStringLiteral("Name"));
            parameter.type = p.attribute(QStringLiteral("Type"));
            if (parameter.name.isEmpty())
                return fail(QStringLiteral("a parameter without a name, line %1").arg(p.lineNumber()));
            if (!parameterTypes.contains(parameter.type))
                return fail(QStringLiteral("parameter %1 has the unknown type \"%2\"").arg(parameter.name, parameter.type));
            parameter.caption = p.attribute(QStringLiteral("Caption"));
            parameter.onChange = namesIn(p.attribute(QStringLiteral("OnChange")));
            // Mask is used only when the InputMask attribute is absent; an InputMask that is
            // present but empty still wins.
            parameter.inputMask = p.attribute(QStringLiteral("InputMask"), p.attribute(QStringLiteral("Mask")));
            // The limits stay texts here, as their form depends on the parameter's type.
            parameter.min = p.attribute(QStringLiteral("Min"));
            parameter.max = p.attribute(QStringLiteral("Max"));
            // Only the exact text False locks the parameter; a missing attribute or false in small
            // letters leaves it editable.
            parameter.editable = p.attribute(QStringLiteral("Editable")) != QLatin1String("False");
            parameters->append(parameter);
        }
        return true;
    }

    // The fields are filled before the type is checked, so that the message can name the control.
    // A control may go without a name, unlike a parameter.
    bool readControl(const QDomElement &c, PageControl *control)
    {
        control->name = c.attribute(QStringLiteral("Name"));
        control->type = c.attribute(QStringLiteral("Type"));
        control->caption = c.attribute(QStringLiteral("Caption"));
        control->onClick = c.attribute(QStringLiteral("OnClick"));
        if (!controlTypes.contains(control->type))
            return fail(QStringLiteral("control %1 has the unknown type \"%2\"").arg(control->name, control->type));
        return true;
    }

    // Actions are checked when they run: an unknown type fails its list then.
    void readActions(const QDomElement &actions)
    {
        for (QDomElement e = actions.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString name = e.attribute(QStringLiteral("Name"));
            if (e.tagName() == QLatin1String("Action")) {
                page_->actions.insert(name, {name, e.attribute(QStringLiteral("Type")),
                                             e.attribute(QStringLiteral("Value")),
                                             e.attribute(QStringLiteral("Condition"))});
            } else if (e.tagName() == QLatin1String("Condition")) {
                // The comparison text is the element's content. It is trimmed because line breaks
                // and indents around it would make an Equal condition fail.
                page_->conditions.insert(name, {name, e.attribute(QStringLiteral("Type")),
                                                e.attribute(QStringLiteral("Value")),
                                                e.attribute(QStringLiteral("Operand")), e.text().trimmed()});
            } else if (e.tagName() == QLatin1String("List")) {
                // The list's actions are the words of the element's content, in the order they are
                // to run; OnFail and OnComplete name actions in the same manner.
                page_->lists.insert(name, {name, e.attribute(QStringLiteral("Condition")),
                                           namesIn(e.attribute(QStringLiteral("OnFail"))),
                                           namesIn(e.attribute(QStringLiteral("OnComplete"))), namesIn(e.text())});
            }
        }
    }

    // Belongs to the caller and must outlive the reader.
    Page *page_;
};

}  // namespace

// Splits at runs of blanks, line breaks included, so names may stand one to a line. Two names with
// blanks before, between and after them give just those two, and empty text gives an empty list.
// Order and repeated names are kept.
QStringList namesIn(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

// Text that is not XML leaves the caller's page untouched. After that point the page is emptied
// first, so one that is refused holds only what was read before the fault; use it only when true
// comes back. The error is written on failure alone.
bool parsePage(const QString &text, Page *page, QString *error)
{
    QDomDocument document;
    QString why;
    int line = 0, column = 0;
    // The parser's line and column go into the message, so that a broken page can be found from
    // the log.
    if (!document.setContent(text, &why, &line, &column)) {
        *error = QStringLiteral("not XML: %1 (line %2, column %3)").arg(why).arg(line).arg(column);
        return false;
    }
    *page = Page();
    Reader reader(page);
    if (!reader.read(document.documentElement())) {
        *error = reader.error;
        return false;
    }
    return true;
}

}  // namespace Formdeck
