#include "KestrovaApp/state/CloudSettings.h"

namespace vantorel {

QString CloudSettings::providerText() const {
    return QString::fromStdString(std::string(kestrova::rawValue(m_provider)));
}

void CloudSettings::setApiKeyInput(const QString& key) {
    if (m_apiKeyInput == key) {
        return;
    }
    m_apiKeyInput = key;
    Q_EMIT apiKeyInputChanged();
}

void CloudSettings::showStatus(const QString& text) {
    m_statusMessage = text;
    Q_EMIT changed();
}

} // namespace vantorel
