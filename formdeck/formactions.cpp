// What a page's lists, conditions and actions do.
#include "formdialog.h"

#include "formdecklog.h"
#include "registerparams.h"
#include "searchpanel.h"
#include "servicepanel.h"
#include "showpage.h"

#include <QLabel>
#include <QMessageBox>

namespace Formdeck {

namespace {

// Lists run lists only through change lists and nested pages; deeper than
// this is a page that loops.
const int deepestList = 16;

}  // namespace

// Ties the type text of a page's action to the member function that carries it out; runAction
// looks types up here and fails on one that is absent. The table is built on the first call and
// shared by the dialogs after that, so it holds member pointers and nothing of a particular
// dialog. The three types that open a page share showNested, since the page to open comes from the
// action's value and not from its type.
const QHash<QString, FormDialog::Handler> &FormDialog::handlers()
{
    static const QHash<QString, Handler> table = {
        {QStringLiteral("CloseAccept"), &FormDialog::closeAccept},
        {QStringLiteral("CloseReject"), &FormDialog::closeReject},
        {QStringLiteral("SaveSettingsBlob"), &FormDialog::saveSettingsBlob},
        {QStringLiteral("RestoreSettingsBlob"), &FormDialog::restoreSettingsBlob},
        {QStringLiteral("ApplySettings"), &FormDialog::applySettings},
        {QStringLiteral("RefreshSettings"), &FormDialog::refreshSettings},
        {QStringLiteral("EnableControl"), &FormDialog::enableControl},
        {QStringLiteral("DisableControl"), &FormDialog::disableControl},
        {QStringLiteral("RefreshResult"), &FormDialog::refreshResult},
        {QStringLiteral("RefreshParamList"), &FormDialog::refreshParamList},
        {QStringLiteral("ShowInfoLine"), &FormDialog::showInfoLine},
        {QStringLiteral("DoTest"), &FormDialog::doTest},
        {QStringLiteral("ShowECRParams"), &FormDialog::showNested},
        {QStringLiteral("ShowSearchPage"), &FormDialog::showNested},
        {QStringLiteral("ShowServicePage"), &FormDialog::showNested},
        {QStringLiteral("CheckActualECRModel"), &FormDialog::checkActualModel},
        {QStringLiteral("About"), &FormDialog::about},
        {QStringLiteral("ApplyParameters"), &FormDialog::applyParameters},
        {QStringLiteral("ExportECRParams"), &FormDialog::exportParameters},
        {QStringLiteral("ImportECRParams"), &FormDialog::importParameters},
        {QStringLiteral("InitSearchPageWithUDPPort"), &FormDialog::initSearchPage},
        {QStringLiteral("InitServicePage"), &FormDialog::initServicePage},
    };
    return table;
}

// A list that is missing or nested too deep returns false before its OnFail and OnComplete are
// reached, because those belong to a list that has started.
bool FormDialog::runList(const QString &name)
{
    const auto found = page_.lists.constFind(name);
    if (found == page_.lists.constEnd()) {
        qCWarning(formdeckLog, "page %s has no list %s", qUtf8Printable(page_.caption), qUtf8Printable(name));
        return false;
    }
    // The count starts at 0, so sixteen lists can be under way inside one another and the
    // seventeenth is refused. Without the limit, a change list that refreshes the settings would
    // start itself again until the stack ran out.
    if (depth_ >= deepestList) {
        qCWarning(formdeckLog, "list %s: lists run each other too deep", qUtf8Printable(name));
        return false;
    }
    ++depth_;
    const PageList list = *found;
    const bool admitted = list.condition.isEmpty() || holds(list.condition);
    const bool done = admitted && runActions(list.actions);
    // A condition that does not hold is an ordinary outcome and is not logged, though it leads to
    // OnFail just as a failed action does.
    if (admitted && !done)
        qCWarning(formdeckLog, "list %s failed", qUtf8Printable(name));
    // The results of OnFail and OnComplete are dropped: the caller learns only how the main
    // actions went. Both run before the depth is lowered, so lists they set off still count as
    // nested.
    if (!done)
        runActions(list.onFail);
    runActions(list.onComplete);
    --depth_;
    return done;
}

// Order matters, as the first failure ends the run: with A, B and C, a failing B means C is not
// tried. No names at all counts as success.
bool FormDialog::runActions(const QStringList &names)
{
    for (const QString &name : names)
        if (!runAction(name))
            return false;
    return true;
}

// A missing action, a condition that does not hold and an unknown type return false alike, and
// each ends the list that named the action.
bool FormDialog::runAction(const QString &name)
{
    const auto found = page_.actions.constFind(name);
    if (found == page_.actions.constEnd()) {
        qCWarning(formdeckLog, "page %s has no action %s", qUtf8Printable(page_.caption), qUtf8Printable(name));
        return false;
    }
    const PageAction action = *found;
    // An action held back by its condition counts as failed, not as skipped. In a list of A, B and
    // C where B's condition does not hold, A runs, C does not, and OnFail follows.
    if (!action.condition.isEmpty() && !holds(action.condition))
        return false;
    const auto handler = handlers().constFind(action.type);
    if (handler == handlers().constEnd()) {
        qCWarning(formdeckLog, "action %s has the unknown type \"%s\"", qUtf8Printable(name),
                  qUtf8Printable(action.type));
        return false;
    }
    // The handler is an iterator into the table, so it is dereferenced first to get the member
    // pointer that is then called on this dialog.
    return (this->**handler)(action);
}

// Both condition types are brought down to one text, which operandHolds then judges. A condition
// that is missing or of an unknown type does not hold.
bool FormDialog::holds(const QString &conditionName)
{
    const auto found = page_.conditions.constFind(conditionName);
    if (found == page_.conditions.constEnd()) {
        qCWarning(formdeckLog, "page %s has no condition %s", qUtf8Printable(page_.caption),
                  qUtf8Printable(conditionName));
        return false;
    }
    const PageCondition &condition = *found;
    QString value;
    if (condition.type == QLatin1String("CheckRC")) {
        // The code becomes decimal text because operands compare texts: code 0 equals a condition
        // whose text is 0.
        value = QString::number(link_.resultCode());
    } else if (condition.type == QLatin1String("ParamCheck")) {
        // A parameter the page does not show is read from the settings.
        const ParameterEditor *shown = editor(condition.value);
        value = shown ? shown->value() : link_.setting(condition.value);
    } else {
        qCWarning(formdeckLog, "condition %s has the unknown type \"%s\"", qUtf8Printable(conditionName),
                  qUtf8Printable(condition.type));
        return false;
    }
    return operandHolds(condition, value);
}

// Compares texts and not numbers, so with Equal the value 01 does not match 1. An unknown operand
// is logged and does not hold.
bool FormDialog::operandHolds(const PageCondition &condition, const QString &value)
{
    if (condition.operand == QLatin1String("Equal"))
        return value == condition.text;
    if (condition.operand == QLatin1String("IsNumber")) {
        bool number = false;
        // Only the success flag is wanted. A whole number such as -5 passes; empty text, 1.5 or a
        // number beyond 64 bits does not.
        value.toLongLong(&number);
        return number;
    }
    // The set is the condition's text split at blanks and matched by whole words: in the set 1 2
    // 10 the value 10 is found and 0 is not. An empty value is in no set.
    if (condition.operand == QLatin1String("InSet"))
        return namesIn(condition.text).contains(value);
    qCWarning(formdeckLog, "condition %s has the unknown operand \"%s\"", qUtf8Printable(condition.name),
              qUtf8Printable(condition.operand));
    return false;
}

// Closing does not end the list: the action succeeds, and the actions named after it still run on
// the closed dialog.
bool FormDialog::closeAccept(const PageAction &)
{
    accept();
    return true;
}

bool FormDialog::closeReject(const PageAction &)
{
    reject();
    return true;
}

// Keeps the driver's settings text in this dialog for restoreSettingsBlob. An empty text counts as
// a failed read, and it also replaces whatever an earlier save had kept.
bool FormDialog::saveSettingsBlob(const PageAction &)
{
    savedSettings_ = link_.settingsText();
    settingsSaved_ = !savedSettings_.isEmpty();
    return settingsSaved_;
}

// The saved text is kept, so it can be restored more than once. Only the driver gets it: the
// editors show their old values until refreshSettings runs.
bool FormDialog::restoreSettingsBlob(const PageAction &)
{
    if (!settingsSaved_) {
        qCWarning(formdeckLog, "no settings were saved to restore");
        return false;
    }
    return link_.putSettingsText(savedSettings_) == 0;
}

bool FormDialog::applySettings(const PageAction &)
{
    return link_.applySettings() == 0;
}

// Every setting's choices and value afresh, then the change lists, so that
// the controls that depend on a value follow it.
bool FormDialog::refreshSettings(const PageAction &)
{
    // Choices go in before the value, so that the value is set against the new list and not the
    // old one.
    for (ParameterEditor *editor : editors_) {
        const QString name = editor->parameter().name;
        if (editor->parameter().type == QLatin1String("List"))
            editor->setChoices(link_.settingChoices(name));
        editor->setValue(link_.setting(name));
    }
    // A second loop, so that the change lists start only when the editors hold their fresh values;
    // a condition on another parameter would otherwise judge a stale one. A change list that fails
    // does not fail the refresh.
    for (ParameterEditor *editor : editors_)
        runChangeLists(editor);
    return true;
}

// Names the page does not show (other platforms' settings) are passed over.
bool FormDialog::enableControl(const PageAction &action)
{
    for (const QString &name : namesIn(action.value))
        if (ParameterEditor *shown = editor(name))
            shown->setAvailable(true);
    return true;
}

// The value may give several names parted by blanks. They are looked up among the parameter
// editors only, so the name of a button has no effect here.
bool FormDialog::disableControl(const PageAction &action)
{
    for (const QString &name : namesIn(action.value))
        if (ParameterEditor *shown = editor(name))
            shown->setAvailable(false);
    return true;
}

bool FormDialog::refreshResult(const PageAction &)
{
    setResult(link_.statusDescription());
    return true;
}

// Renews the choices alone and leaves setting the value to refreshSettings; no change lists are
// run from here.
bool FormDialog::refreshParamList(const PageAction &action)
{
    for (const QString &name : namesIn(action.value))
        if (ParameterEditor *shown = editor(name))
            shown->setChoices(link_.settingChoices(name));
    return true;
}

// The register's description under the test's result; the register is asked
// while it is connected.
bool FormDialog::showInfoLine(const PageAction &)
{
    QString line;
    {
        // The inner braces end the session, and with it the connection, before the result line is
        // changed.
        const DeviceSession session(link_);
        line = link_.infoLine();
    }
    // Appends to what is there: a result of OK becomes OK, a line break and the description. With
    // no earlier text the description stands alone.
    setResult(resultText().isEmpty() ? line : resultText() + QLatin1Char('\n') + line);
    return true;
}

// The description is read after the test so that it tells of this test, and it is shown on failure
// too. A result other than 0 fails the action, so the list goes to its OnFail.
bool FormDialog::doTest(const PageAction &)
{
    const int code = link_.test();
    setResult(link_.statusDescription());
    return code == 0;
}

// The register names its own model; when the driver knows it by another
// number than the chosen one, the result line says so and the user decides.
bool FormDialog::checkActualModel(const PageAction &)
{
    // This check returns true on each path, so it never stops its list. A failed reading or a
    // number of 0 or less leaves nothing to compare.
    int actual = 0;
    if (link_.getInt(QStringLiteral("Model"), &actual) != 0 || actual <= 0)
        return true;
    // The editor's value comes first, as it is what the user sees; the setting stands in on a page
    // that does not show the model.
    const ParameterEditor *model = editor(QStringLiteral("Model"));
    const QString chosen = model ? model->value() : link_.setting(QStringLiteral("Model"));
    const QString reported = QString::number(actual);
    if (chosen == reported)
        return true;
    QString reportedLabel, chosenLabel;
    for (const Choice &choice : link_.settingChoices(QStringLiteral("Model"))) {
        if (choice.value == reported)
            reportedLabel = choice.label;
        if (choice.value == chosen)
            chosenLabel = choice.label;
    }
    // A model absent from the driver's choices, or one with an empty label, has no name to show,
    // so no note is made.
    if (reportedLabel.isEmpty())
        return true;
    qCInfo(formdeckLog, "the register is model %d, not %s", actual, qUtf8Printable(chosen));
    // Both labels go into one arg call, which fills the places together, so a percent sign and
    // digit inside a label is not taken for a place. A chosen model without a label is shown by
    // its number.
    const QString note = tr("ККТ сообщает модель «%1», выбрана «%2»")
                             .arg(reportedLabel, chosenLabel.isEmpty() ? chosen : chosenLabel);
    setResult(resultText() + QLatin1Char('\n') + note);
    return true;
}

bool FormDialog::about(const PageAction &)
{
    QMessageBox::about(this, tr("О программе"),
                       tr("%1\nВерсия драйвера: %2").arg(link_.driverName(), link_.driverVersion()));
    return true;
}

// The action's value names the page. Only a negative outcome fails the action; 0, which is
// QDialog's code for a rejected dialog, passes.
bool FormDialog::showNested(const PageAction &action)
{
    const int outcome = showPage(link_, action.value, this);
    return outcome >= 0;
}

// The panel exists only on a page with register parameters. Elsewhere this action, like the export
// and the import below, fails and ends its list.
bool FormDialog::applyParameters(const PageAction &)
{
    return registerParams_ && registerParams_->apply();
}

bool FormDialog::exportParameters(const PageAction &)
{
    return registerParams_ && registerParams_->exportToFile();
}

bool FormDialog::importParameters(const PageAction &)
{
    return registerParams_ && registerParams_->importFromFile();
}

// Fails on a page without a SearchPage control, since buildControl makes the panel only for one.
bool FormDialog::initSearchPage(const PageAction &)
{
    if (!search_)
        return false;
    search_->init();
    return true;
}

// Needs a ServicePage control on the page in the same way.
bool FormDialog::initServicePage(const PageAction &)
{
    if (!service_)
        return false;
    service_->refresh();
    return true;
}

}  // namespace Formdeck
