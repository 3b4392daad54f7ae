// The rich-text viewer's logic: reads (and for HTML parses) the window's document on a worker,
// builds it into the view's QTextDocument on the main thread (a result for a document no longer
// shown is dropped), and marks the cited passage with a translucent yellow background, asking the view to scroll
// to it once laid out. The passage is found in the built document's own plain text, whose
// UTF-16 offsets are cursor positions.
// Thread rules: main thread; the read posts back.
#pragma once

#include "KestrovaApp/state/BackgroundWork.h"
#include "KestrovaApp/viewer/CitationMemory.h"
#include "KestrovaApp/viewer/RichTextBuilder.h"
#include "KestrovaApp/viewer/ViewerFileAccess.h"
#include "KestrovaApp/viewer/ViewerInputs.h"
#include "KestrovaApp/viewer/WindowViewState.h"

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QTextCharFormat>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// Not final: QML creates it through a wrapper type derived from it.
class RichTextViewerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantorel::WindowViewState* windowState READ windowState WRITE setWindowState NOTIFY windowStateChanged)
    Q_PROPERTY(QQuickTextDocument* textDocument READ textDocument WRITE setTextDocument NOTIFY textDocumentChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    // The highlighted range in cursor positions; -1 and 0 for none.
    Q_PROPERTY(int highlightStart READ highlightStart NOTIFY highlightChanged)
    Q_PROPERTY(int highlightLength READ highlightLength NOTIFY highlightChanged)

public:
    explicit RichTextViewerController(QObject* parent = nullptr);
    ~RichTextViewerController() override;

    WindowViewState* windowState() const { return m_inputs.windowState(); }
    void setWindowState(WindowViewState* windowState);
    QQuickTextDocument* textDocument() const { return m_textDocument; }
    void setTextDocument(QQuickTextDocument* textDocument);
    bool isLoading() const { return m_isLoading; }
    int highlightStart() const { return m_highlight ? m_highlight->start : -1; }
    int highlightLength() const { return m_highlight ? m_highlight->length : 0; }

signals:
    void windowStateChanged();
    void textDocumentChanged();
    void loadingChanged();
    void highlightChanged();
    // The file cannot be shown; sent after the current update has returned.
    void loadFailed();
    // A built document is in the view.
    void documentBuilt();
    // The view brings this cursor position into view (the passage's start).
    void scrollRequested(int position);

private:
    struct Range {
        int start = 0;
        int length = 0;
        bool operator==(const Range&) const = default;
    };
    // A piece of the highlighted range with its format as built, to put back exactly.
    struct SavedFormat {
        int start = 0;
        int length = 0;
        QTextCharFormat format;
    };

    QTextDocument* document() const;
    void update();
    void load(const kestrova::Document& document);
    void publish(std::optional<PreparedRichText> source);
    void applyHighlight(const CitationRequest& request);
    void clearHighlight();
    void scheduleScroll(Range range);

    ViewerInputs m_inputs;
    QPointer<QQuickTextDocument> m_textDocument;
    std::optional<std::string> m_currentDocumentId;
    ViewerFileAccess m_access;
    RequestSeries m_loads;
    bool m_isLoading = false;
    bool m_hasText = false;
    CitationMemory m_memory;
    std::optional<Range> m_highlight;
    std::vector<SavedFormat> m_savedFormats;
};

} // namespace vantorel
