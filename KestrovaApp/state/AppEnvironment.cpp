/*
 * Defines the special members where the engine headers complete the forward-declared types, which
 * the unique_ptr to the database needs in order to delete its object.
 */
#include "KestrovaApp/state/AppEnvironment.h"

#include "KestrovaEngine/inference/InferenceService.h"
#include "KestrovaEngine/platform/UserDefaults.h"
#include "KestrovaEngine/storage/CredentialStoring.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"

namespace vantorel {

AppEnvironment::AppEnvironment() = default;
AppEnvironment::~AppEnvironment() = default;
AppEnvironment::AppEnvironment(AppEnvironment&&) noexcept = default;
AppEnvironment& AppEnvironment::operator=(AppEnvironment&&) noexcept = default;

} // namespace vantorel
