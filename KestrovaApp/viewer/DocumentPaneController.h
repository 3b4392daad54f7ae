// The document pane of one window: which viewer shows the window's document, the header's
// texts, the view picker, and the indexed sections (or, without any, the raw file text) loaded
// on a worker each time another document id is shown. A load for a document that is no longer
// shown publishes nothing.
// Thread rules: main thread; the load runs on the global thread pool and posts back.
#pragma once

#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/BackgroundWork.h"
#include "KestrovaApp/state/RecordModes.h"
#include "KestrovaApp/viewer/DocumentSectionRecord.h"
#include "KestrovaApp/viewer/WindowViewState.h"
#include "KestrovaEngine/model/DocumentChunk.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// Not final: QML creates it through a wrapper type derived from it.
class DocumentPaneController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantorel::WindowViewState* windowState READ windowState WRITE setWindowState NOTIFY windowStateChanged)
    Q_PROPERTY(vantorel::AppState* appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(bool hasDocument READ hasDocument NOTIFY documentChanged)
    Q_PROPERTY(bool isPDF READ isPDF NOTIFY documentChanged)
    Q_PROPERTY(vantorel::PaneViewer::Value viewer READ viewer NOTIFY viewerChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY contentChanged)
    Q_PROPERTY(bool showsViewPicker READ showsViewPicker NOTIFY viewerChanged)
    Q_PROPERTY(bool preferSectionsView READ preferSectionsView WRITE setPreferSectionsView NOTIFY viewerChanged)
    Q_PROPERTY(bool isLoadingContent READ isLoadingContent NOTIFY contentChanged)
    Q_PROPERTY(QList<vantorel::DocumentSectionRecord> chunks READ chunks NOTIFY contentChanged)
    Q_PROPERTY(QString loadedText READ loadedText NOTIFY contentChanged)
    Q_PROPERTY(bool loadedTextTruncated READ loadedTextTruncated NOTIFY contentChanged)
    // What the sections viewer shows.
    Q_PROPERTY(vantorel::SectionsState::Value sectionsState READ sectionsState NOTIFY contentChanged)
    Q_PROPERTY(QString citedChunkId READ citedChunkId NOTIFY citedChunkChanged)

public:
    explicit DocumentPaneController(QObject* parent = nullptr);

    WindowViewState* windowState() const { return m_windowState; }
    void setWindowState(WindowViewState* windowState);
    AppState* appState() const { return m_appState; }
    void setAppState(AppState* appState);

    bool hasDocument() const;
    bool isPDF() const;
    bool hasRichPreview() const;
    // "pdf", "rich", "sections", or "" without a document.
    PaneViewer::Value viewer() const;
    QString subtitle() const;
    bool showsViewPicker() const;
    bool preferSectionsView() const { return m_preferSectionsView; }
    void setPreferSectionsView(bool prefer);
    bool isLoadingContent() const { return m_isLoadingContent; }
    QList<DocumentSectionRecord> chunks() const;
    QString loadedText() const { return m_loadedText; }
    bool loadedTextTruncated() const { return m_loadedTextTruncated; }
    SectionsState::Value sectionsState() const;
    QString citedChunkId() const;

    // The formatted preview could not show its file: the pane falls back to the sections.
    Q_INVOKABLE void reportRichPreviewFailure();
    // The header chip: opens the current citation again, so the viewer jumps again.
    Q_INVOKABLE void reopenCitation();
    Q_INVOKABLE void clearCitation();

    // Types with a formatted preview (any letter case).
    static bool supportsRichPreview(const QString& fileType);

signals:
    void windowStateChanged();
    void appStateChanged();
    void documentChanged();
    void viewerChanged();
    void contentChanged();
    void citedChunkChanged();
    // A new citation click found this card: the sections viewer centres it.
    void citedChunkScrollRequested(const QString& chunkId);
    // A load finished: published its chunks and text.
    void contentLoaded();

private:
    void onDocumentChanged();
    void onTriggerChanged();
    void startLoading(const kestrova::Document& document);
    void setChunks(std::vector<kestrova::DocumentChunk> chunks);
    void refreshCitedChunk();
    void publishLoad(std::vector<kestrova::DocumentChunk> chunks, QString text, bool truncated);

    QPointer<WindowViewState> m_windowState;
    QPointer<AppState> m_appState;
    std::optional<std::string> m_shownDocumentId;
    // The loads of shown documents: only the newest one publishes.
    RequestSeries m_loads;
    std::vector<kestrova::DocumentChunk> m_chunks;
    QList<DocumentSectionRecord> m_chunkList;
    QString m_citedChunkId;
    QString m_loadedText;
    bool m_loadedTextTruncated = false;
    bool m_isLoadingContent = false;
    bool m_richPreviewFailed = false;
    bool m_preferSectionsView = false;
};

} // namespace vantorel
