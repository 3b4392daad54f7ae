// Finds a cited passage in a PDF for the viewer's highlight: the snippet's search strings, best
// first, matched in a page's text with letter case ignored and any run of white space standing
// for any other (page text breaks lines where the snippet has a space). The highlight is the
// selection of the matched characters: its polygons in page points, origin top-left.
// Thread rules: thread-safe; the document is touched only through its matcher, under the
// matcher's lock, one page's text or selection at a time, so a whole-document search on a worker
// holds a page search on the main thread up for no more than one page. A matcher keeps the page
// texts it read: make a new one when the document loads another file.
#pragma once

#include <QPdfDocument>
#include <QPdfSelection>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
#include <vector>

namespace vantorel {

struct PdfTextMatch {
    qsizetype start = 0;  // UTF-16 index into the page text
    qsizetype length = 0; // UTF-16 units
    bool operator==(const PdfTextMatch&) const = default;
};

struct PdfPassageMatch {
    int page = 0; // zero-based
    QPdfSelection selection;
};

class PdfPassageMatcher {
public:
    explicit PdfPassageMatcher(QPdfDocument& document) : m_document(document) {}

    // The first search string of the snippet found on this page (zero-based), its first place
    // there. None for a page beyond the document, a page without text, or when only other pages
    // hold the passage: a match elsewhere never stands in for the cited page.
    std::optional<PdfPassageMatch> findOnPage(int page, const QString& snippet) const;

    // The first page, in order, that holds the text, and its first place there.
    std::optional<PdfPassageMatch> findInDocument(const QString& text) const;

    // For a heading anchor: its title anywhere in the document, else the first of the snippet's
    // search strings found anywhere.
    std::optional<PdfPassageMatch> findHeading(const QString& title, const QString& snippet) const;

    // The snippet's search strings, in the order they are tried.
    static QStringList searchStrings(const QString& snippet);
    // The first place of `searchText` in `pageText`, letter case ignored, any white space
    // matching any run of white space. None for a text without words.
    static std::optional<PdfTextMatch> findInText(const QString& pageText, const QString& searchText);

private:
    std::optional<PdfPassageMatch> matchOnPage(int page, const QString& pageText,
                                               const QString& searchText) const;
    QString pageText(int page) const;
    int pageCount() const;

    mutable std::mutex m_mutex;
    // Guarded by m_mutex, as is every call into the document.
    QPdfDocument& m_document;
    // Each page's text, read once: a heading search tries every page for every search string.
    mutable std::vector<std::optional<QString>> m_pageTexts;
};

} // namespace vantorel
