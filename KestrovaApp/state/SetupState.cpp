/*
 * Changes the setup values through apply(), which counts run starts and then signals. The two
 * setters skip an unchanged value, while reset() and applyCanceled() signal even if nothing
 * differs.
 */
#include "KestrovaApp/state/SetupState.h"

namespace vantorel {

void SetupState::apply(const std::function<void(Values&)>& change) {
    const bool wasSettingUp = m_values.isSettingUpOllama;
    change(m_values);
    // Only the step from false to true counts: a change made during a run leaves the count alone.
    // It rises before changed(), so listeners already read the new number.
    if (!wasSettingUp && m_values.isSettingUpOllama) {
        ++m_runsBegun;
    }
    Q_EMIT changed();
}

void SetupState::setIsBlockedByStrictLocal(bool value) {
    if (m_values.isBlockedByStrictLocal != value) {
        apply([&](Values& v) { v.isBlockedByStrictLocal = value; });
    }
}

void SetupState::setAllowOneTimeDownload(bool value) {
    if (m_values.allowOneTimeDownload != value) {
        apply([&](Values& v) { v.allowOneTimeDownload = value; });
    }
}

// An error text that is empty but not null still counts as a failure here.
bool SetupState::isAtRest() const {
    const Values& v = m_values;
    return !v.isSettingUpOllama && !v.completedSuccessfully && !v.isBlockedByStrictLocal &&
           v.errorMessage.isNull() && !v.allowOneTimeDownload && v.statusMessage.isEmpty();
}

void SetupState::reset() {
    apply([](Values& v) { v = Values(); });
}

void SetupState::applyCanceled(const QString& statusMessage) {
    apply([&](Values& v) {
        v.isSettingUpOllama = false;
        v.progress = {};
        v.errorMessage = QString();
        v.isBlockedByStrictLocal = false;
        v.allowOneTimeDownload = false;
        v.statusMessage = statusMessage;
    });
}

} // namespace vantorel
