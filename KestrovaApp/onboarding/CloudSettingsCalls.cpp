#include "KestrovaApp/onboarding/CloudSettingsCalls.h"

#include "KestrovaApp/state/AppState.h"

#include <QMetaObject>

namespace vantorel::CloudSettingsCalls {

namespace {

bool offers(const AppState& state, const char* signature) {
    return state.metaObject()->indexOfMethod(signature) >= 0;
}

} // namespace

bool selectCloudProvider(AppState& state, const QString& provider) {
    if (!offers(state, "selectCloudProvider(QString)")) {
        return false;
    }
    return QMetaObject::invokeMethod(&state, "selectCloudProvider", Qt::DirectConnection,
                                     Q_ARG(QString, provider));
}

bool updateCloudModelId(AppState& state, const QString& modelId) {
    if (!offers(state, "updateCloudConfig(QVariant,QVariant)")) {
        return false;
    }
    // An invalid base URL is "none": the provider's stored address stays.
    return QMetaObject::invokeMethod(&state, "updateCloudConfig", Qt::DirectConnection,
                                     Q_ARG(QVariant, QVariant()), Q_ARG(QVariant, QVariant(modelId)));
}

bool saveCloudAPIKey(AppState& state, const QString& key) {
    if (!offers(state, "saveCloudAPIKey(QString)")) {
        return false;
    }
    return QMetaObject::invokeMethod(&state, "saveCloudAPIKey", Qt::DirectConnection,
                                     Q_ARG(QString, key));
}

} // namespace vantorel::CloudSettingsCalls
