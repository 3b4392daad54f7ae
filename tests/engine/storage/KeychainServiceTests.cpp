// The credential store against a real Secret Service (the test run starts a private one).
// Every test uses provider names of its own, so tests running at the same time on one keyring
// never see each other's items.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/storage/KeychainService.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/SecretServiceProbe.h"
#include "tests/support/TempDir.h"

namespace kestrova {
namespace {

using test::SecretAttributes;

// A default store falls back to this service name when its own name yields no readable key. Some
// tests write items here directly, so TearDown clears it along with the current name.
constexpr const char* legacyService = "org.torvikinc.KestrovaAI";
const std::string defaultService{KeychainService::defaultServiceName};

// The random seed keeps the names of test processes running side by side apart. The generator is
// shared and has no lock, so names are drawn on the test's own thread; the thread test below
// collects all of its names before it starts any thread.
std::string uniqueSuffix() {
    static std::random_device device;
    static std::mt19937_64 generator(device());
    return std::to_string(generator());
}

// Hands out provider and service names and remembers them, so that TearDown can delete whatever a
// test left on the keyring. A test that makes up a name without provider(), track() or service()
// has to see to its removal itself.
class KeychainServiceTest : public ::testing::Test {
protected:
    // A provider display name with capitals that no other test uses.
    std::string provider(const std::string& name = "Test Provider") {
        // The suffix is decimal digits, so lower-casing changes only the readable part of the
        // name.
        return track(name + " " + uniqueSuffix());
    }
    // Removes the provider's items at the end of the test.
    std::string track(std::string providerName) {
        // The name is recorded before the test can store anything under it, so a test that stops
        // early at a failed ASSERT is still cleaned up.
        m_providers.push_back(providerName);
        return providerName;
    }
    // A service name that no other test uses.
    std::string service() {
        std::string s = "org.example.VantorelTest." + uniqueSuffix();
        m_services.push_back(s);
        return s;
    }
    // Asks the Secret Service directly, not through the store under test, so a fault in loadAPIKey
    // cannot hide a wrong item. The query gives only service and account; items with another
    // schema or further attributes are counted too.
    static std::vector<test::StoredSecret> itemsOf(const std::string& serviceName,
                                                   const std::string& forProvider) {
        return test::findSecrets(
            {{"service", serviceName}, {"account", KeychainService::account(forProvider)}});
    }

    // Clears each tracked provider under each service name the test took. Names that differ only
    // in case give one account, so tracking one spelling of them is enough.
    void TearDown() override {
        for (const auto& p : m_providers) {
            const std::string account = KeychainService::account(p);
            for (const auto& s : m_services) {
                test::clearSecrets({{"service", s}, {"account", account}});
            }
            // Stores made without a name, or with the legacy one, never pass through service(), so
            // both fixed names are cleared for every provider.
            test::clearSecrets({{"service", defaultService}, {"account", account}});
            test::clearSecrets({{"service", legacyService}, {"account", account}});
        }
    }

private:
    std::vector<std::string> m_providers;
    std::vector<std::string> m_services;
};

TEST_F(KeychainServiceTest, AccountIsApiKeyAndTheProviderNameInLowerCase) {
    const struct {
        const char* providerName;
        const char* account;
    } cases[] = {
        {"OpenAI", "apiKey.openai"},
        {"Anthropic (Claude)", "apiKey.anthropic (claude)"},
        {"Google Gemini", "apiKey.google gemini"},
        {"OpenRouter", "apiKey.openrouter"},
        {"Groq", "apiKey.groq"},
        {"Custom OpenAI-Compatible", "apiKey.custom openai-compatible"},
        // Unicode lower-casing, not ASCII: accents, final sigma, a dotted capital I.
        {"ÉCOLE Mistral", "apiKey.école mistral"},
        {"ΟΔΟΣ", "apiKey.οδος"},
        {"İ", "apiKey.i\xCC\x87"},
        {"", "apiKey."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeychainService::account(c.providerName), c.account) << c.providerName;
    }
}

// Saving strips white space from both ends, Unicode spaces and line separators included, and
// leaves inner spaces alone: "  sk inner  spaces kept " keeps its double space.
TEST_F(KeychainServiceTest, SavedKeyIsOneTrimmedGenericPasswordInTheDefaultCollection) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"sk-plain", "sk-plain"},
        {"  sk-spaces  ", "sk-spaces"},
        {"sk-line-feed\n", "sk-line-feed"},
        {"\t\r\nsk-mixed \r\n", "sk-mixed"},
        {"\u00A0\u3000sk-unicode-space\u2028\u0085", "sk-unicode-space"},
        {"  sk inner  spaces kept ", "sk inner  spaces kept"},
    };
    KeychainService store(service());
    for (const auto& c : cases) {
        // A new provider for each case, so the count of one below cannot come from an item of an
        // earlier case.
        const std::string name = provider("Trim Provider");
        store.saveAPIKey(c.typed, name);

        const auto items = itemsOf(store.serviceName(), name);
        // ASSERT rather than EXPECT, because the lines after it index the first item.
        ASSERT_EQ(items.size(), 1u) << c.typed;
        EXPECT_EQ(items[0].secret, c.stored);
        EXPECT_EQ(items[0].contentType, "text/plain");
        EXPECT_TRUE(items[0].inDefaultCollection);
        EXPECT_EQ(items[0].attributes.at("service"), store.serviceName());
        EXPECT_EQ(items[0].attributes.at("account"), KeychainService::account(name));
        // This is the name of libsecret's generic schema, which it records as an attribute of the
        // item.
        EXPECT_EQ(items[0].attributes.at("xdg:schema"), "org.freedesktop.Secret.Generic");
        EXPECT_EQ(store.loadAPIKey(name), c.stored);
    }
}

// The first key is built with an explicit length of 8 (three characters, the NUL, four more); from
// the bare literal the string would end at "sk-". The key of 4096 characters covers one far longer
// than usual.
TEST_F(KeychainServiceTest, KeyBytesSurviveExactly) {
    // A NUL inside the key and characters outside the BMP are part of the key, not its end.
    const std::string keys[] = {std::string("sk-\0-nul", 8), "sk-\xF0\x9F\x94\x91-emoji",
                                std::string(4096, 'k')};
    KeychainService store(service());
    for (const auto& key : keys) {
        const std::string name = provider();
        store.saveAPIKey(key, name);
        // Comparing the optional with a string fails both for a missing key and for one that
        // differs in any byte, including those after a NUL.
        EXPECT_EQ(store.loadAPIKey(name), key);
        ASSERT_EQ(itemsOf(store.serviceName(), name).size(), 1u);
        EXPECT_EQ(itemsOf(store.serviceName(), name)[0].secret, key);
    }
}

// Checks the number of items as well as the value: a second item beside the first could still make
// the load return the newer key.
TEST_F(KeychainServiceTest, SavingAgainReplacesTheDataOfTheOneItem) {
    KeychainService store(service());
    const std::string name = provider();
    store.saveAPIKey("sk-first", name);
    store.saveAPIKey("sk-second", name);
    const auto items = itemsOf(store.serviceName(), name);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].secret, "sk-second");
    EXPECT_EQ(store.loadAPIKey(name), "sk-second");
}

TEST_F(KeychainServiceTest, SavingUpdatesAnItemWrittenByAnotherProgramInPlace) {
    // Another program's item under the same service and account, with its own schema and an
    // extra attribute: it is the same generic password, so it is updated, not joined by a second.
    KeychainService store(service());
    const std::string name = provider();
    // Written past the store, so the item carries attributes that saveAPIKey would not have given
    // it.
    test::storeSecret({{"service", store.serviceName()},
                       {"account", KeychainService::account(name)},
                       {"xdg:schema", "org.example.OtherProgram"},
                       {"note", "kept"}},
                      "sk-from-elsewhere");
    // Loading finds the item although its schema is foreign, so the lookup must not filter on the
    // schema.
    EXPECT_EQ(store.loadAPIKey(name), "sk-from-elsewhere");

    store.saveAPIKey(" sk-ours ", name);
    const auto items = itemsOf(store.serviceName(), name);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].secret, "sk-ours");
    // The extra attribute and the foreign schema survive only if the secret is changed within the
    // existing item; deleting it and creating a new one would lose them.
    EXPECT_EQ(items[0].attributes.at("note"), "kept");
    EXPECT_EQ(items[0].attributes.at("xdg:schema"), "org.example.OtherProgram");
}

// A key counts as blank when nothing is left after trimming, so Unicode separators alone, as in
// the last case, also delete.
TEST_F(KeychainServiceTest, BlankKeyDeletesTheProviderItem) {
    const char* blanks[] = {"", " ", "\n", " \t\r\n ", "\u2029\u00A0"};
    KeychainService store(service());
    for (const char* blank : blanks) {
        const std::string name = provider();
        store.saveAPIKey("sk-to-remove", name);
        // Makes sure there is an item to remove; otherwise the empty result below would prove
        // nothing.
        ASSERT_EQ(itemsOf(store.serviceName(), name).size(), 1u);

        store.saveAPIKey(blank, name);
        EXPECT_TRUE(itemsOf(store.serviceName(), name).empty());
        EXPECT_EQ(store.loadAPIKey(name), std::nullopt);
        // Blank again with nothing stored is a delete of nothing: success.
        EXPECT_NO_THROW(store.saveAPIKey(blank, name));
    }
}

TEST_F(KeychainServiceTest, ProviderNamesDifferingOnlyInCaseShareOneItem) {
    KeychainService store(service());
    const std::string suffix = uniqueSuffix();
    // Only this spelling is tracked, as the other two lead to the same account and so to the same
    // item.
    const std::string mixed = track("École Gemini " + suffix);
    const std::string lower = "école gemini " + suffix;
    const std::string upper = "ÉCOLE GEMINI " + suffix;

    store.saveAPIKey("sk-mixed", mixed);
    EXPECT_EQ(store.loadAPIKey(lower), "sk-mixed");
    EXPECT_EQ(store.loadAPIKey(upper), "sk-mixed");

    // Saving under another spelling has to replace the first item, so a lookup under the third
    // spelling finds exactly one, holding the new key.
    store.saveAPIKey("sk-upper", upper);
    const auto items = itemsOf(store.serviceName(), lower);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].secret, "sk-upper");

    store.deleteAPIKey(lower);
    EXPECT_EQ(store.loadAPIKey(mixed), std::nullopt);
}

// Trimming belongs to saving alone. The item is written past the store here, since saveAPIKey
// would have removed the spaces and the line feed before they could be read back.
TEST_F(KeychainServiceTest, LoadReturnsTheStoredTextUntrimmed) {
    KeychainService store(service());
    const std::string name = provider();
    test::storeSecret(
        {{"service", store.serviceName()}, {"account", KeychainService::account(name)}},
        "  sk-with-spaces \n");
    EXPECT_EQ(store.loadAPIKey(name), "  sk-with-spaces \n");
}

// An item whose bytes are not valid UTF-8 exists but loads as no key, without an exception. Each
// case breaks the encoding in a different way, so a check of lead bytes alone would not pass them
// all.
TEST_F(KeychainServiceTest, ItemsThatAreNotUtf8ReadAsNoKey) {
    const std::string invalid[] = {
        "\xFF\xFE",        // bytes that never occur in UTF-8
        "sk-\xC3\x28",     // a broken two-byte sequence
        "\xC0\xAF",        // an overlong form
        "\xED\xA0\x80",    // an encoded surrogate
        "sk-\xF0\x9F\x94", // a sequence cut short
    };
    KeychainService store(service());
    for (const auto& bytes : invalid) {
        const std::string name = provider();
        test::storeSecret(
            {{"service", store.serviceName()}, {"account", KeychainService::account(name)}}, bytes,
            "application/octet-stream");
        EXPECT_EQ(store.loadAPIKey(name), std::nullopt);
    }
}

// Only a store with the default service name looks under the legacy name, and only when it has no
// readable key of its own. The test walks through the fallback, a current key hiding the legacy
// one, and the legacy key showing again after a delete.
TEST_F(KeychainServiceTest, DefaultStoreReadsAMissingKeyFromTheEarlierServiceName) {
    KeychainService earlier(legacyService);
    KeychainService current; // the default service name
    KeychainService other(service());
    // The steps below rest on the current and legacy names being different, so a changed default
    // stops the test here.
    ASSERT_EQ(current.serviceName(), "org.torvikinc.Vantorel");

    const std::string name = provider("Legacy Provider");
    earlier.saveAPIKey("sk-legacy", name);

    EXPECT_EQ(current.loadAPIKey(name), "sk-legacy");
    // A store with a name of its own must not see the legacy key, or separate services would share
    // keys.
    EXPECT_EQ(other.loadAPIKey(name), std::nullopt);
    // Reading it neither copies nor moves it.
    EXPECT_TRUE(itemsOf(defaultService, name).empty());
    // Still exactly one legacy item, so the fallback is a plain read that can be repeated.
    EXPECT_EQ(itemsOf(legacyService, name).size(), 1u);

    // A key under the current name wins; deleting it touches only the current name, after which
    // the earlier key shows through again.
    current.saveAPIKey("sk-current", name);
    EXPECT_EQ(current.loadAPIKey(name), "sk-current");
    // After this delete a load does not come back empty: it returns the legacy key. Callers cannot
    // take a successful delete on the default store to mean that no key is left.
    current.deleteAPIKey(name);
    ASSERT_EQ(itemsOf(legacyService, name).size(), 1u);
    EXPECT_EQ(itemsOf(legacyService, name)[0].secret, "sk-legacy");
    EXPECT_EQ(current.loadAPIKey(name), "sk-legacy");

    // A blank save is that same delete.
    current.saveAPIKey("   ", name);
    EXPECT_EQ(current.loadAPIKey(name), "sk-legacy");
}

// The current item exists but is not UTF-8, so it counts as missing and the search goes on to the
// legacy name. Stopping at the first item found would give no key here.
TEST_F(KeychainServiceTest, UnreadableCurrentKeyFallsBackToTheEarlierOne) {
    KeychainService current;
    const std::string name = provider();
    test::storeSecret({{"service", defaultService}, {"account", KeychainService::account(name)}},
                      "\xFF\xFF", "application/octet-stream");
    KeychainService(legacyService).saveAPIKey("sk-legacy", name);
    EXPECT_EQ(current.loadAPIKey(name), "sk-legacy");
}

// Both stores use one provider and so one account; the service name alone keeps their items apart.
TEST_F(KeychainServiceTest, DeleteTouchesOnlyItsOwnServiceAndMissingKeysAreNoFailure) {
    KeychainService first(service());
    KeychainService second(service());
    const std::string name = provider();

    EXPECT_NO_THROW(first.deleteAPIKey(name));

    first.saveAPIKey("sk-first", name);
    second.saveAPIKey("sk-second", name);
    first.deleteAPIKey(name);
    EXPECT_EQ(first.loadAPIKey(name), std::nullopt);
    EXPECT_EQ(second.loadAPIKey(name), "sk-second");
    // The second delete finds nothing, as did the one before any save, and both must pass quietly.
    EXPECT_NO_THROW(first.deleteAPIKey(name));
}

// Deleting just the first match would leave the other program's key in place, and the next load
// would bring it back.
TEST_F(KeychainServiceTest, DeleteRemovesEveryMatchingItem) {
    // Two programs may have left one item each under the same service and account.
    KeychainService store(service());
    const std::string name = provider();
    const SecretAttributes base{{"service", store.serviceName()},
                                {"account", KeychainService::account(name)}};
    test::storeSecret(base, "sk-one");
    SecretAttributes other = base;
    // The added schema attribute makes this a separate item instead of a new value for the first;
    // the count of two below confirms it before the delete is tried.
    other["xdg:schema"] = "org.example.OtherProgram";
    test::storeSecret(other, "sk-two");
    ASSERT_EQ(itemsOf(store.serviceName(), name).size(), 2u);

    store.deleteAPIKey(name);
    EXPECT_TRUE(itemsOf(store.serviceName(), name).empty());
}

// One store object is shared by six threads, each saving, loading and finally deleting under its
// own provider. Any mix-up between calls shows as a key read back with the wrong thread or round
// number.
TEST_F(KeychainServiceTest, StoresMayBeUsedFromManyThreadsAtOnce) {
    KeychainService store(service());
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        names.push_back(provider("Thread Provider"));
    }
    // Sized before the threads start and not resized after that. Each thread writes only its own
    // element, so no lock is needed.
    std::vector<std::string> failures(names.size());
    {
        // The inner block ends the life of the jthreads, which joins them, so the failures and the
        // keyring are read only after all work is done.
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // The index is captured by value because the loop goes on changing it while the thread
            // runs.
            threads.emplace_back([&, i] {
                // An exception that left the thread's function would end the whole process, so it
                // is turned into a text for the main thread to report.
                try {
                    for (int round = 0; round < 4; ++round) {
                        const std::string key =
                            "sk-" + std::to_string(i) + "-" + std::to_string(round);
                        store.saveAPIKey(key, names[i]);
                        // A key that is missing altogether also counts as different here.
                        if (store.loadAPIKey(names[i]) != key) {
                            failures[i] = "read back another key in round " + std::to_string(round);
                            return;
                        }
                    }
                    store.deleteAPIKey(names[i]);
                } catch (const std::exception& e) {
                    failures[i] = e.what();
                }
            });
        }
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(failures[i], "") << names[i];
        EXPECT_TRUE(itemsOf(store.serviceName(), names[i]).empty());
    }
}

// The child processes below get a fresh HOME, XDG folders, temporary folder and working folder
// in a scratch folder, and a session bus of their own, as GLib connects to the session bus once
// per process. Afterwards the scratch folder must not hold the key in the clear anywhere.
enum class Keyring { noSessionBus, noKeyringOnTheBus, locked };

// Looks for the exact bytes of the key in every regular file below the folder. Sockets and other
// special files are skipped, as they have no contents to read. Finds are added to the caller's
// text, because this runs in a child process that reports through its output and exit code.
void expectTreeFreeOf(const std::filesystem::path& root, const std::string& secret,
                      std::string& problems) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string contents{std::istreambuf_iterator<char>(in), {}};
        if (contents.find(secret) != std::string::npos) {
            problems += "the key was written to " + entry.path().string() + "\n";
        }
    }
}

// Runs the store in one keyring condition inside a death test's child process and never returns.
// Each deviation is collected as a line of text, so one run reports them all; the parent then
// checks for exit code 0 and the words "all as expected".
[[noreturn]] void useStoreWith(Keyring keyring) {
    std::string problems;
    {
        // The block must close before the process exits: neither exit call at the end unwinds the
        // stack, so the destructors of these locals would not run.
        test::TempDir scratch;
        for (const char* folder : {"home", "config", "data", "cache", "runtime", "tmp", "bus"}) {
            std::filesystem::create_directories(scratch.path() / folder);
        }
        std::optional<test::PrivateSessionBus> bus;
        // Points to a socket that nobody creates, so connecting fails. Leaving the variable unset
        // would let GLib look for a session bus elsewhere, perhaps the real one of whoever runs
        // the tests.
        std::string busAddress = "unix:path=" + (scratch.path() / "bus" / "none").string();
        if (keyring != Keyring::noSessionBus) {
            bus.emplace(scratch.path() / "bus", keyring == Keyring::locked);
            busAddress = bus->address();
            if (busAddress.empty()) {
                problems += "the private session bus did not start\n";
            }
        }
        // All of this has to be set before the first call on the store, because the bus address
        // and some of the folders are looked up once and then kept.
        setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
        setenv("HOME", (scratch.path() / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (scratch.path() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (scratch.path() / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (scratch.path() / "cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (scratch.path() / "runtime").c_str(), 1);
        setenv("TMPDIR", (scratch.path() / "tmp").c_str(), 1);
        // A file written under a relative path would now land inside the folder that is searched
        // later.
        std::filesystem::current_path(scratch.path());

        const std::string secret = "sk-never-in-plaintext-7f3a91";
        // The domain shows which layer failed: GIO could not connect, the bus answered with an
        // error because nobody offers the service, or libsecret met a locked keyring.
        const char* expectedDomain = keyring == Keyring::noSessionBus        ? "g-io-error-quark"
                                     : keyring == Keyring::noKeyringOnTheBus ? "g-dbus-error-quark"
                                                                             : "secret-error";
        KeychainService store;
        // The call must throw an EngineError whose text is the prefix, a non-empty detail and a
        // closing bracket. A success is recorded as a problem.
        const auto expectFailure = [&](const char* what, const std::string& prefix, auto call) {
            try {
                call();
                problems += std::string(what) + " succeeded\n";
            } catch (const EngineError& e) {
                const std::string& text = e.description();
                // The prefix ends with the opening bracket, so "()" with nothing between has
                // exactly one character more than the prefix and is refused; one character of
                // detail is enough to pass. An empty text already fails the first test, so back()
                // is not reached for it.
                if (text.rfind(prefix, 0) != 0 || text.back() != ')' ||
                    text.size() <= prefix.size() + 1) {
                    problems += std::string(what) + " failed with the text: " + text + "\n";
                }
                if (e.domain() != expectedDomain || e.code() <= 0) {
                    problems += std::string(what) + " failed with domain " + e.domain() +
                                " and code " + std::to_string(e.code()) + "\n";
                }
            }
        };

        if (keyring == Keyring::locked) {
            // A key saved while the keyring was open, which then locks: the key is neither read
            // (no unlock prompt on load), replaced, nor reported deleted while it stays behind.
            try {
                // The one save that must succeed, made before the lock so that there is an item to
                // replace and delete afterwards.
                store.saveAPIKey(secret, "OpenAI");
                test::lockDefaultCollection();
            } catch (const std::exception& e) {
                problems += std::string("preparing the locked keyring failed: ") + e.what() + "\n";
            }
            // The provider already has an item, so the error speaks of updating. The next call
            // uses a provider without one and gets the text for a new key.
            expectFailure("replacing a locked key", "Failed to update API key in keyring (",
                          [&] { store.saveAPIKey("sk-replacement", "OpenAI"); });
            expectFailure("adding to a locked keyring", "Failed to save API key in keyring (",
                          [&] { store.saveAPIKey(secret, "Groq"); });
        } else {
            expectFailure("saving", "Failed to save API key in keyring (",
                          [&] { store.saveAPIKey(secret, "OpenAI"); });
        }
        expectFailure("deleting", "Failed to delete API key from keyring (",
                      [&] { store.deleteAPIKey("OpenAI"); });
        // A blank save is carried out as a delete, so it fails with the delete's text.
        expectFailure("saving a blank key", "Failed to delete API key from keyring (",
                      [&] { store.saveAPIKey("  ", "OpenAI"); });
        // Loading differs from the other calls: with no bus, no service or a locked keyring it
        // reports no key and does not throw.
        if (store.loadAPIKey("OpenAI").has_value()) {
            problems += "loading found a key\n";
        }
        // Leaves the scratch folder before it goes away, and ends the bus before the search while
        // its folder still exists.
        std::filesystem::current_path("/");
        bus.reset();
        expectTreeFreeOf(scratch.path(), secret, problems);
    }
    // Goes to stderr because that is the stream a death test matches its pattern against.
    std::fprintf(stderr, "%s", problems.empty() ? "all as expected\n" : problems.c_str());
    std::fflush(stderr);
    if (keyring == Keyring::locked) {
        // libsecret 0.20 leaks a few bytes whenever an unlock prompt cannot be shown, all inside
        // its prompt handling; skip the leak check of this child rather than suppress them for
        // every test. The same calls on an open keyring are leak-checked by the tests above.
        std::_Exit(problems.empty() ? 0 : 1);
    }
    std::exit(problems.empty() ? 0 : 1);
}

TEST(KeychainServiceIsolatedDeathTest, WithoutSecretServiceSavingFailsAndKeepsNothing) {
    // This style starts the test program afresh for the child instead of only forking, so the
    // child inherits no threads and no bus connection that GLib already made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(useStoreWith(Keyring::noSessionBus), ::testing::ExitedWithCode(0),
                "all as expected")
        << "no session bus";
    EXPECT_EXIT(useStoreWith(Keyring::noKeyringOnTheBus), ::testing::ExitedWithCode(0),
                "all as expected")
        << "a session bus without a Secret Service";
}

// Covers a keyring that can be reached but not opened: each change must fail with an error, so
// that no caller believes a key was replaced or removed while the old one is still there.
TEST(KeychainServiceIsolatedDeathTest, LockedKeyringIsNeitherReadNorReportedChanged) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(useStoreWith(Keyring::locked), ::testing::ExitedWithCode(0), "all as expected");
}

} // namespace
} // namespace kestrova
