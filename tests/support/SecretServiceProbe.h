// Direct access to the Secret Service for tests: reads items as they are stored (attributes,
// secret, collection) and writes items the way other programs might, bypassing the engine.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kestrova::test {

using SecretAttributes = std::map<std::string, std::string>;

struct StoredSecret {
    SecretAttributes attributes; // every attribute, xdg:schema included
    std::string label;
    std::string secret; // the stored bytes
    std::string contentType;
    bool inDefaultCollection = false;
};

// Every item, in any collection and of any schema, whose attributes include these; locked items
// are unlocked first. Throws std::runtime_error when the Secret Service cannot be reached.
std::vector<StoredSecret> findSecrets(const SecretAttributes& attributes);

// Adds an item with exactly these attributes to the default collection.
void storeSecret(const SecretAttributes& attributes, const std::string& secret,
                 const std::string& contentType = "text/plain");

// Deletes every item whose attributes include these.
void clearSecrets(const SecretAttributes& attributes);

// Locks the default collection, as the desktop does when the screen locks or the user asks.
void lockDefaultCollection();

} // namespace kestrova::test
