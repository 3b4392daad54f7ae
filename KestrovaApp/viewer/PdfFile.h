// A PDF the viewer shows, opened off the main thread and shared with the searches on workers:
// its page count and page sizes are read once at opening (the page list asks for them while it
// lays out and scrolls, and the PDF library's one lock may then be held by a page being
// rendered), and its passages are found through one matcher, whose page texts every later
// search reuses.
// Thread rules: immutable after opening, the matcher thread-safe: any thread.
#pragma once

#include "KestrovaApp/viewer/PdfPassageMatcher.h"

#include <QPdfDocument>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

namespace vantorel {

class PdfFile {
public:
    // Opens the file on the calling thread; none when it cannot be read as a PDF.
    static std::shared_ptr<const PdfFile> open(const QString& path);
    ~PdfFile();
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    int pageCount() const { return static_cast<int>(m_pageSizes.size()); }
    // In points; empty for a page beyond the document.
    QSizeF pagePointSize(int page) const;
    const PdfPassageMatcher& matcher() const { return *m_matcher; }

private:
    PdfFile() = default;

    std::unique_ptr<QPdfDocument> m_document;
    std::unique_ptr<PdfPassageMatcher> m_matcher;
    std::vector<QSizeF> m_pageSizes;
};

} // namespace vantorel
