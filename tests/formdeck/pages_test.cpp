// Pages the dialog cannot read, and actions it cannot run: each gives a log
// line and a failure, never a crash. Through the library's entry point and
// through the dialog itself.
#include "fakeadapter.h"
#include "formdialog.h"
#include "modalanswer.h"
#include "showpage.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <thread>

namespace {

// The dialog's log lines while it lives.
class DialogLog
{
public:
    // Qt has a single message handler for the process, so the previous one is kept and put back by
    // the destructor. Instances therefore have to end in the reverse order of their creation.
    DialogLog() { previous_ = qInstallMessageHandler(&DialogLog::collect); }
    ~DialogLog() { qInstallMessageHandler(previous_); }
    QString text() const { return lines().join('\n'); }

private:
    // The handler is a plain function with no object to write to, so the lines sit in a function
    // static. They outlive each DialogLog, which is why the tests call clear() right after making
    // one.
    static QStringList &lines()
    {
        static QStringList collected;
        return collected;
    }
    static void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        // Only the "formdeck" category is collected. Messages of other categories are dropped
        // while the collector is installed, not passed on to the previous handler.
        if (context.category && QLatin1String(context.category) == QLatin1String("formdeck"))
            lines() << message;
    }
    QtMessageHandler previous_;

public:
    static void clear() { lines().clear(); }
};

// Wraps a form and optional actions in the page envelope. An empty form still gives well-formed
// XML, which is how the "no form" row reaches the check for a missing Form and not the XML error.
std::string page(const std::string &form, const std::string &actions = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ULVAR_GUI version=\"1.0\">" + form
           + "<SideControls/><Actions>" + actions + "</Actions></ULVAR_GUI>";
}

const std::string goodForm = "<Form Caption=\"Страница\" OnCreate=\"OnCreate\"><Control Name=\"Result\" "
                             "Type=\"ROString\" Caption=\"Результат:\"/></Form>";

using Entry = int (*)(const wchar_t *, Nox::UnifiedDriver::AbstractUnifiedDriver *);

// Looks up the exported function in the built library, loaded on the first call and kept for the
// process. It gives null if the library or the symbol is absent, so tests assert on it before
// calling through it.
Entry entryPoint()
{
    static void *library = dlopen(FORMDECK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<Entry>(dlsym(library, "ShowUDrvProperties")) : nullptr;
}

TEST(BrokenPages, AreRefusedWithALogLineBeforeAnyWindowOpens)
{
    struct Row {
        const char *what;
        std::string text;
        int outcome;
        const char *logged;
    };
    // The rows go from text that does not parse, through a wrong root, to well-formed pages with
    // one bad element or attribute. The logged fragment tells them apart, since the outcome code
    // is the same for all of them.
    const Row rows[] = {
        {"not XML", "<ULVAR_GUI version=\"1.0\"><Form>", Formdeck::PageUnreadable, "not XML"},
        {"another root", "<?xml version=\"1.0\"?><GUI/>", Formdeck::PageUnreadable, "not ULVAR_GUI"},
        {"no form", page(""), Formdeck::PageUnreadable, "no Form"},
        {"unknown parameter type",
         page("<Form><Group><Parameter Name=\"Port\" Type=\"Colour\"/></Group></Form>"), Formdeck::PageUnreadable,
         "unknown type \"Colour\""},
        {"parameter without a name", page("<Form><Group><Parameter Type=\"String\"/></Group></Form>"),
         Formdeck::PageUnreadable, "without a name"},
        {"unknown control type", page("<Form><Control Name=\"X\" Type=\"Slider\"/></Form>"),
         Formdeck::PageUnreadable, "unknown type \"Slider\""},
        {"unknown element in the form", page("<Form><Table/></Form>"), Formdeck::PageUnreadable,
         "unknown element Table"},
        {"empty text", "", Formdeck::PageUnreadable, "not XML"},
    };
    ASSERT_NE(entryPoint(), nullptr) << dlerror();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        FakeAdapter adapter;
        // The entry point is called with a null page name, which the adapter looks up under the
        // empty key.
        adapter.pages[L""] = row.text;
        DialogLog log;
        DialogLog::clear();
        EXPECT_EQ(entryPoint()(nullptr, &adapter), row.outcome);
        EXPECT_NE(log.text().indexOf(row.logged), -1) << log.text().toStdString();
    }

    // No page at all: the adapter's own code; no adapter: refused.
    FakeAdapter none;
    // This adapter has no pages, so GetFormData answers -12, and the entry point must hand that
    // code through unchanged.
    EXPECT_EQ(entryPoint()(nullptr, &none), FakeAdapter::NotSupported);
    EXPECT_EQ(entryPoint()(nullptr, nullptr), Formdeck::PageUnreadable);
}

// Each broken step stands first in OnCreate, before an action that would fill
// the Result line: the list stops there and its OnFail runs.
TEST(BrokenActions, FailTheirListWithALogLine)
{
    struct Row {
        const char *what;
        std::string actions;
        const char *logged;
    };
    // Fallback shows the adapter's info line, "fake register". Finding exactly that text in the
    // result line later proves that OnFail ran and that Fill did not overwrite it.
    const std::string tail = "<Action Name=\"Fill\" Type=\"RefreshResult\"/><Action Name=\"Fallback\" "
                             "Type=\"ShowInfoLine\"/>";
    // Puts the row's own definitions before a list that runs Broken and then Fill. With an empty
    // argument Broken is never defined, which is the "no such action" case.
    auto list = [](const std::string &extra) {
        return extra + "<List Name=\"OnCreate\" OnFail=\"Fallback\">Broken Fill</List>";
    };
    const Row rows[] = {
        {"unknown action type", list("<Action Name=\"Broken\" Type=\"FormatDisk\"/>"), "unknown type \"FormatDisk\""},
        {"no such action", list(""), "has no action Broken"},
        {"no such condition", list("<Action Name=\"Broken\" Type=\"DoTest\" Condition=\"Missing\"/>"),
         "has no condition Missing"},
        {"unknown condition type",
         list("<Action Name=\"Broken\" Type=\"DoTest\" Condition=\"C\"/><Condition Name=\"C\" Type=\"Weather\" "
              "Operand=\"Equal\">0</Condition>"),
         "unknown type \"Weather\""},
        {"unknown operand",
         list("<Action Name=\"Broken\" Type=\"DoTest\" Condition=\"C\"/><Condition Name=\"C\" Type=\"CheckRC\" "
              "Operand=\"Near\">0</Condition>"),
         "unknown operand \"Near\""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        FakeAdapter adapter;
        const Formdeck::DriverLink link(&adapter);
        Formdeck::Page parsed;
        QString why;
        // Parsing has to succeed for every row: an unknown action type, a missing condition or a
        // bad operand is reported when the list runs, not when the page is read. A parser that
        // refused them would stop the test here.
        ASSERT_TRUE(Formdeck::parsePage(QString::fromStdString(page(goodForm, tail + row.actions)), &parsed, &why))
            << why.toStdString();
        DialogLog log;
        DialogLog::clear();
        Formdeck::FormDialog dialog(link, parsed);
        // OnCreate has run by the time create() returns, so the log and the result line can be
        // checked without showing the dialog or entering a modal loop.
        dialog.create();
        EXPECT_NE(log.text().indexOf(row.logged), -1) << log.text().toStdString();
        EXPECT_NE(log.text().indexOf("list OnCreate failed"), -1) << log.text().toStdString();
        EXPECT_EQ(dialog.resultText(), "fake register") << "only OnFail wrote the line";
        // Three rows use a DoTest action whose condition cannot be evaluated. The zero count shows
        // that such a condition stops the action before it reaches the driver.
        EXPECT_EQ(adapter.tests, 0);
    }
}

TEST(BrokenActions, AMissingListIsLoggedAndTheDialogStillCloses)
{
    FakeAdapter adapter;
    adapter.pages[L""] = page("<Form Caption=\"Страница\" OnCreate=\"Nowhere\"/>");
    ASSERT_NE(entryPoint(), nullptr);
    DialogLog log;
    DialogLog::clear();
    // The answer is set up before the entry point is called, because that call does not return
    // until the dialog is closed. Rejecting the dialog is what yields Cancelled.
    ModalAnswer close("Cancel");
    close.inspect([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    EXPECT_EQ(entryPoint()(nullptr, &adapter), Formdeck::Cancelled);
    EXPECT_NE(log.text().indexOf("has no list Nowhere"), -1) << log.text().toStdString();
}

// Widgets live in the window thread only: a driver asked from another
// thread gets a refusal, not a dialog that would take the program down.
TEST(BrokenPages, ADialogAskedForFromAnotherThreadIsRefused)
{
    ASSERT_NE(entryPoint(), nullptr);
    FakeAdapter adapter;
    // The page is a valid one, so the refusal can come only from the calling thread and not from
    // the page's content.
    adapter.pages[L""] = page(goodForm);
    int outcome = 0;
    std::thread caller([&] { outcome = entryPoint()(nullptr, &adapter); });
    // The join comes before outcome is read, so the write in the other thread is complete and
    // visible here.
    caller.join();
    EXPECT_EQ(outcome, Formdeck::NoWindowSystem);
}

}  // namespace
