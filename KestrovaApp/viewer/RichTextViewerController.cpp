#include "KestrovaApp/viewer/RichTextViewerController.h"

#include "KestrovaApp/state/BackgroundWork.h"
#include "KestrovaEngine/retrieval/CitationRangeFinder.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace vantorel {

namespace {

// The scroll waits for the view to lay the new text out.
constexpr int scrollDelayMs = 50;

QColor highlightColor() {
    QColor yellow(255, 204, 0);
    yellow.setAlphaF(0.45);
    return yellow;
}

} // namespace

RichTextViewerController::RichTextViewerController(QObject* parent) : QObject(parent) {
    connect(&m_inputs, &ViewerInputs::changed, this, &RichTextViewerController::update);
}

// The file access lets its file go with it.
RichTextViewerController::~RichTextViewerController() = default;

void RichTextViewerController::setWindowState(WindowViewState* windowState) {
    if (m_inputs.watch(windowState)) {
        emit windowStateChanged();
        update();
    }
}

void RichTextViewerController::setTextDocument(QQuickTextDocument* textDocument) {
    if (m_textDocument == textDocument) {
        return;
    }
    m_textDocument = textDocument;
    emit textDocumentChanged();
    update();
}

QTextDocument* RichTextViewerController::document() const {
    return m_textDocument ? m_textDocument->textDocument() : nullptr;
}

void RichTextViewerController::update() {
    if (!m_inputs.windowState() || !document() || !m_inputs.windowState()->activeViewerDocument()) {
        return;
    }
    const auto& shown = *m_inputs.windowState()->activeViewerDocument();
    if (m_currentDocumentId != shown.id) {
        load(shown);
    }
    // Target and snippet come and go together: without an anchor there is nothing to mark.
    const CitationRequest request{m_inputs.windowState()->activeCitationTarget(),
                                  m_inputs.windowState()->activeCitationTarget()
                                      ? m_inputs.windowState()->activeCitationSnippet()
                                      : std::nullopt,
                                  m_inputs.windowState()->citationTriggerId()};
    if (!request.anchor) {
        clearHighlight();
        m_memory.forget();
        return;
    }
    if (m_isLoading || !m_hasText || !m_memory.isNew(request)) {
        return;
    }
    applyHighlight(request);
}

void RichTextViewerController::load(const kestrova::Document& shown) {
    m_currentDocumentId = shown.id;
    // Only the newest load publishes: an earlier one was read for a document no longer shown.
    auto rule = whileNewest(this, m_loads);
    clearHighlight();
    m_memory.forget();
    const auto format = richTextFormat(QString::fromStdString(shown.fileType));
    const std::filesystem::path file = m_access.open(shown);
    if (!format) {
        QMetaObject::invokeMethod(this, &RichTextViewerController::loadFailed, Qt::QueuedConnection);
        return;
    }
    m_isLoading = true;
    emit loadingChanged();
    runInBackground(
        rule,
        [file, format = *format] {
            std::optional<PreparedRichText> prepared;
            if (auto source = readRichTextSource(file, format)) {
                prepared = prepareRichText(std::move(*source));
            }
            return prepared;
        },
        [](RichTextViewerController& viewer, std::optional<PreparedRichText> prepared) {
            viewer.publish(std::move(prepared));
        });
}

void RichTextViewerController::publish(std::optional<PreparedRichText> source) {
    m_isLoading = false;
    emit loadingChanged();
    QTextDocument* target = document();
    if (!source || !target) {
        // The earlier text stays; the pane shows the sections instead.
        emit loadFailed();
        return;
    }
    m_highlight.reset();
    m_savedFormats.clear();
    buildRichText(*source, *target);
    m_hasText = true;
    emit highlightChanged();
    emit documentBuilt();
    update();
}

void RichTextViewerController::applyHighlight(const CitationRequest& request) {
    clearHighlight();
    m_memory.remember(request);
    QTextDocument* target = document();
    const QString text = target->toPlainText();
    if (text.isEmpty()) {
        return;
    }
    const auto found =
        kestrova::CitationRangeFinder::findBestRange(text.toStdString(), request.anchor, request.snippet);
    if (!found || found->end() > static_cast<std::size_t>(text.size())) {
        return;
    }
    Range range{static_cast<int>(found->location), static_cast<int>(found->length)};
    // The paragraph comes with its separator; marking that would paint the line after it.
    while (range.length > 0 && text.at(range.start + range.length - 1) == QLatin1Char('\n')) {
        --range.length;
    }
    if (range.length == 0) {
        return;
    }
    // The formats as built, piece by piece, so taking the highlight off restores them exactly
    // (shading included).
    for (QTextBlock block = target->findBlock(range.start);
         block.isValid() && block.position() < range.start + range.length; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(fragment.position(), range.start);
            const int end = std::min(fragment.position() + fragment.length(), range.start + range.length);
            if (start < end) {
                m_savedFormats.push_back({start, end - start, fragment.charFormat()});
            }
        }
    }
    // Only the pieces' own characters are marked, never the paragraph separators between them:
    // a separator's format is the next paragraph's own, which the restore above does not
    // cover, and a mark left on it stayed painted over that paragraph.
    QTextCharFormat mark;
    mark.setBackground(highlightColor());
    for (const auto& saved : m_savedFormats) {
        QTextCursor cursor(target);
        cursor.setPosition(saved.start);
        cursor.setPosition(saved.start + saved.length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(mark);
    }
    m_highlight = range;
    emit highlightChanged();
    scheduleScroll(range);
}

void RichTextViewerController::clearHighlight() {
    QTextDocument* target = document();
    if (m_highlight && target) {
        for (const auto& saved : m_savedFormats) {
            if (saved.start + saved.length >= target->characterCount()) {
                continue; // the text changed under it
            }
            QTextCursor cursor(target);
            cursor.setPosition(saved.start);
            cursor.setPosition(saved.start + saved.length, QTextCursor::KeepAnchor);
            cursor.setCharFormat(saved.format);
        }
    }
    m_savedFormats.clear();
    if (m_highlight) {
        m_highlight.reset();
        emit highlightChanged();
    }
}

void RichTextViewerController::scheduleScroll(Range range) {
    QTimer::singleShot(scrollDelayMs, this, [this, range] {
        // Another load or click may have come in between: scroll only to what is still marked.
        const QTextDocument* target = document();
        if (m_highlight == range && target && range.start + range.length < target->characterCount()) {
            emit scrollRequested(range.start);
        }
    });
}

} // namespace vantorel
