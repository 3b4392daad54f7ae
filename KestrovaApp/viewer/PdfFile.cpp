#include "KestrovaApp/viewer/PdfFile.h"

#include <algorithm>

namespace vantorel {

std::shared_ptr<const PdfFile> PdfFile::open(const QString& path) {
    std::shared_ptr<PdfFile> file(new PdfFile);
    file->m_document = std::make_unique<QPdfDocument>();
    if (file->m_document->load(path) != QPdfDocument::Error::None) {
        return nullptr;
    }
    // Used from several threads under the matcher's lock, never through events: it belongs to
    // none, so whichever thread lets it go last may destroy it.
    file->m_document->moveToThread(nullptr);
    const int pages = file->m_document->pageCount();
    file->m_pageSizes.reserve(static_cast<std::size_t>(std::max(pages, 0)));
    for (int page = 0; page < pages; ++page) {
        file->m_pageSizes.push_back(file->m_document->pagePointSize(page));
    }
    file->m_matcher = std::make_unique<PdfPassageMatcher>(*file->m_document);
    return file;
}

// The matcher refers to the document: it goes first.
PdfFile::~PdfFile() {
    m_matcher.reset();
    if (m_document) {
        m_document->close();
    }
}

QSizeF PdfFile::pagePointSize(int page) const {
    if (page < 0 || page >= pageCount()) {
        return {};
    }
    return m_pageSizes[static_cast<std::size_t>(page)];
}

} // namespace vantorel
