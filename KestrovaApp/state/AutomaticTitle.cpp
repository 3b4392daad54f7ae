#include "KestrovaApp/state/AutomaticTitle.h"

#include "KestrovaEngine/platform/UnicodeText.h"

#include <algorithm>

namespace vantorel {

namespace {

constexpr std::size_t titleCharacters = 36;

} // namespace

std::string automaticTitle(const std::string& question) {
    std::string title = question;
    std::replace(title.begin(), title.end(), '\n', ' ');
    title = kestrova::unicode::trim(title);
    if (kestrova::unicode::graphemeCount(title) > titleCharacters) {
        title = kestrova::unicode::graphemePrefix(title, titleCharacters) + "...";
    }
    return title;
}

} // namespace vantorel
