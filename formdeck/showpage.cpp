/*
 * Fetches a named page from the driver, parses it and runs it as a modal dialog. A load failure is
 * returned before any dialog is built, so a negative result means nothing was shown.
 */
#include "showpage.h"

#include "formdecklog.h"
#include "formdialog.h"

namespace Formdeck {

int loadPage(const DriverLink &link, const QString &name, Page *page)
{
    int code = 0;
    const QString text = link.formData(name, &code);
    if (code <= 0) {
        qCWarning(formdeckLog, "page %s: the driver gives none (%d)", qUtf8Printable(name), code);
        // A negative code passes through unchanged, while 0 would read as success and so becomes
        // PageUnreadable: -3 stays -3, 0 gives -6.
        return code < 0 ? code : int(PageUnreadable);
    }
    QString why;
    if (!parsePage(text, page, &why)) {
        qCWarning(formdeckLog, "page %s cannot be read: %s", qUtf8Printable(name), qUtf8Printable(why));
        return PageUnreadable;
    }
    return 0;
}

int showPage(const DriverLink &link, const QString &name, QWidget *parent)
{
    Page page;
    const int loaded = loadPage(link, name, &page);
    if (loaded != 0)
        return loaded;
    FormDialog dialog(link, page, parent);
    dialog.create();
    // create() may already have closed the dialog; it is then not run, and its result stands.
    if (!dialog.closed())
        dialog.exec();
    return dialog.result() == QDialog::Accepted ? Accepted : Cancelled;
}

}  // namespace Formdeck
