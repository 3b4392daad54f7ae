// Which documents of its Matter a window's chat reads: the attached-documents bar above the
// chat, the selection popover it opens and the empty-chat placeholder all show these lists and
// call these actions. The lists are re-read from AppState on every change of its library,
// sessions or Matters, so a toggle in one view shows at once in the others (and in every
// window); `changed` fires only when what they show differs, since every notice rebuilds the
// views' rows (a new question renames and re-dates its chat, which changes none of it).
// Attaching and detaching only pass the window's session id on to AppState, which decides what
// the session keeps.
// Thread rules: main thread only.
#pragma once

#include "KestrovaApp/mainwindow/DocumentChoiceRecords.h"
#include "KestrovaApp/mainwindow/KeyedRowModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <string>

namespace vantorel {

class AppState;
class WindowViewState;

class DocumentChoice final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each window's controller owns one")
    Q_PROPERTY(bool isShowingDocSelectorPopover READ isShowingDocSelectorPopover WRITE
                   setIsShowingDocSelectorPopover NOTIFY isShowingDocSelectorPopoverChanged)
    // Rows of the Matter's documents in library order.
    Q_PROPERTY(QList<vantorel::DocumentPickRecord> matterDocuments READ matterDocuments NOTIFY
                   changed)
    // Chips of the session's attached documents.
    Q_PROPERTY(QList<vantorel::AttachedDocumentRecord> attachedDocuments READ attachedDocuments
                   NOTIFY changed)
    // The same two lists as row models, for the views' Repeaters: they change by rows, so a
    // new document or a toggle leaves the other rows' delegates as they are.
    Q_PROPERTY(vantorel::KeyedRowModel* matterDocumentRows READ matterDocumentRows CONSTANT)
    Q_PROPERTY(vantorel::KeyedRowModel* attachedDocumentRows READ attachedDocumentRows CONSTANT)
    Q_PROPERTY(QString matterName READ matterName NOTIFY changed)
    Q_PROPERTY(QString noFilesText READ noFilesText NOTIFY changed)
    Q_PROPERTY(QString pickListHeader READ pickListHeader NOTIFY changed)
    Q_PROPERTY(QString includeAllText READ includeAllText NOTIFY changed)
    Q_PROPERTY(QString readyText READ readyText NOTIFY changed)
    Q_PROPERTY(QString attachedTitles READ attachedTitles NOTIFY changed)

public:
    // `activeSessionId` and `activeMatterId` give the window's derived session and Matter.
    DocumentChoice(AppState& appState, WindowViewState& viewState,
                   std::function<std::string()> activeSessionId,
                   std::function<std::string()> activeMatterId, QObject* parent = nullptr);

    bool isShowingDocSelectorPopover() const { return m_isShowingDocSelectorPopover; }
    void setIsShowingDocSelectorPopover(bool shown);
    QList<DocumentPickRecord> matterDocuments() const;
    QList<AttachedDocumentRecord> attachedDocuments() const;
    KeyedRowModel* matterDocumentRows();
    KeyedRowModel* attachedDocumentRows();
    QString matterName() const;
    QString noFilesText() const;
    QString pickListHeader() const;
    QString includeAllText() const;
    QString readyText() const;
    QString attachedTitles() const;

    // The popover row's second line: "PDF • 3 pages"; only the file type "pdf" as written
    // counts pages, any other counts sections.
    static QString detailLine(const std::string& fileType, std::int64_t totalPagesOrSections);
    // "Ready to chat about 1 selected document" / "... 2 selected documents".
    static QString readyText(int attachedCount);

    // "Add / Select Docs": opens the popover, or closes it when open.
    Q_INVOKABLE void toggleDocSelectorPopover();
    // A row of the popover or the placeholder's pick list, and a chip's remove button.
    Q_INVOKABLE void toggle(const QString& documentId);
    // "All" and "Include All (n)": every document of the window's Matter, in library order.
    Q_INVOKABLE void attachAll();
    // "Clear".
    Q_INVOKABLE void detachAll();
    // A chip: the document in this window's pane, with no highlight.
    Q_INVOKABLE void showDocument(const QString& documentId);
    // The popover's upload button closes the popover before the file importer opens.
    Q_INVOKABLE void closeForUpload();
    // "Install / Manage Local Models (Qwen)...".
    Q_INVOKABLE void showSetupWizard();

    // Re-reads the lists; emits changed() when they differ from those shown.
    void refresh();
    // A refresh once the event loop is back, unless one comes first: an import changes the
    // library and the chat's attachments in one turn, and each change would otherwise re-read
    // every document and re-lay out the placeholder's titles.
    void scheduleRefresh();

signals:
    void changed();
    void isShowingDocSelectorPopoverChanged();

private:
    QList<DocumentPickRecord> readMatterDocuments() const;
    QList<AttachedDocumentRecord> readAttachedDocuments() const;

    AppState& m_appState;
    WindowViewState& m_viewState;
    std::function<std::string()> m_activeSessionId;
    std::function<std::string()> m_activeMatterId;
    bool m_isShowingDocSelectorPopover = false;
    bool m_refreshPending = false;
    QList<DocumentPickRecord> m_matterDocuments;
    QList<AttachedDocumentRecord> m_attachedDocuments;
    QString m_matterName;
    KeyedRowModel m_matterDocumentRows;
    KeyedRowModel m_attachedDocumentRows;
};

} // namespace vantorel
