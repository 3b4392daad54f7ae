// The state of the local engine setup as the setup wizard and the onboarding show it: whether a
// run is going, its progress report and status line, its failure, the Strict Local block, its
// success and the one-time download allowance. The run that owns the state (AppState's current
// setup run) writes it through apply(); every change is one changed() signal.
// Thread rules: main thread only.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>

namespace vantorel {

// The run's latest progress report (the empty record: none). Counts the report lacks are 0 and
// its lacking digest is ""; the fraction (0 to 1) is there only when both counts are and the
// total is at least 1.
class SetupProgressRecord {
    Q_GADGET
    QML_VALUE_TYPE(setupProgressRecord)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(QString digest MEMBER digest)
    Q_PROPERTY(qlonglong total MEMBER total)
    Q_PROPERTY(qlonglong completed MEMBER completed)
    Q_PROPERTY(bool hasFraction MEMBER hasFraction)
    Q_PROPERTY(double fractionCompleted MEMBER fractionCompleted)
public:
    QString status;
    QString digest;
    qlonglong total = 0;
    qlonglong completed = 0;
    bool hasFraction = false;
    double fractionCompleted = 0;
    bool operator==(const SetupProgressRecord&) const = default;
};

class SetupState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppState owns the one setup state")
    Q_PROPERTY(bool isSettingUpOllama READ isSettingUpOllama NOTIFY changed)
    Q_PROPERTY(vantorel::SetupProgressRecord progress READ progress NOTIFY changed)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool isBlockedByStrictLocal READ isBlockedByStrictLocal WRITE setIsBlockedByStrictLocal NOTIFY changed)
    Q_PROPERTY(bool completedSuccessfully READ completedSuccessfully NOTIFY changed)
    Q_PROPERTY(bool allowOneTimeDownload READ allowOneTimeDownload WRITE setAllowOneTimeDownload NOTIFY changed)

public:
    struct Values {
        bool isSettingUpOllama = false;
        SetupProgressRecord progress;
        QString statusMessage;
        // Null when there is no failure.
        QString errorMessage;
        bool isBlockedByStrictLocal = false;
        bool completedSuccessfully = false;
        bool allowOneTimeDownload = false;
    };

    explicit SetupState(QObject* parent = nullptr) : QObject(parent) {}

    const Values& values() const { return m_values; }
    bool isSettingUpOllama() const { return m_values.isSettingUpOllama; }
    SetupProgressRecord progress() const { return m_values.progress; }
    QString statusMessage() const { return m_values.statusMessage; }
    QString errorMessage() const { return m_values.errorMessage; }
    bool isBlockedByStrictLocal() const { return m_values.isBlockedByStrictLocal; }
    void setIsBlockedByStrictLocal(bool value);
    bool completedSuccessfully() const { return m_values.completedSuccessfully; }
    bool allowOneTimeDownload() const { return m_values.allowOneTimeDownload; }
    void setAllowOneTimeDownload(bool value);

    // Changes the values in one step and emits changed() once; a change that starts a run
    // counts it in runsBegun().
    void apply(const std::function<void(Values&)>& change);
    // No run, no progress, failure, block, success, allowance or status line.
    bool isAtRest() const;
    // Back to rest (the success flag included).
    void reset();
    // The values a cancelled run leaves: not running, no progress or failure, the allowance
    // withdrawn, `statusMessage` the cancellation text; the success flag keeps its value.
    void applyCanceled(const QString& statusMessage);
    // Runs begun so far: the launch check leaves the model tag to a run begun meanwhile.
    std::uint64_t runsBegun() const { return m_runsBegun; }

    // The run that owns the state (null: none); only that run writes it.
    const QUuid& ownerRunId() const { return m_ownerRunId; }
    void setOwnerRunId(const QUuid& runId) { m_ownerRunId = runId; }

Q_SIGNALS:
    void changed();

private:
    Values m_values;
    std::uint64_t m_runsBegun = 0;
    QUuid m_ownerRunId;
};

} // namespace vantorel
