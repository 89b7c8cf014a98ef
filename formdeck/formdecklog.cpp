/*
 * Defines the log category under the name that logging rules match.
 */
#include "formdecklog.h"

Q_LOGGING_CATEGORY(formdeckLog, "formdeck")
