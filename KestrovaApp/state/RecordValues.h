// The records QML reads, as typed values: a Matter, a document, a chat session, a message and
// its citations, the request held at the preflight gate and the passage a citation points at. Fields keep the records' names; texts are the stored raw values.
// QML reads them like objects (`record.title`) and the tooling knows every field, where a map
// let a misspelt field pass as undefined. Copies: changing one in QML changes nothing here.
#pragma once

#include "KestrovaApp/state/PendingPreflightRequest.h"
#include "KestrovaApp/state/RecordModes.h"

#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/model/ChatSession.h"
#include "KestrovaEngine/model/CitedAnchor.h"
#include "KestrovaEngine/model/Document.h"
#include "KestrovaEngine/model/Matter.h"
#include "KestrovaEngine/model/SemanticAnchor.h"

#include <QDateTime>
#include <QMetaType>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace vantorel {

class MatterRecord {
    Q_GADGET
    QML_VALUE_TYPE(matterRecord)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QDateTime createdAt MEMBER createdAt)
    Q_PROPERTY(QDateTime updatedAt MEMBER updatedAt)
public:
    QString id;
    QString name;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool operator==(const MatterRecord&) const = default;
};

class DocumentRecord {
    Q_GADGET
    QML_VALUE_TYPE(documentRecord)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString filePath MEMBER filePath)
    Q_PROPERTY(QString fileType MEMBER fileType)
    // The icon of its file type.
    Q_PROPERTY(QString symbolName MEMBER symbolName)
    Q_PROPERTY(qlonglong fileSizeBytes MEMBER fileSizeBytes)
    Q_PROPERTY(QString contentHash MEMBER contentHash)
    Q_PROPERTY(qlonglong totalPagesOrSections MEMBER totalPagesOrSections)
    Q_PROPERTY(QString matterId MEMBER matterId)
    Q_PROPERTY(QDateTime createdAt MEMBER createdAt)
    Q_PROPERTY(QDateTime updatedAt MEMBER updatedAt)
public:
    QString id;
    QString title;
    QString filePath;
    QString fileType;
    QString symbolName;
    qlonglong fileSizeBytes = 0;
    QString contentHash;
    qlonglong totalPagesOrSections = 0;
    QString matterId;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool operator==(const DocumentRecord&) const = default;
};

class ChatSessionRecord {
    Q_GADGET
    QML_VALUE_TYPE(chatSessionRecord)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QStringList documentIds MEMBER documentIds)
    Q_PROPERTY(QString modelIdentifier MEMBER modelIdentifier)
    Q_PROPERTY(bool isLocalModeOnly MEMBER isLocalModeOnly)
    Q_PROPERTY(QString matterId MEMBER matterId)
    Q_PROPERTY(QDateTime createdAt MEMBER createdAt)
    Q_PROPERTY(QDateTime updatedAt MEMBER updatedAt)
public:
    QString id;
    QString title;
    QStringList documentIds;
    QString modelIdentifier;
    bool isLocalModeOnly = false;
    QString matterId;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool operator==(const ChatSessionRecord&) const = default;
};

// Where a citation points: a page (and the passage's box on it, when known), a heading or a
// sheet's rows. Kind None: no citation.
class CitationTargetRecord {
    Q_GADGET
    QML_VALUE_TYPE(citationTargetRecord)
    Q_PROPERTY(vantorel::CitationKind::Value kind MEMBER kind)
    Q_PROPERTY(QString badgeTitle MEMBER badgeTitle)
    Q_PROPERTY(qlonglong pageNumber MEMBER pageNumber)
    Q_PROPERTY(bool hasBoundingBox MEMBER hasBoundingBox)
    Q_PROPERTY(QRectF boundingBox MEMBER boundingBox)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString sheetName MEMBER sheetName)
    Q_PROPERTY(QString rowRange MEMBER rowRange)
public:
    CitationKind::Value kind = CitationKind::Value::None;
    QString badgeTitle;
    qlonglong pageNumber = 0;
    bool hasBoundingBox = false;
    QRectF boundingBox;
    QString title;
    QString sheetName;
    QString rowRange;
    bool operator==(const CitationTargetRecord&) const = default;
};

// One source of an answer: the number its text cites, the document and the passage.
class CitationRecord {
    Q_GADGET
    QML_VALUE_TYPE(citationRecord)
    Q_PROPERTY(qlonglong sourceIndex MEMBER sourceIndex)
    Q_PROPERTY(QString documentId MEMBER documentId)
    Q_PROPERTY(QString documentTitle MEMBER documentTitle)
    Q_PROPERTY(vantorel::CitationTargetRecord anchor MEMBER anchor)
    Q_PROPERTY(QString badgeTitle MEMBER badgeTitle)
    Q_PROPERTY(QString snippet MEMBER snippet)
public:
    qlonglong sourceIndex = 0;
    QString documentId;
    QString documentTitle;
    CitationTargetRecord anchor;
    QString badgeTitle;
    QString snippet;
    bool operator==(const CitationRecord&) const = default;
};

// One message of a transcript.
class MessageRecord {
    Q_GADGET
    QML_VALUE_TYPE(messageRecord)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString sessionId MEMBER sessionId)
    // A MessageRole::Value, published as its number (as PendingPreflightRecord's mode is).
    Q_PROPERTY(int role READ roleNumber)
    Q_PROPERTY(QString content MEMBER content)
    Q_PROPERTY(QString thinkingContent MEMBER thinkingContent)
    Q_PROPERTY(bool hasThinking MEMBER hasThinking)
    Q_PROPERTY(QList<vantorel::CitationRecord> citations MEMBER citations)
    Q_PROPERTY(QDateTime createdAt MEMBER createdAt)
public:
    QString id;
    QString sessionId;
    MessageRole::Value role = MessageRole::Value::User;
    QString content;
    QString thinkingContent;
    bool hasThinking = false;
    QList<CitationRecord> citations;
    QDateTime createdAt;
    int roleNumber() const { return static_cast<int>(role); }
    bool operator==(const MessageRecord&) const = default;
};

// What the held request's card says about size and time.
class PreflightEstimateRecord {
    Q_GADGET
    QML_VALUE_TYPE(preflightEstimateRecord)
    Q_PROPERTY(int inputTokens MEMBER inputTokens)
    Q_PROPERTY(int chunkCount MEMBER chunkCount)
    Q_PROPERTY(int documentCount MEMBER documentCount)
    // The raw value: "targeted", "summary", "deep analysis" and so on.
    Q_PROPERTY(QString complexity MEMBER complexity)
    Q_PROPERTY(int recommendedMaxTokens MEMBER recommendedMaxTokens)
    Q_PROPERTY(int expectedOutputMin MEMBER expectedOutputMin)
    Q_PROPERTY(int expectedOutputMax MEMBER expectedOutputMax)
    Q_PROPERTY(int estimatedSecondsMin MEMBER estimatedSecondsMin)
    Q_PROPERTY(int estimatedSecondsMax MEMBER estimatedSecondsMax)
    Q_PROPERTY(bool isCloudRequest MEMBER isCloudRequest)
public:
    int inputTokens = 0;
    int chunkCount = 0;
    int documentCount = 0;
    QString complexity;
    int recommendedMaxTokens = 0;
    int expectedOutputMin = 0;
    int expectedOutputMax = 0;
    int estimatedSecondsMin = 0;
    int estimatedSecondsMax = 0;
    bool isCloudRequest = false;
    bool operator==(const PreflightEstimateRecord&) const = default;
};

// The request held at the gate, as its confirmation card shows it (an empty id: none held).
class PendingPreflightRecord {
    Q_GADGET
    QML_VALUE_TYPE(pendingPreflightRecord)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString sessionId MEMBER sessionId)
    Q_PROPERTY(QString userQuery MEMBER userQuery)
    Q_PROPERTY(QString modelIdentifier MEMBER modelIdentifier)
    // A Modes::BudgetMode, published as its number: Qt 6.4's compiled bindings fail with a
    // TypeError on an enum-typed field of a value type.
    Q_PROPERTY(int mode READ modeNumber)
    Q_PROPERTY(int manualCapTokens MEMBER manualCapTokens)
    Q_PROPERTY(int elasticCeilingTokens MEMBER elasticCeilingTokens)
    Q_PROPERTY(bool enableThinking MEMBER enableThinking)
    Q_PROPERTY(bool obfuscateCloudPII MEMBER obfuscateCloudPII)
    Q_PROPERTY(int redactedPIIEntityCount MEMBER redactedPIIEntityCount)
    // The citations the answer will number.
    Q_PROPERTY(QList<vantorel::CitationRecord> citedAnchors MEMBER citedAnchors)
    Q_PROPERTY(vantorel::PreflightEstimateRecord estimate MEMBER estimate)
public:
    QString id;
    QString sessionId;
    QString userQuery;
    QString modelIdentifier;
    Modes::BudgetMode mode = Modes::BudgetMode::AutoElastic;
    int manualCapTokens = 0;
    int elasticCeilingTokens = 0;
    bool enableThinking = false;
    bool obfuscateCloudPII = false;
    int redactedPIIEntityCount = 0;
    QList<CitationRecord> citedAnchors;
    PreflightEstimateRecord estimate;
    int modeNumber() const { return static_cast<int>(mode); }
    bool operator==(const PendingPreflightRecord&) const = default;
};

MatterRecord toRecord(const kestrova::Matter& matter);
DocumentRecord toRecord(const kestrova::Document& document);
ChatSessionRecord toRecord(const kestrova::ChatSession& session);
PreflightEstimateRecord toRecord(const kestrova::PreflightEstimate& estimate);
PendingPreflightRecord toRecord(const PendingPreflightRequest& request);
CitationTargetRecord toRecord(const kestrova::SemanticAnchor& anchor);
CitationRecord toRecord(const kestrova::CitedAnchor& citation);
QList<CitationRecord> toRecords(const std::vector<kestrova::CitedAnchor>& citations);
MessageRecord toRecord(const kestrova::ChatMessage& message);

} // namespace vantorel
