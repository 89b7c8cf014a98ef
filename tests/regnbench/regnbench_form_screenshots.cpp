// Renders the driver window's form, once per page and once per tab and inner
// stacked page under it, to <folder>/<object name>.png; with --check, reads
// the pictures back and checks them (see windowshots.h).
#include "regnbenchresources.h"
#include "ui_regnmainwindow.h"
#include "windowshots.h"

#include <list>

namespace {

std::unique_ptr<QMainWindow> formWindow()
{
    auto window = std::make_unique<QMainWindow>();
    Ui_RegnMainWindow ui;
    ui.setupUi(window.get());
    return window;
}

// Makes every stack and tab widget above `target` show the way down to it.
void reveal(QWidget *target)
{
    for (QWidget *child = target; child && child->parentWidget(); child = child->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(child->parentWidget());
        if (!stack)
            continue;
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
    }
}

// The pages of the section stack, then every tab page and inner stacked page.
std::vector<WindowShot> formShots()
{
    initRegnBenchResources();
    const std::unique_ptr<QMainWindow> probe = formWindow();
    QStringList names;
    auto *sections = probe->findChild<QStackedWidget *>("stackedWidgetMain");
    for (int i = 0; i < sections->count(); ++i)
        names << sections->widget(i)->objectName();
    for (const QTabWidget *tabs : probe->findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i)
            names << tabs->widget(i)->objectName();
    for (const QStackedWidget *stack : probe->findChildren<QStackedWidget *>())
        if (stack != sections && !qobject_cast<QTabWidget *>(stack->parentWidget()))
            for (int i = 0; i < stack->count(); ++i)
                names << stack->widget(i)->objectName();

    static std::list<QByteArray> kept;  // the shots' names outlive this list
    std::vector<WindowShot> shots;
    for (const QString &name : names) {
        kept.push_back(name.toLatin1());
        const QString target = name;
        shots.push_back({kept.back().constData(), [target] {
                             std::unique_ptr<QMainWindow> window = formWindow();
                             reveal(window->findChild<QWidget *>(target));
                             return std::unique_ptr<QWidget>(std::move(window));
                         }});
    }
    return shots;
}

}  // namespace

int main(int argc, char **argv)
{
    return windowShotsMain(argc, argv, "regnbench_form_screenshots", formShots);
}
