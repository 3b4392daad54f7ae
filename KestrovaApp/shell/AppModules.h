// What the folders below the shell need wired before the first AppState or QML engine: each
// role folder's QML module registered (the libraries have no plugin to do it) and the runs'
// starts installed in the state, which links nothing of the runs above it.
// Thread rules: main thread only.
#pragma once

namespace vantorel {

// Registers the modules "Vantorel.Controls", "Vantorel.State", "Vantorel.Viewer",
// "Vantorel.Setup", "Vantorel.Onboarding", "Vantorel.MainWindow" and "Vantorel.Shell" and
// installs the run starts. Once is enough; later calls do nothing. Engines then add the import
// path "qrc:/" and load qrc:/Vantorel/<Module>/<File>.qml.
void registerAppModules();

} // namespace vantorel
