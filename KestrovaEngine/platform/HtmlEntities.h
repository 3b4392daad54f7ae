// The character that a named HTML character reference ("amp" of "&amp;") stands for, from
// libxml2's table of the HTML 4 names.
// Thread rules: a pure function over a constant table, callable from any thread.
#pragma once

#include <optional>
#include <string>

namespace kestrova {

// Names are case-sensitive ("AElig" and "aelig" differ); none for an unknown name.
std::optional<char32_t> htmlNamedEntity(const std::string& name);

} // namespace kestrova
