/*
 * Converts engine records, and a pending preflight request, into the typed values QML reads. Every
 * conversion is an overload of toRecord, and larger ones call smaller ones: a message or a pending
 * request converts its citations through toRecords, and each citation converts its anchor. The
 * results are built from Qt strings, dates and lists, so they hold copies and do not follow later
 * changes to the engine record. The list models use these overloads for their whole-record role,
 * so a field must be converted the same way here as in the role that reads it alone.
 */
#include "KestrovaApp/state/RecordValues.h"

#include "KestrovaApp/state/QtConversions.h"

#include "KestrovaEngine/ingestion/DocumentImportSupport.h"

namespace vantorel {

MatterRecord toRecord(const kestrova::Matter& matter) {
    // The values are matched by position, so id and name, both strings, would swap without a
    // compile error if this order and the record's differed.
    return {qs(matter.id), qs(matter.name), toDateTime(matter.createdAt),
            toDateTime(matter.updatedAt)};
}

DocumentRecord toRecord(const kestrova::Document& document) {
    DocumentRecord record;
    record.id = qs(document.id);
    record.title = qs(document.title);
    record.filePath = qs(document.filePath);
    record.fileType = qs(document.fileType);
    // Not copied but looked up from the file type, with the same call as the document list's
    // symbolName role, so both give the same symbol.
    record.symbolName = qs(kestrova::DocumentImportSupport::sfSymbolName(document.fileType));
    record.fileSizeBytes = static_cast<qlonglong>(document.fileSizeBytes);
    record.contentHash = qs(document.contentHash);
    record.totalPagesOrSections = static_cast<qlonglong>(document.totalPagesOrSections);
    record.matterId = qs(document.matterId);
    record.createdAt = toDateTime(document.createdAt);
    record.updatedAt = toDateTime(document.updatedAt);
    return record;
}

ChatSessionRecord toRecord(const kestrova::ChatSession& session) {
    ChatSessionRecord record;
    record.id = qs(session.id);
    record.title = qs(session.title);
    // Keeps the order of the ids, and an empty list stays empty.
    record.documentIds = toStringList(session.documentIds);
    record.modelIdentifier = qs(session.modelIdentifier);
    record.isLocalModeOnly = session.isLocalModeOnly;
    record.matterId = qs(session.matterId);
    record.createdAt = toDateTime(session.createdAt);
    record.updatedAt = toDateTime(session.updatedAt);
    return record;
}

PreflightEstimateRecord toRecord(const kestrova::PreflightEstimate& e) {
    PreflightEstimateRecord record;
    record.inputTokens = e.inputTokens;
    record.chunkCount = e.chunkCount;
    record.documentCount = e.documentCount;
    // Complexity crosses as its raw text, not as an enum, so QML compares it as a string.
    record.complexity = qs(std::string(kestrova::rawValue(e.complexity)));
    record.recommendedMaxTokens = e.recommendedMaxTokens;
    record.expectedOutputMin = e.expectedOutputMin;
    record.expectedOutputMax = e.expectedOutputMax;
    record.estimatedSecondsMin = e.estimatedSecondsMin;
    record.estimatedSecondsMax = e.estimatedSecondsMax;
    record.isCloudRequest = e.isCloudRequest;
    return record;
}

PendingPreflightRecord toRecord(const PendingPreflightRequest& request) {
    PendingPreflightRecord record;
    record.id = qs(request.id);
    record.sessionId = qs(request.sessionId);
    record.userQuery = qs(request.userQuery);
    record.modelIdentifier = qs(request.modelIdentifier);
    // The engine's mode becomes the enum QML compares; for a budget mode, manual gives ManualCap
    // and any other value gives AutoElastic.
    record.mode = Modes::toQml(request.mode);
    record.manualCapTokens = request.manualCapTokens;
    record.elasticCeilingTokens = request.elasticCeilingTokens;
    record.enableThinking = request.enableThinking;
    record.obfuscateCloudPII = request.obfuscateCloudPII;
    record.redactedPIIEntityCount = request.redactedPIIEntityCount;
    // The citations and the estimate are converted in full here, so QML can show the request
    // without going back to the engine.
    record.citedAnchors = toRecords(request.citedAnchors);
    record.estimate = toRecord(request.estimate);
    return record;
}

// Flattens the anchor's cases into one record: `kind` says which fields count, and those of the
// other cases keep their defaults. An anchor that matches none of the three cases leaves `kind` at
// its default too.
CitationTargetRecord toRecord(const kestrova::SemanticAnchor& anchor) {
    CitationTargetRecord record;
    record.badgeTitle = qs(anchor.badgeTitle());
    if (const auto* page = anchor.asPage()) {
        record.kind = CitationKind::Value::Page;
        record.pageNumber = static_cast<qlonglong>(page->pageNumber);
        if (page->boundingBox) {
            // A QRectF cannot say that it is absent, and a default one is simply 0 by 0 at the
            // origin, so this flag marks that the page really has a box.
            record.hasBoundingBox = true;
            record.boundingBox = QRectF(page->boundingBox->x, page->boundingBox->y,
                                        page->boundingBox->width, page->boundingBox->height);
        }
    } else if (const auto* heading = anchor.asHeading()) {
        record.kind = CitationKind::Value::Heading;
        record.title = qs(heading->title);
    } else if (const auto* row = anchor.asSheetRow()) {
        record.kind = CitationKind::Value::SheetRow;
        record.sheetName = qs(row->sheetName);
        record.rowRange = qs(row->rowRange);
    }
    return record;
}

CitationRecord toRecord(const kestrova::CitedAnchor& citation) {
    CitationRecord record;
    record.sourceIndex = static_cast<qlonglong>(citation.sourceIndex);
    record.documentId = qs(citation.documentId);
    record.documentTitle = qs(citation.documentTitle);
    record.anchor = toRecord(citation.anchor);
    // Reuses the title the anchor's conversion has just produced, so this line must come after it;
    // the two titles are then equal.
    record.badgeTitle = record.anchor.badgeTitle;
    record.snippet = qs(citation.snippet);
    return record;
}

// Keeps the order of the citations, so an index into this list matches the engine's vector.
QList<CitationRecord> toRecords(const std::vector<kestrova::CitedAnchor>& citations) {
    QList<CitationRecord> records;
    records.reserve(static_cast<qsizetype>(citations.size()));
    for (const auto& citation : citations) {
        records.append(toRecord(citation));
    }
    return records;
}

MessageRecord toRecord(const kestrova::ChatMessage& message) {
    MessageRecord record;
    record.id = qs(message.id);
    record.sessionId = qs(message.sessionId);
    // The stored role becomes the enum by position: user is 0, assistant 1, system 2. The message
    // list's role reader uses the same function and then casts to int.
    record.role = MessageRole::toQml(message.role);
    record.content = qs(message.content);
    // Absent thinking becomes an empty string, so hasThinking must be set from the optional
    // itself: a present but empty text gives true, which the string alone could not show.
    record.thinkingContent = message.thinkingContent ? qs(*message.thinkingContent) : QString();
    record.hasThinking = message.thinkingContent.has_value();
    record.citations = toRecords(message.citations);
    record.createdAt = toDateTime(message.createdAt);
    return record;
}

} // namespace vantorel
