// The onboarding's calls into AppState's cloud settings: choosing a provider, storing the model
// id and saving the typed key in the keyring. They are reached through the meta-object by
// name, so the sheet builds with or without the cloud block; each returns false when the
// state does not offer the operation (nothing is changed then).
// Thread rules: main thread only.
#pragma once

#include <QString>

namespace vantorel {

class AppState;

namespace CloudSettingsCalls {

// selectCloudProvider(provider): stores it, resets base URL and model id to its defaults and
// loads its stored key into the key field.
bool selectCloudProvider(AppState& state, const QString& provider);
// updateCloudConfig(no base URL, modelId): stores the model id as typed.
bool updateCloudModelId(AppState& state, const QString& modelId);
// saveCloudAPIKey(key): keeps the key in the keyring for the selected provider.
bool saveCloudAPIKey(AppState& state, const QString& key);

} // namespace CloudSettingsCalls
} // namespace vantorel
