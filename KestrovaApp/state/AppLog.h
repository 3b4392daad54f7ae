// The application's logging category ("vantorel.app"): the few warnings it writes, which a
// user or a test can silence or route by category.
#pragma once

#include <QLoggingCategory>

namespace vantorel {
Q_DECLARE_LOGGING_CATEGORY(appLog)
}
