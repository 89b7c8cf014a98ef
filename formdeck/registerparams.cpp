/*
 * Shows register parameters in tabs, reads a section from the device when it is first needed and
 * writes back what changed. The constructor makes one Row for each supported parameter, and
 * readSection() fills the editors and remembers their text in `original`. apply() compares against
 * that text and skips rows whose `read` is false. Export and import first read every section, so
 * they do not depend on which tabs were opened.
 */
#include "registerparams.h"

#include "formdecklog.h"
#include "paramfile.h"
#include "parametereditor.h"

#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextStream>
#include <QVBoxLayout>

namespace Formdeck {

namespace {

const QStringList captionTypes = {QStringLiteral("String"), QStringLiteral("StringEx"), QStringLiteral("Date"),
                                  QStringLiteral("Time")};
const QString fileFilter = QStringLiteral("Параметры ККТ (*.txt);;Все файлы (*)");

// The parameter's name is its register number and its type decides the kind: name "200" of type
// List becomes value 200, name "121" of type String becomes caption 121.
RegisterParameter registerParameterOf(const PageParameter &parameter)
{
    RegisterParameter p;
    p.kind = captionTypes.contains(parameter.type) ? RegisterParameter::Caption : RegisterParameter::Value;
    p.number = parameter.name.toInt();
    return p;
}

// The prefix keeps a value and a caption with the same number apart.
QString objectNameOf(const RegisterParameter &p)
{
    return (p.kind == RegisterParameter::Value ? QStringLiteral("value") : QStringLiteral("caption"))
           + QString::number(p.number);
}

}  // namespace

// The link is held by reference and must outlive the panel. The session is made here, ahead of the
// body, because the body already reads the first section.
RegisterParamsPanel::RegisterParamsPanel(const DriverLink &link, const QVector<PageSection> &sections,
                                         QWidget *parent)
    : QWidget(parent), link_(link), session_(new DeviceSession(link))
{
    setObjectName(QStringLiteral("ECRParams"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_, 1);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("ECRParamsStatus"));
    status_->setWordWrap(true);
    layout->addWidget(status_);

    // Each section gets a tab, even one without supported parameters, so a tab's index is also its
    // section's index, as readSection() expects.
    for (int s = 0; s < sections.size(); ++s) {
        auto *scroll = new QScrollArea(tabs_);
        scroll->setWidgetResizable(true);
        auto *page = new QWidget(scroll);
        auto *form = new QFormLayout(page);
        form->setRowWrapPolicy(QFormLayout::WrapLongRows);
        for (const PageParameter &parameter : sections[s].parameters) {
            Row row;
            row.parameter = registerParameterOf(parameter);
            row.section = s;
            if (!link_.parameterSupported(row.parameter))
                continue;
            row.editor = new ParameterEditor(parameter, page);
            // Replaces the bare number that ParameterEditor took from the page as object name.
            row.editor->widget()->setObjectName(objectNameOf(row.parameter));
            row.editor->setCaption(parameter.caption.isEmpty() ? link_.parameterName(row.parameter)
                                                               : parameter.caption);
            form->addRow(row.editor->label(), row.editor->widget());
            rows_.append(row);
        }
        if (form->rowCount() == 0)
            form->addRow(new QLabel(tr("Эта модель не поддерживает параметров раздела"), page));
        scroll->setWidget(page);
        tabs_->addTab(scroll, sections[s].caption);
    }
    // readSection() checks its index against this size, so it must be filled before the first
    // read.
    sectionRead_.fill(false, sections.size());
    if (session_->code() != 0)
        setStatus(link_.statusDescription());
    // Connected only once the tabs exist, since adding the first tab already emits currentChanged;
    // the first section is therefore read explicitly below.
    connect(tabs_, &QTabWidget::currentChanged, this, &RegisterParamsPanel::readSection);
    if (!sections.isEmpty())
        readSection(0);
}

RegisterParamsPanel::~RegisterParamsPanel() = default;

// Kind and number must both match. Null also stands for a parameter the model does not support, so
// callers have to check.
ParameterEditor *RegisterParamsPanel::editor(const RegisterParameter &parameter) const
{
    for (const Row &row : rows_)
        if (row.parameter.kind == parameter.kind && row.parameter.number == parameter.number)
            return row.editor;
    return nullptr;
}

QString RegisterParamsPanel::statusText() const
{
    return status_->text();
}

void RegisterParamsPanel::setStatus(const QString &text)
{
    status_->setText(text);
}

void RegisterParamsPanel::readSection(int section)
{
    // QTabWidget reports -1 when it has no current tab. Returning early for a section already read
    // also keeps the user's edits when a tab is shown again.
    if (section < 0 || section >= sectionRead_.size() || sectionRead_[section])
        return;
    // Set whatever the outcome, so a parameter that fails is not asked for again on the next
    // visit.
    sectionRead_[section] = true;
    int unread = 0;
    QString failure;
    for (Row &row : rows_) {
        if (row.section != section)
            continue;
        // The choices must come before the value: setValue() then finds the matching label instead
        // of adding the bare value as an item.
        if (row.parameter.kind == RegisterParameter::Value && row.editor->parameter().type == QLatin1String("List"))
            row.editor->setChoices(link_.valueChoices(row.parameter.number));
        QString text;
        // A failed row keeps `read` false, so apply() and exportTo() pass it over unless an import
        // fills it. The status line shows the number of failures and the reason of the last.
        if (link_.readParameter(row.parameter, &text) != 0) {
            ++unread;
            failure = link_.statusDescription();
            row.editor->setAvailable(false);
            row.editor->widget()->setToolTip(failure);
            continue;
        }
        row.editor->setValue(text);
        // Taken back from the editor, which may respell the text: a Number read as "61.000000"
        // comes back as "61". Compared with the raw text, an untouched row would look changed and
        // be written.
        row.original = row.editor->value();
        row.read = true;
    }
    if (unread > 0) {
        qCWarning(formdeckLog, "%d register parameters unread: %s", unread, qUtf8Printable(failure));
        setStatus(tr("Не прочитано параметров: %1 (%2)").arg(unread).arg(failure));
    }
}

void RegisterParamsPanel::readAll()
{
    for (int s = 0; s < sectionRead_.size(); ++s)
        readSection(s);
}

bool RegisterParamsPanel::apply()
{
    for (Row &row : rows_) {
        // Rows of a tab that was not opened are unread, so they are not written either.
        if (!row.read || row.editor->value() == row.original)
            continue;
        if (link_.writeParameter(row.parameter, row.editor->value()) != 0) {
            const QString why = link_.statusDescription();
            qCWarning(formdeckLog, "register parameter %s not written: %s",
                      qUtf8Printable(objectNameOf(row.parameter)), qUtf8Printable(why));
            setStatus(tr("Не записан параметр «%1»: %2").arg(row.editor->label()->text(), why));
            return false;
        }
        // Updated row by row, so after a refusal a second apply() skips what was already written
        // and goes on from the refused parameter.
        row.original = row.editor->value();
    }
    return true;
}

bool RegisterParamsPanel::exportToFile()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Экспорт параметров ККТ"), QString(), fileFilter,
                                                      nullptr, QFileDialog::DontUseNativeDialog);
    // A cancelled dialog gives an empty path and counts as success; false means that the export
    // itself failed.
    return path.isEmpty() || exportTo(path);
}

bool RegisterParamsPanel::importFromFile()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Импорт параметров ККТ"), QString(), fileFilter,
                                                      nullptr, QFileDialog::DontUseNativeDialog);
    return path.isEmpty() || importFrom(path);
}

bool RegisterParamsPanel::exportTo(const QString &path)
{
    // Without this only the tabs opened so far would reach the file.
    readAll();
    QVector<ParamEntry> entries;
    // Exports what the editors hold now, including edits not yet written to the register.
    for (const Row &row : rows_)
        if (row.read)
            entries.append({row.parameter, row.editor->value()});
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)
        || file.write(writeParamFile(entries).toUtf8()) < 0) {
        setStatus(tr("Не удалось записать файл %1: %2").arg(path, file.errorString()));
        return false;
    }
    setStatus(tr("Выгружено параметров: %1").arg(entries.size()));
    return true;
}

// Imported values stand in the editors until OK writes them.
bool RegisterParamsPanel::importFrom(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        setStatus(tr("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
        return false;
    }
    QVector<ParamEntry> entries;
    QString why;
    // Parsed before any editor is touched, so a faulty file changes nothing on the page.
    if (!readParamFile(QString::fromUtf8(file.readAll()), &entries, &why)) {
        setStatus(why);
        return false;
    }
    // Has to precede the import: a section read later would overwrite the imported values with the
    // register's, and apply() needs `original` to tell what changed.
    readAll();
    int taken = 0, passed = 0;
    for (const ParamEntry &entry : entries) {
        bool found = false;
        for (Row &row : rows_) {
            // The loop does not stop at a match, so a parameter shown in two sections is set in
            // both.
            if (row.parameter.kind != entry.parameter.kind || row.parameter.number != entry.parameter.number)
                continue;
            row.editor->setValue(entry.text);
            // Brings a row that could not be read back into apply(). Its `original` is still
            // empty, so any text its editor returns other than an empty one counts as changed.
            row.read = true;
            found = true;
        }
        // Counts entries of the file, not rows: three entries of which one is not on the page give
        // 2 and 1.
        found ? ++taken : ++passed;
    }
    setStatus(tr("Загружено параметров: %1, нет на странице: %2").arg(taken).arg(passed));
    return true;
}

}  // namespace Formdeck
