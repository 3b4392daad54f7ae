#include "KestrovaApp/viewer/PdfViewerController.h"

#include "KestrovaApp/state/MainThreadPost.h"
#include "KestrovaApp/viewer/PdfWorkers.h"

#include <QThreadPool>

#include <algorithm>

namespace vantorel {

namespace {

// A little room above the passage, so its first line does not sit on the view's edge.
constexpr double passageMarginFraction = 0.06;

QList<QRectF> rectsOf(const QPdfSelection& selection) {
    QList<QRectF> rects;
    for (const QPolygonF& polygon : selection.bounds()) {
        rects.append(polygon.boundingRect());
    }
    return rects;
}

std::optional<std::string> documentIdOf(const WindowViewState* state) {
    if (state && state->activeViewerDocument()) {
        return state->activeViewerDocument()->id;
    }
    return std::nullopt;
}

} // namespace

PdfViewerController::PdfViewerController(QObject* parent) : QObject(parent) {
    connect(&m_inputs, &ViewerInputs::changed, this, &PdfViewerController::update);
}

// The file goes before its access ends (a heading search still running keeps its own hold).
PdfViewerController::~PdfViewerController() {
    m_file.reset();
    m_access.release();
}

void PdfViewerController::setWindowState(WindowViewState* windowState) {
    if (m_inputs.watch(windowState)) {
        emit windowStateChanged();
        update();
    }
}

QVariantList PdfViewerController::highlightRects() const {
    QVariantList list;
    for (const QRectF& rect : m_highlightRects) {
        list.append(rect);
    }
    return list;
}

void PdfViewerController::update() {
    if (!m_inputs.windowState()) {
        return;
    }
    bool reloaded = false;
    if (!m_hasLoaded || m_currentDocumentId != documentIdOf(m_inputs.windowState())) {
        reloaded = reload();
    }
    // The citation waits for the file: the opening acts on the citation current by then.
    if (!m_isOpening) {
        actOnCitation(reloaded);
    }
}

void PdfViewerController::actOnCitation(bool force) {
    const CitationRequest request{m_inputs.windowState()->activeCitationTarget(),
                                  m_inputs.windowState()->activeCitationSnippet(),
                                  m_inputs.windowState()->citationTriggerId()};
    if (!request.anchor) {
        if (m_memory.hasActed()) {
            ++m_jumpGeneration; // a heading search still running no longer counts
            clearHighlight();
        }
        m_memory.forget();
        return;
    }
    if (!force && !m_memory.isNew(request)) {
        return;
    }
    m_memory.remember(request);
    handleJump(*request.anchor, request.snippet);
}

bool PdfViewerController::reload() {
    m_hasLoaded = true;
    m_currentDocumentId = documentIdOf(m_inputs.windowState());
    const auto previous = m_access.url();
    if (!m_inputs.windowState()->activeViewerDocument()) {
        m_access.release();
    } else if (m_access.open(*m_inputs.windowState()->activeViewerDocument()) == previous &&
               !previous.empty()) {
        return false; // the same file: the open document stays
    }
    ++m_jumpGeneration;
    const std::uint64_t generation = ++m_openGeneration;
    m_file.reset();
    clearHighlight();
    m_source = QUrl();
    emit sourceChanged();
    if (m_access.url().empty()) {
        m_isOpening = false;
        return true;
    }
    // Opening reads the file's structure, which for a large or damaged file takes long.
    m_isOpening = true;
    const QString path = QString::fromStdString(m_access.url().string());
    QPointer<PdfViewerController> self(this);
    pdfWorkers().start([self, generation, path] {
        auto file = PdfFile::open(path);
        postToMainThread(self, [generation, file = std::move(file),
                                path](PdfViewerController& viewer) {
            viewer.adopt(generation, file, path);
        });
    });
    return true;
}

void PdfViewerController::adopt(std::uint64_t generation, std::shared_ptr<const PdfFile> file,
                                const QString& path) {
    if (generation != m_openGeneration) {
        return; // opened for a document no longer shown
    }
    m_isOpening = false;
    m_file = std::move(file);
    if (m_file) {
        m_source = QUrl::fromLocalFile(path);
        emit sourceChanged();
    }
    emit fileOpened();
    if (m_inputs.windowState()) {
        actOnCitation(true);
    }
}

void PdfViewerController::handleJump(const kestrova::SemanticAnchor& anchor,
                                     const std::optional<std::string>& snippet) {
    ++m_jumpGeneration;
    if (!m_file) {
        return;
    }
    if (const auto* page = anchor.asPage()) {
        const int index = static_cast<int>(std::max<std::int64_t>(page->pageNumber - 1, 0));
        if (page->pageNumber - 1 >= m_file->pageCount()) {
            // Nothing to show there; the previous citation's highlight must not pass for it.
            clearHighlight();
            return;
        }
        double fraction = 0;
        if (page->boundingBox) {
            fraction = std::clamp(1.0 - (page->boundingBox->y + page->boundingBox->height), 0.0, 1.0);
        }
        const auto match =
            snippet ? m_file->matcher().findOnPage(index, QString::fromStdString(*snippet))
                    : std::nullopt;
        if (match) {
            setHighlight(index, rectsOf(match->selection));
            const double height = m_file->pagePointSize(index).height();
            if (height > 0 && !m_highlightRects.isEmpty()) {
                fraction = std::max(0.0, m_highlightRects.front().top() / height - passageMarginFraction);
            }
        } else {
            clearHighlight();
        }
        jumpTo(index, fraction);
    } else if (const auto* heading = anchor.asHeading()) {
        startHeadingSearch(heading->title, snippet);
    }
    // A sheet row has no place in a PDF: nothing moves.
}

void PdfViewerController::startHeadingSearch(const std::string& title,
                                             const std::optional<std::string>& snippet) {
    const std::uint64_t generation = m_jumpGeneration;
    QPointer<PdfViewerController> self(this);
    pdfWorkers().start([self, generation, file = m_file,
                                          title = QString::fromStdString(title),
                                          snippet = QString::fromStdString(snippet.value_or(""))] {
        std::optional<std::pair<int, QList<QRectF>>> found;
        if (auto match = file->matcher().findHeading(title, snippet)) {
            found.emplace(match->page, rectsOf(match->selection));
        }
        const double height = found ? file->pagePointSize(found->first).height() : 0.0;
        postToMainThread(self, [generation, found = std::move(found),
                                height](PdfViewerController& viewer) {
            if (generation == viewer.m_jumpGeneration) {
                if (found) {
                    viewer.setHighlight(found->first, found->second);
                    const double top = found->second.isEmpty() || height <= 0
                                           ? 0.0
                                           : found->second.front().top() / height;
                    viewer.jumpTo(found->first, std::max(0.0, top - passageMarginFraction));
                } else {
                    viewer.clearHighlight();
                }
            }
            emit viewer.headingSearchFinished();
        });
    });
}

void PdfViewerController::jumpTo(int page, double fraction) {
    m_jumpPage = page;
    m_jumpFraction = fraction;
    ++m_jumpSerial;
    emit jumpRequested();
}

void PdfViewerController::setHighlight(int page, QList<QRectF> rects) {
    if (page == m_highlightPage && rects == m_highlightRects) {
        return;
    }
    m_highlightPage = page;
    m_highlightRects = std::move(rects);
    emit highlightChanged();
}

} // namespace vantorel
