#include "KestrovaApp/viewer/DocumentPaneController.h"

#include "KestrovaApp/state/BackgroundWork.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/QtConversions.h"
#include "KestrovaApp/viewer/MatchingChunk.h"
#include "KestrovaApp/viewer/RawTextReader.h"
#include "KestrovaEngine/storage/SecurityScopedURLResolver.h"
#include "KestrovaEngine/storage/VectorStore.h"


#include <algorithm>
#include <exception>

namespace vantorel {

namespace {

bool isPdfType(const std::string& fileType) {
    return QString::fromStdString(fileType).toLower() == QLatin1String("pdf");
}

} // namespace

DocumentPaneController::DocumentPaneController(QObject* parent) : QObject(parent) {}

void DocumentPaneController::setWindowState(WindowViewState* windowState) {
    if (m_windowState == windowState) {
        return;
    }
    if (m_windowState) {
        disconnect(m_windowState, nullptr, this, nullptr);
    }
    m_windowState = windowState;
    if (windowState) {
        connect(windowState, &WindowViewState::activeViewerDocumentChanged, this,
                &DocumentPaneController::onDocumentChanged);
        connect(windowState, &WindowViewState::activeCitationChanged, this,
                &DocumentPaneController::refreshCitedChunk);
        connect(windowState, &WindowViewState::citationTriggerIdChanged, this,
                &DocumentPaneController::onTriggerChanged);
    }
    emit windowStateChanged();
    onDocumentChanged();
}

void DocumentPaneController::setAppState(AppState* appState) {
    if (m_appState == appState) {
        return;
    }
    m_appState = appState;
    emit appStateChanged();
    // A document shown before the state was known loads now.
    m_shownDocumentId.reset();
    onDocumentChanged();
}

bool DocumentPaneController::hasDocument() const {
    return m_windowState && m_windowState->activeViewerDocument().has_value();
}

bool DocumentPaneController::isPDF() const {
    return hasDocument() && isPdfType(m_windowState->activeViewerDocument()->fileType);
}

bool DocumentPaneController::hasRichPreview() const {
    return hasDocument() &&
           supportsRichPreview(QString::fromStdString(m_windowState->activeViewerDocument()->fileType));
}

bool DocumentPaneController::supportsRichPreview(const QString& fileType) {
    static const QStringList types{"docx", "doc", "rtf", "rtfd", "html", "htm"};
    return types.contains(fileType.toLower());
}

PaneViewer::Value DocumentPaneController::viewer() const {
    if (!hasDocument()) {
        return PaneViewer::Value::None;
    }
    if (isPDF() && !m_preferSectionsView) {
        return PaneViewer::Value::Pdf;
    }
    if (hasRichPreview() && !m_richPreviewFailed && !m_preferSectionsView) {
        return PaneViewer::Value::Rich;
    }
    return PaneViewer::Value::Sections;
}

bool DocumentPaneController::showsViewPicker() const {
    return isPDF() || (hasRichPreview() && !m_richPreviewFailed);
}

void DocumentPaneController::setPreferSectionsView(bool prefer) {
    if (m_preferSectionsView == prefer) {
        return;
    }
    m_preferSectionsView = prefer;
    emit viewerChanged();
}

QString DocumentPaneController::subtitle() const {
    if (!hasDocument()) {
        return {};
    }
    const auto& document = *m_windowState->activeViewerDocument();
    const bool pdf = isPDF();
    QString text = QString::fromStdString(document.fileType).toUpper() + QStringLiteral(" • ") +
                   QString::number(document.totalPagesOrSections) +
                   (pdf ? QStringLiteral(" pages") : QStringLiteral(" sections"));
    if (pdf && !m_isLoadingContent) {
        text += m_chunks.empty()
                    ? QStringLiteral(" • No extracted text")
                    : QStringLiteral(" • %1 searchable text sections").arg(m_chunks.size());
    }
    return text;
}

QList<DocumentSectionRecord> DocumentPaneController::chunks() const {
    return m_chunkList;
}

void DocumentPaneController::setChunks(std::vector<kestrova::DocumentChunk> chunks) {
    m_chunks = std::move(chunks);
    // Built once a load: QML reads the list from several bindings.
    m_chunkList.clear();
    m_chunkList.reserve(static_cast<qsizetype>(m_chunks.size()));
    for (const auto& chunk : m_chunks) {
        m_chunkList.append({qs(chunk.id), static_cast<int>(chunk.chunkIndex),
                            qs(chunk.textContent), qs(chunk.anchor.badgeTitle())});
    }
}

SectionsState::Value DocumentPaneController::sectionsState() const {
    if (m_isLoadingContent) {
        return SectionsState::Value::Loading;
    }
    if (!m_chunks.empty()) {
        return SectionsState::Value::Sections;
    }
    return m_loadedText.isEmpty() ? SectionsState::Value::Empty : SectionsState::Value::Text;
}

QString DocumentPaneController::citedChunkId() const {
    return m_citedChunkId;
}

void DocumentPaneController::refreshCitedChunk() {
    // Matched once per change of chunks or citation: every card's binding reads the result.
    std::optional<std::string> id;
    if (m_windowState) {
        id = matchingChunkId(m_chunks, m_windowState->activeCitationTarget(),
                             m_windowState->activeCitationSnippet());
    }
    m_citedChunkId = id ? qs(*id) : QString();
    emit citedChunkChanged();
}

void DocumentPaneController::reportRichPreviewFailure() {
    if (m_richPreviewFailed) {
        return;
    }
    m_richPreviewFailed = true;
    emit viewerChanged();
}

void DocumentPaneController::reopenCitation() {
    if (!m_windowState || !m_appState || !hasDocument()) {
        return;
    }
    const auto target = m_windowState->activeCitationTarget();
    if (!target) {
        return;
    }
    m_windowState->clickCitation(*target, m_windowState->activeViewerDocument()->id,
                                 m_windowState->activeCitationSnippet(), *m_appState);
}

void DocumentPaneController::clearCitation() {
    if (m_windowState) {
        m_windowState->clearCitation();
    }
}

void DocumentPaneController::onDocumentChanged() {
    emit documentChanged();
    const auto* document =
        m_windowState && m_windowState->activeViewerDocument() ? &*m_windowState->activeViewerDocument()
                                                              : nullptr;
    const std::optional<std::string> id =
        document ? std::optional<std::string>(document->id) : std::nullopt;
    // A record replaced under the same id keeps the pane as it is.
    if (id == m_shownDocumentId) {
        emit viewerChanged();
        emit contentChanged();
        return;
    }
    m_shownDocumentId = id;
    m_loads.supersede(); // whatever is still loading belongs to the document before
    m_richPreviewFailed = false;
    m_preferSectionsView = false;
    setChunks({});
    m_loadedText.clear();
    m_loadedTextTruncated = false;
    m_isLoadingContent = false;
    if (document && m_appState) {
        startLoading(*document);
    }
    emit viewerChanged();
    emit contentChanged();
    refreshCitedChunk();
}

void DocumentPaneController::onTriggerChanged() {
    refreshCitedChunk();
    const QString id = citedChunkId();
    if (!id.isEmpty()) {
        emit citedChunkScrollRequested(id);
    }
}

void DocumentPaneController::startLoading(const kestrova::Document& document) {
    m_isLoadingContent = true;
    kestrova::VectorStore* store = &m_appState->vectorStore();
    const bool readRaw = !isPdfType(document.fileType);
    struct Loaded {
        std::vector<kestrova::DocumentChunk> chunks;
        RawText raw;
    };
    // Published only while the document is still the one shown.
    runInBackground(whileNewest(this, m_loads, m_loads.newest()), [store, document, readRaw] {
        std::vector<kestrova::DocumentChunk> chunks;
        try {
            chunks = store->fetchChunks(document.id);
        } catch (const std::exception&) {
            chunks.clear(); // counts as a document without chunks
        }
        std::sort(chunks.begin(), chunks.end(),
                  [](const auto& a, const auto& b) { return a.chunkIndex < b.chunkIndex; });
        RawText raw;
        if (readRaw && chunks.empty()) {
            const auto access = kestrova::SecurityScopedURLResolver::resolveURL(document);
            raw = readRawText(access.url);
            access.stopAccessing();
        }
        return Loaded{std::move(chunks), std::move(raw)};
    }, [](DocumentPaneController& pane, Loaded loaded) {
        pane.publishLoad(std::move(loaded.chunks), QString::fromStdString(loaded.raw.text),
                         loaded.raw.truncated);
    });
}

void DocumentPaneController::publishLoad(std::vector<kestrova::DocumentChunk> chunks, QString text,
                                         bool truncated) {
    setChunks(std::move(chunks));
    m_loadedText = std::move(text);
    m_loadedTextTruncated = truncated;
    m_isLoadingContent = false;
    emit contentChanged();
    refreshCitedChunk();
    emit contentLoaded();
}

} // namespace vantorel
