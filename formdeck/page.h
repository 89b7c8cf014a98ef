#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Formdeck {

// One page of the dialog as its XML describes it (root ULVAR_GUI): the form,
// the controls down the side and the actions with their conditions and lists.

struct PageParameter {
    QString name;
    QString type;
    QString caption;
    QStringList onChange;  // names of lists
    QString inputMask;     // InputMask or Mask
    QString min;
    QString max;
    bool editable = true;
};

struct PageControl {
    QString name;
    QString type;
    QString caption;
    QString onClick;
};

// A Group of parameters or a Control on the form, in the page's order.
struct FormItem {
    enum Kind { Group, Control } kind = Group;
    QString caption;                    // Group
    QVector<PageParameter> parameters;  // Group
    PageControl control;                // Control
};

struct PageSection {
    QString caption;
    QVector<PageParameter> parameters;
};

struct PageAction {
    QString name;
    QString type;
    QString value;
    QString condition;
};

struct PageCondition {
    QString name;
    QString type;
    QString value;
    QString operand;
    QString text;
};

struct PageList {
    QString name;
    QString condition;
    QStringList onFail;
    QStringList onComplete;
    QStringList actions;
};

struct Page {
    QString caption;
    QString onCreate;
    int width = 0;
    int height = 0;
    QVector<FormItem> items;
    // The register parameters, when the form holds an ECRParams element.
    bool hasRegisterParameters = false;
    QVector<PageSection> sections;
    QVector<PageControl> sideControls;
    QHash<QString, PageAction> actions;
    QHash<QString, PageCondition> conditions;
    QHash<QString, PageList> lists;
};

// Reads a page; false with the reason in `error` when the text is not a page
// this library can show (not XML, another root, no form, an unknown parameter
// or control type, a parameter without a name).
bool parsePage(const QString &text, Page *page, QString *error);

// The names a text lists, separated by blanks.
QStringList namesIn(const QString &text);

}  // namespace Formdeck
