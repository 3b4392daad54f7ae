// Output helpers of the measuring programs: one compact JSON object per line on standard
// output, flushed at once, and rounding of the printed figures.
// Thread rules: printLine may be called from one thread at a time.
#pragma once

#include <exception>
#include <string>

#include <nlohmann/json.hpp>

namespace kestrova::bench {

// Writes the object as one line; invalid UTF-8 in a text is replaced, never fatal.
void printLine(const nlohmann::ordered_json& line);

double rounded(double value, int decimals);

// The text of a thrown error as the import reports it: an engine error's description.
std::string errorText(std::exception_ptr error);

} // namespace kestrova::bench
