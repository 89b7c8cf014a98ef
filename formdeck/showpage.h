#pragma once

#include "driverlink.h"
#include "page.h"

class QWidget;

namespace Formdeck {

// What the entry point returns: 1 accepted, 0 cancelled, negative when the
// dialog could not be shown (a driver's own negative page result passes through).
enum Outcome : int {
    Accepted = 1,
    Cancelled = 0,
    PageUnreadable = -6,  // not a page: the driver's "Недопустимое значение"
    NoWindowSystem = -23, // no widgets in this process: "Ошибка инициализации"
};

// Fetches and reads a page; on failure logs why and returns the outcome to
// report (the adapter's negative code or PageUnreadable), else 0.
int loadPage(const DriverLink &link, const QString &name, Page *page);

// Shows a page as a modal dialog over `parent` and returns its outcome.
int showPage(const DriverLink &link, const QString &name, QWidget *parent);

}  // namespace Formdeck
