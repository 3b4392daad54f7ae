// The one thread that talks to the credential store: keyring calls never run on the main
// thread (an unlock prompt of the Secret Service would freeze the window), run one after
// another in the order asked, and always on the same thread, which lives until the process
// ends, so the keyring library's per-thread state is made once and stays owned. That thread is
// one serial queue, never destroyed.
// Thread rules: worker(), post() and call() may be used from any thread; a job must not post
// to the worker and wait for that job itself.
#pragma once

#include "KestrovaApp/state/BackgroundWork.h"

#include <functional>
#include <future>
#include <memory>

namespace vantorel::KeyringWorker {

// The keyring's serial queue, for runInBackground.
Worker worker();

// Runs the job on the keyring thread; returns at once.
void post(std::function<void()> job);

// Runs the job on the keyring thread and waits for its result (for a worker that needs a key
// on its way, never for the main thread).
template <typename Result> Result call(std::function<Result()> job) {
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(job));
    auto result = task->get_future();
    post([task] { (*task)(); });
    return result.get();
}

} // namespace vantorel::KeyringWorker
