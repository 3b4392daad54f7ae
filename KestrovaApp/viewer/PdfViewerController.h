// The PDF viewer's logic: which file the page list shows, where a citation jumps and which
// rectangles of which page carry the highlight. Page text and geometry come from a QPdfDocument
// on the same file as the view's own (QML cannot read page text), opened on a worker: the page
// list and the citation wait for it, and a result for a file no longer shown is dropped. A page
// anchor searches only its page, on the main thread; a heading anchor searches the whole file on
// a worker through the same opened file, and its result counts only while its click is still
// the current one.
// Thread rules: main thread; the opening and the heading search post back.
#pragma once

#include "KestrovaApp/viewer/CitationMemory.h"
#include "KestrovaApp/viewer/PdfFile.h"
#include "KestrovaApp/viewer/ViewerFileAccess.h"
#include "KestrovaApp/viewer/ViewerInputs.h"
#include "KestrovaApp/viewer/WindowViewState.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vantorel {

// Not final: QML creates it through a wrapper type derived from it.
class PdfViewerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantorel::WindowViewState* windowState READ windowState WRITE setWindowState NOTIFY windowStateChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY sourceChanged)
    // The page (zero-based) that carries the highlight, -1 for none, and its rectangles in
    // page points, origin top-left.
    Q_PROPERTY(int highlightPage READ highlightPage NOTIFY highlightChanged)
    Q_PROPERTY(QVariantList highlightRects READ highlightRects NOTIFY highlightChanged)
    // The last jump: a page and how far down it (a fraction of its height) should come to the
    // top of the view. The serial changes with every jump, also to the same place.
    Q_PROPERTY(int jumpSerial READ jumpSerial NOTIFY jumpRequested)
    Q_PROPERTY(int jumpPage READ jumpPage NOTIFY jumpRequested)
    Q_PROPERTY(double jumpFraction READ jumpFraction NOTIFY jumpRequested)

public:
    explicit PdfViewerController(QObject* parent = nullptr);
    ~PdfViewerController() override;

    WindowViewState* windowState() const { return m_inputs.windowState(); }
    void setWindowState(WindowViewState* windowState);
    QUrl source() const { return m_source; }
    // None while the file is being opened.
    int pageCount() const { return m_file ? m_file->pageCount() : 0; }
    Q_INVOKABLE QSizeF pagePointSize(int page) const {
        return m_file ? m_file->pagePointSize(page) : QSizeF();
    }
    int highlightPage() const { return m_highlightPage; }
    QVariantList highlightRects() const;
    QList<QRectF> highlightRectList() const { return m_highlightRects; }
    int jumpSerial() const { return m_jumpSerial; }
    int jumpPage() const { return m_jumpPage; }
    double jumpFraction() const { return m_jumpFraction; }

signals:
    void windowStateChanged();
    void sourceChanged();
    void highlightChanged();
    void jumpRequested();
    // A heading search finished (applied or dropped): for tests and the busy state.
    void headingSearchFinished();
    // The file asked for is open (or cannot be): the page list and the citation follow it.
    void fileOpened();

private:
    void update();
    // Shows the document's file; true when another file is to be opened.
    bool reload();
    void adopt(std::uint64_t generation, std::shared_ptr<const PdfFile> file, const QString& path);
    void actOnCitation(bool force);
    void handleJump(const kestrova::SemanticAnchor& anchor, const std::optional<std::string>& snippet);
    void jumpTo(int page, double fraction);
    void setHighlight(int page, QList<QRectF> rects);
    void clearHighlight() { setHighlight(-1, {}); }
    void startHeadingSearch(const std::string& title, const std::optional<std::string>& snippet);

    ViewerInputs m_inputs;
    std::optional<std::string> m_currentDocumentId;
    bool m_hasLoaded = false;
    ViewerFileAccess m_access;
    std::shared_ptr<const PdfFile> m_file;
    std::uint64_t m_openGeneration = 0;
    bool m_isOpening = false;
    QUrl m_source;
    CitationMemory m_memory;
    std::uint64_t m_jumpGeneration = 0;
    int m_highlightPage = -1;
    QList<QRectF> m_highlightRects;
    int m_jumpSerial = 0;
    int m_jumpPage = 0;
    double m_jumpFraction = 0;
};

} // namespace vantorel
