#pragma once

#include <QLoggingCategory>

// The dialog's log lines: every page it cannot read and every action that
// fails, in the log of whichever program shows the dialog.
Q_DECLARE_LOGGING_CATEGORY(formdeckLog)
