// The window's two Matter alerts, "New Matter Workspace" and "Rename Matter": whether each is
// shown, the name typed into it and what its buttons do. The sidebar's Matter menu opens them.
// Thread rules: main thread only.
#pragma once

#include "KestrovaEngine/model/ChatSession.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace vantorel {

class AppState;

class MatterAlerts final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each window's controller owns one")
    Q_PROPERTY(QString matterNameDraft READ matterNameDraft WRITE setMatterNameDraft NOTIFY
                   matterNameDraftChanged)
    Q_PROPERTY(bool isShowingNewMatterAlert READ isShowingNewMatterAlert WRITE
                   setIsShowingNewMatterAlert NOTIFY isShowingNewMatterAlertChanged)
    Q_PROPERTY(bool isShowingRenameMatterAlert READ isShowingRenameMatterAlert WRITE
                   setIsShowingRenameMatterAlert NOTIFY isShowingRenameMatterAlertChanged)

public:
    // `switchToSession` makes a session the window's; `activeMatterId` gives the window's
    // derived Matter.
    MatterAlerts(AppState& appState, std::function<void(const kestrova::ChatSession&)> switchToSession,
                 std::function<std::string()> activeMatterId, QObject* parent = nullptr);

    QString matterNameDraft() const { return m_matterNameDraft; }
    void setMatterNameDraft(const QString& name);
    bool isShowingNewMatterAlert() const { return m_isShowingNewMatterAlert; }
    void setIsShowingNewMatterAlert(bool shown);
    bool isShowingRenameMatterAlert() const { return m_isShowingRenameMatterAlert; }
    void setIsShowingRenameMatterAlert(bool shown);

    // "Create": a new Matter under the typed name (a blank one gets the default name), made
    // active, and its session becomes the window's.
    Q_INVOKABLE void create();
    // "Save": the window's Matter takes the typed name.
    Q_INVOKABLE void save();
    // "Cancel" of either alert.
    Q_INVOKABLE void cancel();

signals:
    void matterNameDraftChanged();
    void isShowingNewMatterAlertChanged();
    void isShowingRenameMatterAlertChanged();

private:
    AppState& m_appState;
    std::function<void(const kestrova::ChatSession&)> m_switchToSession;
    std::function<std::string()> m_activeMatterId;
    QString m_matterNameDraft;
    bool m_isShowingNewMatterAlert = false;
    bool m_isShowingRenameMatterAlert = false;
};

} // namespace vantorel
