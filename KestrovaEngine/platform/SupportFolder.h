// Where the application keeps its files: the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share), under which everything of ours lives in "Vantorel/". The stand-in for the
// user's Application Support folder.
// Thread-safe: reads the environment only.
#pragma once

#include <filesystem>

namespace kestrova {

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; the temporary
// directory when neither can be told.
std::filesystem::path applicationSupportDirectory();

} // namespace kestrova
