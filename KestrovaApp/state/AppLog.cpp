/*
 * Defines the logging category that the application's warnings are written to.
 */
#include "KestrovaApp/state/AppLog.h"

namespace vantorel {
Q_LOGGING_CATEGORY(appLog, "vantorel.app")
}
