/*
 * Holds the state of the two alerts and turns their buttons into calls on AppState. Both alerts
 * share one name draft, so create, save and cancel each empty it as they close. The window is
 * reached only through the two callbacks, which must be set, since calling an empty std::function
 * throws.
 */
#include "KestrovaApp/mainwindow/MatterAlerts.h"

#include "KestrovaApp/state/AppState.h"

namespace vantorel {

MatterAlerts::MatterAlerts(AppState& appState,
                           std::function<void(const kestrova::ChatSession&)> switchToSession,
                           std::function<std::string()> activeMatterId, QObject* parent)
    : QObject(parent), m_appState(appState), m_switchToSession(std::move(switchToSession)),
      m_activeMatterId(std::move(activeMatterId)) {}

void MatterAlerts::setMatterNameDraft(const QString& name) {
    if (m_matterNameDraft != name) {
        m_matterNameDraft = name;
        emit matterNameDraftChanged();
    }
}

void MatterAlerts::setIsShowingNewMatterAlert(bool shown) {
    if (m_isShowingNewMatterAlert != shown) {
        m_isShowingNewMatterAlert = shown;
        emit isShowingNewMatterAlertChanged();
    }
}

void MatterAlerts::setIsShowingRenameMatterAlert(bool shown) {
    if (m_isShowingRenameMatterAlert != shown) {
        m_isShowingRenameMatterAlert = shown;
        emit isShowingRenameMatterAlertChanged();
    }
}

void MatterAlerts::create() {
    // The name is used before the draft is emptied, and selectMatter supplies the session that the
    // window then shows.
    const kestrova::Matter matter = m_appState.createMatter(m_matterNameDraft.toStdString(), true);
    setMatterNameDraft({});
    setIsShowingNewMatterAlert(false);
    m_switchToSession(m_appState.selectMatter(matter.id));
}

void MatterAlerts::save() {
    // The Matter is asked for at the moment of saving, so the rename follows the window's current
    // chat.
    m_appState.renameMatter(QString::fromStdString(m_activeMatterId()), m_matterNameDraft);
    setMatterNameDraft({});
    setIsShowingRenameMatterAlert(false);
}

void MatterAlerts::cancel() {
    setMatterNameDraft({});
    setIsShowingNewMatterAlert(false);
    setIsShowingRenameMatterAlert(false);
}

} // namespace vantorel
