// A local engine setup run as AppState holds it: started, cancelled, awaited and known by its id.
// The run itself lives beside the other runs.
#pragma once

#include "KestrovaEngine/platform/WebAddress.h"

#include <QFuture>
#include <QUuid>

#include <chrono>
#include <optional>

namespace vantorel {

class SetupTask {
public:
    // Where the run installs the engine from and how long it waits for the server.
    struct Settings {
        std::optional<kestrova::WebAddress> archiveURL;
        std::chrono::milliseconds serverReadyTimeout{15000};
    };
    virtual ~SetupTask() = default;

    virtual const QUuid& runId() const = 0;
    // Queues the run's first step; nothing changes before the event loop runs it.
    virtual void start() = 0;
    // The task's cancellation: every wait of the run ends early and its next check fails.
    virtual void cancel() = 0;
    // Finishes when the run's task has ended, whichever way.
    virtual QFuture<void> finished() = 0;
};

} // namespace vantorel
