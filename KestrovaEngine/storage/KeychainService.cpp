#include "KestrovaEngine/storage/KeychainService.h"

#include <libsecret/secret.h>

#include <memory>

#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {

namespace {

// Keys of the product's earlier name were kept here; they are read, never written or deleted.
constexpr std::string_view legacyServiceName = "org.torvikinc.KestrovaAI";

constexpr const char* secretContentType = "text/plain";

struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
struct HashTableUnref {
    void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
struct ValueUnref {
    void operator()(SecretValue* v) const { secret_value_unref(v); }
};
struct ItemListFree {
    void operator()(GList* l) const { g_list_free_full(l, g_object_unref); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;

// A generic password identified by service and account only: searches leave the schema name out,
// so items written by other tools under the same service and account are the same item.
const SecretSchema* genericPasswordSchema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.freedesktop.Secret.Generic";
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

AttributesPtr baseQuery(const std::string& service, const std::string& account) {
    // Keys and values are borrowed: the strings outlive every call that uses the table.
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
    g_hash_table_insert(table, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
    return AttributesPtr(table);
}

[[noreturn]] void fail(const char* what, const GError* error) {
    if (error == nullptr) {
        throw EngineError("SecretService", -1,
                          std::string(what) + " (the Secret Service gave no reason)");
    }
    throw EngineError(g_quark_to_string(error->domain), error->code,
                      std::string(what) + " (" + error->message + ")");
}

// Every item matching the query, or none with the search's failure in error.
ItemListPtr searchItems(GHashTable* query, SecretSearchFlags extraFlags, ErrorPtr& error) {
    GError* rawError = nullptr;
    ItemListPtr items(secret_service_search_sync(
        nullptr, genericPasswordSchema(), query,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | extraFlags), nullptr, &rawError));
    error.reset(rawError);
    return error ? nullptr : std::move(items);
}

// The same where a failed search finds nothing: the callers either read no key or go on to add
// one, and the add reports the Secret Service's own failure.
ItemListPtr findItems(GHashTable* query, SecretSearchFlags extraFlags) {
    ErrorPtr ignored;
    return searchItems(query, extraFlags, ignored);
}

// The key of the first unlocked item matching the query whose secret is UTF-8 text. Locked items
// are left alone, so that loading never brings up an unlock prompt.
std::optional<std::string> readKey(const std::string& service, const std::string& account) {
    AttributesPtr query = baseQuery(service, account);
    ItemListPtr items = findItems(query.get(), SECRET_SEARCH_LOAD_SECRETS);
    for (GList* node = items.get(); node != nullptr; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (secret_item_get_locked(item)) {
            continue;
        }
        ValuePtr value(secret_item_get_secret(item));
        if (!value) {
            continue;
        }
        gsize length = 0;
        const gchar* bytes = secret_value_get(value.get(), &length);
        if (bytes != nullptr && unicode::isValidUtf8(std::string_view(bytes, length))) {
            return std::string(bytes, length);
        }
    }
    return std::nullopt;
}

} // namespace

KeychainService::KeychainService(std::string serviceName) : m_serviceName(std::move(serviceName)) {
}

std::string KeychainService::account(std::string_view forProvider) {
    return "apiKey." + unicode::lowercased(forProvider);
}

void KeychainService::saveAPIKey(const std::string& key, const std::string& forProvider) {
    const std::string trimmed = unicode::trim(key);
    if (trimmed.empty()) {
        deleteAPIKey(forProvider);
        return;
    }
    const std::string accountName = account(forProvider);
    AttributesPtr query = baseQuery(m_serviceName, accountName);
    // secret_value_new copies the bytes into memory that is never swapped out.
    ValuePtr value(
        secret_value_new(trimmed.data(), static_cast<gssize>(trimmed.size()), secretContentType));

    // Whether an item exists decides between update and add. Unlocking here may ask the user,
    // which is fine for a key the user has just typed.
    ItemListPtr existing = findItems(query.get(), SECRET_SEARCH_UNLOCK);
    if (existing) {
        for (GList* node = existing.get(); node != nullptr; node = node->next) {
            GError* updateError = nullptr;
            if (!secret_item_set_secret_sync(static_cast<SecretItem*>(node->data), value.get(),
                                             nullptr, &updateError)) {
                ErrorPtr owned(updateError);
                fail("Failed to update API key in keyring", owned.get());
            }
        }
        return;
    }

    const std::string label = m_serviceName + " " + accountName;
    GError* addError = nullptr;
    if (!secret_password_storev_binary_sync(genericPasswordSchema(), query.get(),
                                            SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(),
                                            nullptr, &addError)) {
        ErrorPtr owned(addError);
        fail("Failed to save API key in keyring", owned.get());
    }
}

std::optional<std::string> KeychainService::loadAPIKey(const std::string& forProvider) noexcept {
    try {
        const std::string accountName = account(forProvider);
        if (auto key = readKey(m_serviceName, accountName)) {
            return key;
        }
        if (m_serviceName == defaultServiceName) {
            return readKey(std::string(legacyServiceName), accountName);
        }
    } catch (...) {
        // Loading never fails: whatever cannot be read is no key.
    }
    return std::nullopt;
}

void KeychainService::deleteAPIKey(const std::string& forProvider) {
    const std::string accountName = account(forProvider);
    AttributesPtr query = baseQuery(m_serviceName, accountName);
    // Item by item rather than libsecret's clear, which reports success when it skips items of a
    // locked keyring: a key that stays behind must not be reported as deleted.
    ErrorPtr error;
    ItemListPtr items = searchItems(query.get(), SECRET_SEARCH_UNLOCK, error);
    if (error) {
        fail("Failed to delete API key from keyring", error.get());
    }
    for (GList* node = items.get(); node != nullptr; node = node->next) {
        GError* deleteError = nullptr;
        if (!secret_item_delete_sync(static_cast<SecretItem*>(node->data), nullptr, &deleteError)) {
            ErrorPtr owned(deleteError);
            fail("Failed to delete API key from keyring", owned.get());
        }
    }
}

} // namespace kestrova
