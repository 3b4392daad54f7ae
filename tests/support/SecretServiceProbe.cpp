/*
 * Reads, writes, clears and locks secrets through libsecret directly, so a test can compare what
 * the Secret Service holds with what the code under test claims. Each public function gets the
 * service through service(), makes blocking calls and turns a GError into a std::runtime_error by
 * way of check(). Searching and clearing go by attributes, whereas storing and locking work on the
 * default collection.
 */
#include "tests/support/SecretServiceProbe.h"

#include <libsecret/secret.h>

#include <memory>
#include <stdexcept>

namespace kestrova::test {

namespace {

// unique_ptr does not call its deleter for null, so g_object_unref() never sees a null pointer
// here.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// A hash table view of the map for libsecret calls. It borrows the map's strings and has no
// functions to free them, so the map must outlive it and stay unchanged.
struct Attributes {
    explicit Attributes(const SecretAttributes& attributes)
        : table(g_hash_table_new(g_str_hash, g_str_equal)) {
        for (const auto& [name, value] : attributes) {
            g_hash_table_insert(table, const_cast<char*>(name.c_str()),
                                const_cast<char*>(value.c_str()));
        }
    }
    ~Attributes() { g_hash_table_unref(table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
    GHashTable* table;
};

// Takes ownership of the error and copies its message before freeing it. Since it throws, plain
// pointers that need releasing must be released before the call.
void check(GError* error, const char* what) {
    if (error != nullptr) {
        std::string message = std::string(what) + ": " + error->message;
        g_error_free(error);
        throw std::runtime_error(message);
    }
}

GObjectPtr<SecretService> service() {
    GError* error = nullptr;
    SecretService* s = secret_service_get_sync(
        static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION), nullptr, &error);
    check(error, "secret_service_get_sync");
    return GObjectPtr<SecretService>(s);
}

GObjectPtr<SecretCollection> defaultCollection(SecretService* s) {
    GError* error = nullptr;
    GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
        s, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
    check(error, "secret_collection_for_alias_sync");
    // A null collection without an error means that no collection has the default alias, so
    // check() alone does not catch it.
    if (!collection) {
        throw std::runtime_error("the Secret Service has no default collection");
    }
    return collection;
}

std::string defaultCollectionPath(SecretService* s) {
    // The path belongs to the proxy, which dies at the end of this statement; the returned
    // std::string is built before that.
    return g_dbus_proxy_get_object_path(G_DBUS_PROXY(defaultCollection(s).get()));
}

} // namespace

std::vector<StoredSecret> findSecrets(const SecretAttributes& attributes) {
    auto s = service();
    // The slash keeps a collection with a longer name from matching: "/c/login/" is a prefix of
    // "/c/login/5" but not of "/c/login2/5".
    const std::string collectionPrefix = defaultCollectionPath(s.get()) + "/";
    Attributes query(attributes);
    GError* error = nullptr;
    // Without SECRET_SEARCH_ALL only one match would come back. The search also asks to unlock
    // locked items, so looking can change the state that a test has set up with
    // lockDefaultCollection().
    GList* items = secret_service_search_sync(
        s.get(), nullptr, query.table,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                                       SECRET_SEARCH_LOAD_SECRETS),
        nullptr, &error);
    check(error, "secret_service_search_sync");
    std::vector<StoredSecret> found;
    for (GList* node = items; node != nullptr; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        StoredSecret stored;
        GHashTable* itemAttributes = secret_item_get_attributes(item);
        GHashTableIter iter;
        gpointer name = nullptr;
        gpointer value = nullptr;
        g_hash_table_iter_init(&iter, itemAttributes);
        while (g_hash_table_iter_next(&iter, &name, &value)) {
            stored.attributes[static_cast<const char*>(name)] = static_cast<const char*>(value);
        }
        g_hash_table_unref(itemAttributes);
        gchar* label = secret_item_get_label(item);
        stored.label = label ? label : "";
        g_free(label);
        // Null when the secret was not loaded, for example because the item stayed locked. The
        // item is still reported, with its attributes and label.
        if (SecretValue* secret = secret_item_get_secret(item)) {
            gsize length = 0;
            const gchar* bytes = secret_value_get(secret, &length);
            // Uses the given length, so null bytes inside a secret survive.
            stored.secret.assign(bytes, length);
            stored.contentType = secret_value_get_content_type(secret);
            secret_value_unref(secret);
        }
        const std::string path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(item));
        stored.inDefaultCollection = path.rfind(collectionPrefix, 0) == 0;
        found.push_back(std::move(stored));
    }
    // The search handed over both the list and a reference to each item, and this releases both.
    g_list_free_full(items, g_object_unref);
    return found;
}

void storeSecret(const SecretAttributes& attributes, const std::string& secret,
                 const std::string& contentType) {
    auto s = service();
    auto collection = defaultCollection(s.get());
    GError* error = nullptr;
    Attributes table(attributes);
    SecretValue* value =
        secret_value_new(secret.data(), static_cast<gssize>(secret.size()), contentType.c_str());
    // SECRET_ITEM_CREATE_NONE does not ask to replace an item with the same attributes, so a test
    // can set up duplicates.
    SecretItem* item = secret_item_create_sync(collection.get(), nullptr, table.table, "test item",
                                               value, SECRET_ITEM_CREATE_NONE, nullptr, &error);
    // Released before check(), which may throw. On failure there is no item to release.
    secret_value_unref(value);
    check(error, "secret_item_create_sync");
    g_object_unref(item);
}

void clearSecrets(const SecretAttributes& attributes) {
    auto s = service();
    Attributes query(attributes);
    GError* error = nullptr;
    // The result is ignored because it only tells whether something was removed; finding nothing
    // to clear is no error. The search is not limited to the default collection.
    secret_service_clear_sync(s.get(), nullptr, query.table, nullptr, &error);
    check(error, "secret_service_clear_sync");
}

void lockDefaultCollection() {
    auto s = service();
    auto collection = defaultCollection(s.get());
    GError* error = nullptr;
    GList* objects = g_list_append(nullptr, collection.get());
    secret_service_lock_sync(s.get(), objects, nullptr, nullptr, &error);
    // Frees just the list node, before check() can throw; the collection still belongs to its
    // smart pointer.
    g_list_free(objects);
    check(error, "secret_service_lock_sync");
}

} // namespace kestrova::test
