#include "KestrovaEngine/ingestion/TextBreaks.h"

#include <algorithm>

#include <unicode/brkiter.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

// One prototype of each kind per thread; every walker works on its own clone, so walkers over
// a paragraph and over one of its words never disturb each other.
const icu::BreakIterator* prototype(BreakWalker::Kind kind) {
    auto make = [](BreakWalker::Kind k) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            k == BreakWalker::Kind::sentence
                ? icu::BreakIterator::createSentenceInstance(icu::Locale::getDefault(), status)
                : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_FAILURE(status) ? nullptr : std::move(it);
    };
    thread_local std::unique_ptr<icu::BreakIterator> sentences = make(BreakWalker::Kind::sentence);
    thread_local std::unique_ptr<icu::BreakIterator> characters =
        make(BreakWalker::Kind::character);
    return kind == BreakWalker::Kind::sentence ? sentences.get() : characters.get();
}

// Below this size a text is counted the ordinary way; above it only as far as needed.
constexpr std::size_t kCountedWhole = 1 << 16;

} // namespace

BreakWalker::BreakWalker(Kind kind, std::string_view text) {
    const icu::BreakIterator* model = prototype(kind);
    if (model == nullptr) {
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    m_text = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status)) {
        m_text = nullptr;
        return;
    }
    std::unique_ptr<icu::BreakIterator> iterator(model->clone());
    if (!iterator) {
        return;
    }
    iterator->setText(m_text, status);
    if (U_FAILURE(status)) {
        return;
    }
    m_iterator = std::move(iterator);
}

BreakWalker::~BreakWalker() {
    m_iterator.reset(); // it holds a shallow reference to the text
    if (m_text != nullptr) {
        utext_close(m_text);
    }
}

std::optional<std::size_t> BreakWalker::next() {
    if (!m_iterator) {
        return std::nullopt;
    }
    int32_t p = m_started ? m_iterator->next() : m_iterator->first();
    m_started = true;
    if (p == icu::BreakIterator::DONE) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(p);
}

std::size_t characterCountUpTo(std::string_view text, std::size_t limit) {
    if (text.size() <= kCountedWhole || text.size() <= limit) {
        return unicode::graphemeCount(text);
    }
    BreakWalker walker(BreakWalker::Kind::character, text);
    if (walker.usable()) {
        std::size_t count = 0;
        walker.next(); // the boundary at 0
        while (walker.next()) {
            if (++count > limit) {
                return count;
            }
        }
    }
    // Few characters in many bytes (or no walker): the exact count.
    return unicode::graphemeCount(text);
}

} // namespace kestrova
