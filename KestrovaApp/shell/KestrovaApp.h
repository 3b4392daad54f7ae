// The top of the application: one process per user (a later start hands its files over and
// exits), the one AppState, the QML engine, the chat windows, files opened with the
// application, and an orderly quit on the last window's close or on SIGTERM, SIGINT or SIGHUP.
// Thread rules: main thread only.
#pragma once

namespace vantorel {

struct KestrovaApp {
    // Runs the application until it quits; the process's exit status.
    static int run(int argc, char** argv);
};

} // namespace vantorel
