// Walking a UTF-8 text by sentences or by user-perceived characters one boundary at a time,
// straight over its bytes, and counting characters only as far as a caller needs: the chunker
// cuts texts of hundreds of megabytes, which must never be copied to UTF-16 or turned into a
// list of every boundary at once.
// Thread rules: a BreakWalker belongs to one thread; the functions may run on any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class BreakIterator;
U_NAMESPACE_END
struct UText;

namespace kestrova {

class BreakWalker {
public:
    enum class Kind {
        sentence,  // the sentence rules of the process's default locale
        character, // extended grapheme clusters
    };

    // Over the bytes of `text`, which must outlive the walker.
    BreakWalker(Kind kind, std::string_view text);
    ~BreakWalker();
    BreakWalker(const BreakWalker&) = delete;
    BreakWalker& operator=(const BreakWalker&) = delete;

    // False when the platform could not walk the text; callers then treat it as one piece (a
    // sentence) or fall back to code points (characters), as they always have.
    bool usable() const { return m_iterator != nullptr; }

    // The next boundary as a byte offset, the first being 0 and the last the text's size; none
    // after the last.
    std::optional<std::size_t> next();

private:
    std::unique_ptr<icu::BreakIterator> m_iterator;
    UText* m_text = nullptr;
    bool m_started = false;
};

// The text's number of user-perceived characters when it is at most `limit`; otherwise some
// number above `limit`, found without walking the rest of the text.
std::size_t characterCountUpTo(std::string_view text, std::size_t limit);

} // namespace kestrova
