#include "KestrovaApp/mainwindow/DocumentChoice.h"

#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/QtConversions.h"
#include "KestrovaApp/viewer/WindowViewState.h"

#include "KestrovaEngine/ingestion/DocumentImportSupport.h"

#include <QAbstractItemModel>

#include <algorithm>
#include <unordered_set>

namespace vantorel {

namespace {

QString iconName(const kestrova::Document& document) {
    return qs(kestrova::DocumentImportSupport::sfSymbolName(document.fileType));
}

} // namespace

DocumentChoice::DocumentChoice(AppState& appState, WindowViewState& viewState,
                               std::function<std::string()> activeSessionId,
                               std::function<std::string()> activeMatterId, QObject* parent)
    : QObject(parent), m_appState(appState), m_viewState(viewState),
      m_activeSessionId(std::move(activeSessionId)), m_activeMatterId(std::move(activeMatterId)),
      m_matterDocumentRows("document"), m_attachedDocumentRows("document") {
    connect(&appState, &AppState::activeMatterIdChanged, this, &DocumentChoice::scheduleRefresh);
    for (QAbstractItemModel* model :
         {static_cast<QAbstractItemModel*>(appState.documentsModel()),
          static_cast<QAbstractItemModel*>(appState.chatSessionsModel()),
          static_cast<QAbstractItemModel*>(appState.mattersModel())}) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &DocumentChoice::scheduleRefresh);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &DocumentChoice::scheduleRefresh);
        connect(model, &QAbstractItemModel::rowsMoved, this, &DocumentChoice::scheduleRefresh);
        connect(model, &QAbstractItemModel::dataChanged, this, &DocumentChoice::scheduleRefresh);
        connect(model, &QAbstractItemModel::modelReset, this, &DocumentChoice::scheduleRefresh);
    }
    m_matterDocuments = readMatterDocuments();
    m_attachedDocuments = readAttachedDocuments();
    m_matterName = matterName();
    m_matterDocumentRows.setRows(m_matterDocuments);
    m_attachedDocumentRows.setRows(m_attachedDocuments);
}

void DocumentChoice::scheduleRefresh() {
    if (m_refreshPending) {
        return;
    }
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_refreshPending) {
                refresh();
            }
        },
        Qt::QueuedConnection);
}

void DocumentChoice::refresh() {
    m_refreshPending = false;
    QList<DocumentPickRecord> matterDocuments = readMatterDocuments();
    QList<AttachedDocumentRecord> attachedDocuments = readAttachedDocuments();
    QString name = matterName();
    if (matterDocuments == m_matterDocuments && attachedDocuments == m_attachedDocuments &&
        name == m_matterName) {
        return;
    }
    m_matterDocuments = std::move(matterDocuments);
    m_attachedDocuments = std::move(attachedDocuments);
    m_matterName = std::move(name);
    // The row models first, so views reading them on `changed` see them new; they change by
    // rows, so a new document or a toggle leaves the other rows' delegates as they are.
    m_matterDocumentRows.setRows(m_matterDocuments);
    m_attachedDocumentRows.setRows(m_attachedDocuments);
    emit changed();
}

KeyedRowModel* DocumentChoice::matterDocumentRows() {
    return &m_matterDocumentRows;
}

KeyedRowModel* DocumentChoice::attachedDocumentRows() {
    return &m_attachedDocumentRows;
}

void DocumentChoice::setIsShowingDocSelectorPopover(bool shown) {
    if (m_isShowingDocSelectorPopover != shown) {
        m_isShowingDocSelectorPopover = shown;
        emit isShowingDocSelectorPopoverChanged();
    }
}

QList<DocumentPickRecord> DocumentChoice::matterDocuments() const {
    return m_matterDocuments;
}

QList<AttachedDocumentRecord> DocumentChoice::attachedDocuments() const {
    return m_attachedDocuments;
}

QList<DocumentPickRecord> DocumentChoice::readMatterDocuments() const {
    const auto session = m_appState.session(m_activeSessionId());
    std::unordered_set<std::string> attached;
    if (session) {
        attached.insert(session->documentIds.begin(), session->documentIds.end());
    }
    QList<DocumentPickRecord> rows;
    for (const kestrova::Document& document : m_appState.documents(m_activeMatterId())) {
        rows.append({qs(document.id), qs(document.title), qs(document.fileType),
                     iconName(document),
                     detailLine(document.fileType, document.totalPagesOrSections),
                     attached.count(document.id) > 0});
    }
    return rows;
}

QList<AttachedDocumentRecord> DocumentChoice::readAttachedDocuments() const {
    QList<AttachedDocumentRecord> chips;
    for (const kestrova::Document& document : m_appState.documentsFor(m_activeSessionId())) {
        chips.append({qs(document.id), qs(document.title), iconName(document),
                      QStringLiteral("Remove ") + qs(document.title) +
                          QStringLiteral(" from this chat")});
    }
    return chips;
}

QString DocumentChoice::matterName() const {
    const std::string matterId = m_activeMatterId();
    for (const kestrova::Matter& matter : m_appState.matterList()) {
        if (matter.id == matterId) {
            return qs(matter.name);
        }
    }
    return qs(kestrova::Matter::defaultMatter().name);
}

QString DocumentChoice::noFilesText() const {
    return QStringLiteral("No files in '%1' yet. Upload a PDF, Word, Excel, PowerPoint, or "
                          "Markdown file below.")
        .arg(matterName());
}

QString DocumentChoice::pickListHeader() const {
    return QStringLiteral("Or pick from '%1' files:").arg(matterName());
}

QString DocumentChoice::includeAllText() const {
    return QStringLiteral("Include All (%1)").arg(m_matterDocuments.size());
}

QString DocumentChoice::readyText() const {
    return readyText(static_cast<int>(m_attachedDocuments.size()));
}

QString DocumentChoice::attachedTitles() const {
    QStringList titles;
    for (const AttachedDocumentRecord& chip : m_attachedDocuments) {
        titles.append(chip.title);
    }
    return titles.join(QStringLiteral(" • "));
}

QString DocumentChoice::detailLine(const std::string& fileType, std::int64_t totalPagesOrSections) {
    return qs(fileType).toUpper() + QStringLiteral(" • ") + QString::number(totalPagesOrSections) +
           (fileType == "pdf" ? QStringLiteral(" pages") : QStringLiteral(" sections"));
}

QString DocumentChoice::readyText(int attachedCount) {
    return attachedCount == 1
               ? QStringLiteral("Ready to chat about %1 selected document").arg(attachedCount)
               : QStringLiteral("Ready to chat about %1 selected documents").arg(attachedCount);
}

void DocumentChoice::toggleDocSelectorPopover() {
    setIsShowingDocSelectorPopover(!m_isShowingDocSelectorPopover);
}

// The choice's own changes show at once, not a turn later.
void DocumentChoice::toggle(const QString& documentId) {
    m_appState.toggleDocument(documentId, qs(m_activeSessionId()));
    refresh();
}

void DocumentChoice::attachAll() {
    QStringList ids;
    for (const kestrova::Document& document : m_appState.documents(m_activeMatterId())) {
        ids.append(qs(document.id));
    }
    m_appState.setDocuments(ids, qs(m_activeSessionId()));
    refresh();
}

void DocumentChoice::detachAll() {
    m_appState.setDocuments({}, qs(m_activeSessionId()));
    refresh();
}

void DocumentChoice::showDocument(const QString& documentId) {
    for (const kestrova::Document& document : m_appState.documentsFor(m_activeSessionId())) {
        if (qs(document.id) == documentId) {
            m_viewState.selectDocument(document);
            return;
        }
    }
}

void DocumentChoice::closeForUpload() {
    setIsShowingDocSelectorPopover(false);
}

void DocumentChoice::showSetupWizard() {
    m_appState.setIsShowingSetupWizard(true);
}

} // namespace vantorel
