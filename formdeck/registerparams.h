#pragma once

#include "driverlink.h"
#include "page.h"

#include <QVector>
#include <QWidget>

#include <memory>

class QLabel;
class QTabWidget;

namespace Formdeck {

class ParameterEditor;

// The register parameters page's ECRParams element: one tab a section, each
// parameter the model supports read from the register when its tab is first
// shown, changed ones written back on apply. The device stays connected while
// the panel lives.
class RegisterParamsPanel : public QWidget
{
    Q_OBJECT
public:
    RegisterParamsPanel(const DriverLink &link, const QVector<PageSection> &sections, QWidget *parent);
    ~RegisterParamsPanel() override;

    // The editor of a parameter the model supports, or null.
    ParameterEditor *editor(const RegisterParameter &parameter) const;
    QString statusText() const;

    // Writes every changed value; stops at the first the register refuses.
    bool apply();
    bool exportToFile();
    bool importFromFile();
    // The file work without its dialogs.
    bool exportTo(const QString &path);
    bool importFrom(const QString &path);

private:
    struct Row {
        ParameterEditor *editor = nullptr;
        RegisterParameter parameter;
        int section = 0;
        bool read = false;
        QString original;
    };

    void readSection(int section);
    void readAll();
    void setStatus(const QString &text);

    const DriverLink &link_;
    std::unique_ptr<DeviceSession> session_;
    QVector<Row> rows_;
    QVector<bool> sectionRead_;
    QTabWidget *tabs_ = nullptr;
    QLabel *status_ = nullptr;
};

}  // namespace Formdeck
