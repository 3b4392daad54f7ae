#include "bench/common/Arguments.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace kestrova::bench {

std::optional<int> parseCount(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
        text.front() == '-') {
        return std::nullopt;
    }
    return value;
}

int positionalCount(int argc, char** argv, int position, const char* name, int fallback,
                    int minimum, const char* usage) {
    if (position >= argc) {
        return fallback;
    }
    std::optional<int> value = parseCount(argv[position]);
    if (value && *value >= minimum) {
        return *value;
    }
    const std::string program = std::filesystem::path(argv[0]).filename().string();
    std::fprintf(stderr, "%s: %s needs a whole number of at least %d, not '%s'\nusage: %s\n",
                 program.c_str(), name, minimum, argv[position], usage);
    std::exit(2);
}

} // namespace kestrova::bench
