#pragma once

#include "driverlink.h"
#include "page.h"
#include "parametereditor.h"

#include <QDialog>
#include <QHash>
#include <QVector>

class QLabel;

namespace Formdeck {

class RegisterParamsPanel;
class SearchPanel;
class ServicePanel;

// One page as a modal dialog: the form's groups of settings (or the register
// parameters' tabs, or a whole-page panel), the buttons down the side, and
// the page's lists of actions run on creation, on a click and on a change.
class FormDialog : public QDialog
{
    Q_OBJECT
public:
    FormDialog(const DriverLink &link, const Page &page, QWidget *parent = nullptr);
    ~FormDialog() override;

    // Runs the page's OnCreate list, if it has one.
    void create();
    // Runs a list by name: its condition, its actions in order until one
    // fails, then OnFail (when the condition did not hold or an action
    // failed) and OnComplete. Returns whether every action succeeded.
    bool runList(const QString &name);

    ParameterEditor *editor(const QString &name) const;
    QString resultText() const;
    // Whether a list has closed the dialog (its OnCreate, say, before it was shown).
    bool closed() const { return closed_; }
    void done(int result) override;

private:
    using Handler = bool (FormDialog::*)(const PageAction &);
    static const QHash<QString, Handler> &handlers();

    void build();
    QWidget *buildControl(const PageControl &control, QWidget *parent);
    QWidget *buildGroup(const FormItem &group, QWidget *parent);
    void settingEdited(ParameterEditor *editor);
    bool runActions(const QStringList &names);
    bool runAction(const QString &name);
    bool holds(const QString &conditionName);
    bool operandHolds(const PageCondition &condition, const QString &value);
    void setResult(const QString &text);
    void runChangeLists(ParameterEditor *editor);
    // A page of the driver's over this one; false when it cannot be read.
    bool showNested(const PageAction &action);

    // The action types.
    bool closeAccept(const PageAction &);
    bool closeReject(const PageAction &);
    bool saveSettingsBlob(const PageAction &);
    bool restoreSettingsBlob(const PageAction &);
    bool applySettings(const PageAction &);
    bool refreshSettings(const PageAction &);
    bool enableControl(const PageAction &);
    bool disableControl(const PageAction &);
    bool refreshResult(const PageAction &);
    bool refreshParamList(const PageAction &);
    bool showInfoLine(const PageAction &);
    bool doTest(const PageAction &);
    bool checkActualModel(const PageAction &);
    bool about(const PageAction &);
    bool applyParameters(const PageAction &);
    bool exportParameters(const PageAction &);
    bool importParameters(const PageAction &);
    bool initSearchPage(const PageAction &);
    bool initServicePage(const PageAction &);

    const DriverLink &link_;
    Page page_;
    QVector<ParameterEditor *> editors_;
    QLabel *result_ = nullptr;
    RegisterParamsPanel *registerParams_ = nullptr;
    SearchPanel *search_ = nullptr;
    ServicePanel *service_ = nullptr;
    bool settingsSaved_ = false;
    QString savedSettings_;
    int depth_ = 0;
    bool closed_ = false;
};

}  // namespace Formdeck
