// The title a new chat takes from its first question: one line, cut to a length that fits the
// sidebar.
// Thread rules: a pure function, callable from any thread.
#pragma once

#include <string>

namespace vantorel {

// Line feeds become spaces and the ends are trimmed; more than 36 user-perceived characters
// are cut to 36 and "..." follows, so an emoji or an accented letter is never split. An empty
// result means the session keeps its title.
std::string automaticTitle(const std::string& question);

} // namespace vantorel
