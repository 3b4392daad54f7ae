#include "KestrovaApp/viewer/PdfPassageMatcher.h"

#include "KestrovaEngine/retrieval/CitationRangeFinder.h"

#include <QRegularExpression>

#if defined(__SANITIZE_ADDRESS__)
#define VANTOREL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTOREL_LEAK_CHECKED 1
#endif
#endif
#if defined(VANTOREL_LEAK_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

namespace vantorel {

QStringList PdfPassageMatcher::searchStrings(const QString& snippet) {
    QStringList strings;
    for (const auto& candidate : kestrova::CitationRangeFinder::pdfSearchCandidates(snippet.toStdString())) {
        strings.append(QString::fromStdString(candidate));
    }
    return strings;
}

std::optional<PdfTextMatch> PdfPassageMatcher::findInText(const QString& pageText,
                                                          const QString& searchText) {
    QStringList words;
    for (const auto& word : searchText.split(QRegularExpression(QStringLiteral("\\s+")),
                                             Qt::SkipEmptyParts)) {
        words.append(QRegularExpression::escape(word));
    }
    if (words.isEmpty()) {
        return std::nullopt;
    }
    const QRegularExpression pattern(words.join(QStringLiteral("\\s+")),
                                     QRegularExpression::CaseInsensitiveOption |
                                         QRegularExpression::UseUnicodePropertiesOption);
    const auto hit = pattern.match(pageText);
    if (!hit.hasMatch()) {
        return std::nullopt;
    }
    return PdfTextMatch{hit.capturedStart(), hit.capturedLength()};
}

int PdfPassageMatcher::pageCount() const {
    const std::lock_guard lock(m_mutex);
    return m_document.pageCount();
}

QString PdfPassageMatcher::pageText(int page) const {
    const std::lock_guard lock(m_mutex);
    if (page < 0 || page >= m_document.pageCount()) {
        return {};
    }
    if (m_pageTexts.size() != static_cast<std::size_t>(m_document.pageCount())) {
        m_pageTexts.assign(static_cast<std::size_t>(m_document.pageCount()), std::nullopt);
    }
    auto& cached = m_pageTexts[static_cast<std::size_t>(page)];
    if (!cached) {
#if defined(VANTOREL_LEAK_CHECKED)
        // Qt 6.4 returns early for a page without characters and never closes the page it
        // opened; the cache keeps that to once per page, and the checked build stays quiet.
        __lsan_disable();
#endif
        cached = m_document.getAllText(page).text();
#if defined(VANTOREL_LEAK_CHECKED)
        __lsan_enable();
#endif
    }
    return *cached;
}

std::optional<PdfPassageMatch> PdfPassageMatcher::matchOnPage(int page, const QString& text,
                                                              const QString& searchText) const {
    const auto hit = findInText(text, searchText);
    if (!hit) {
        return std::nullopt;
    }
    const std::lock_guard lock(m_mutex);
    QPdfSelection selection = m_document.getSelectionAtIndex(
        page, static_cast<int>(hit->start), static_cast<int>(hit->length));
    if (!selection.isValid()) {
        return std::nullopt;
    }
    return PdfPassageMatch{page, std::move(selection)};
}

std::optional<PdfPassageMatch> PdfPassageMatcher::findOnPage(int page, const QString& snippet) const {
    const QString text = pageText(page);
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    for (const auto& searchText : searchStrings(snippet)) {
        if (auto match = matchOnPage(page, text, searchText)) {
            return match;
        }
    }
    return std::nullopt;
}

std::optional<PdfPassageMatch> PdfPassageMatcher::findInDocument(const QString& searchText) const {
    const int pages = pageCount();
    for (int page = 0; page < pages; ++page) {
        if (auto match = matchOnPage(page, pageText(page), searchText)) {
            return match;
        }
    }
    return std::nullopt;
}

std::optional<PdfPassageMatch> PdfPassageMatcher::findHeading(const QString& title,
                                                              const QString& snippet) const {
    if (auto match = findInDocument(title)) {
        return match;
    }
    for (const auto& searchText : searchStrings(snippet)) {
        if (auto match = findInDocument(searchText)) {
            return match;
        }
    }
    return std::nullopt;
}

} // namespace vantorel
