/*
 * Runs the download and installation of the Ollama engine against a local HTTPS host with its own
 * certificates, and checks the files on disk afterwards. A test builds a real archive with tar,
 * serves it at the release path and calls downloadAndInstallBinary, which follows redirects,
 * compares the SHA-256 digest, unpacks and moves the result into place. The fixture points the
 * temporary folder at one of its own, so that remains of a failed or cancelled run can be seen.
 * The last tests cover manifest parsing, file hashing and the default address without that host.
 */
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "KestrovaEngine/localengine/OllamaDownloadVerificationError.h"
#include "KestrovaEngine/localengine/OllamaManager.h"
#include "KestrovaEngine/platform/ChildProcess.h"
#include "KestrovaEngine/platform/Sha256.h"
#include "tests/support/FakeHttpServer.h"
#include "tests/support/FakeReleaseHost.h"
#include "tests/support/TempDir.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using Kind = OllamaDownloadVerificationError::Kind;

WebAddress address(const std::string& text) {
    auto parsed = WebAddress::parse(text);
    EXPECT_TRUE(parsed) << text;
    return *parsed;
}

std::string digestOf(const std::string& bytes) {
    return Sha256::hex(Sha256::digest(bytes));
}

// Builds a release archive with the system's tar: bin/ollama (a script) and lib/ollama/.
std::string makeArchive(const test::TempDir& dir, const std::string& marker,
                        bool withBinary = true) {
    // The marker names the source folder and the archive, so it must be unique within one TempDir.
    // It is also written into the script and the library, which lets a test tell whose files were
    // installed.
    fs::path source = dir.path() / ("archive-" + marker);
    fs::create_directories(source / "bin");
    fs::create_directories(source / "lib" / "ollama");
    if (withBinary) {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before tar reads it.
        std::ofstream(source / "bin" / "ollama") << "#!/bin/sh\necho " << marker << "\n";
    } else {
        std::ofstream(source / "bin" / "README") << "no engine here\n";
    }
    std::ofstream(source / "lib" / "ollama" / "libggml-base.so") << "library " << marker << "\n";
    fs::path out = dir.path() / ("archive-" + marker + ".tgz");
    ChildProcess::Options tar;
    tar.executable = "/usr/bin/tar";
    // With -C the members are stored as "bin/..." and "lib/...", without the path of the temporary
    // folder.
    tar.arguments = {"-czf", out.string(), "-C", source.string(), "bin", "lib"};
    EXPECT_EQ(ChildProcess::run(tar).status, 0);
    // The bytes are returned rather than the path, since tests both serve them and hash them.
    return test::readFile(out);
}

// Gives each test a folder of its own, a fake release host and a manager that installs below that
// folder. Nothing outside the temporary folder is written.
class OllamaInstall : public ::testing::Test {
protected:
    void SetUp() override {
        // Downloads are kept in the temporary folder; point it at ours to see what is left.
        if (const char* old = std::getenv("TMPDIR"))
            m_oldTmp = old;
        fs::create_directories(m_dir.path() / "tmp");
        // This must happen before a manager downloads anything. The previous value is kept so that
        // TearDown can restore it; m_dir itself already exists by then and is not affected.
        setenv("TMPDIR", (m_dir.path() / "tmp").c_str(), 1);
        m_host = std::make_unique<test::FakeReleaseHost>(m_dir.path() / "certs");
    }
    void TearDown() override {
        // The host is stopped while its certificate folder still exists; m_dir is removed later,
        // when the fixture is destroyed. A variable that was not set before is unset again rather
        // than left empty, which would be a different state.
        m_host.reset();
        if (m_oldTmp)
            setenv("TMPDIR", m_oldTmp->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    std::unique_ptr<OllamaManager> manager(std::int64_t assumedSize = 1'800'000'000) {
        OllamaManager::Locations locations;
        locations.supportFolder = m_dir.path() / "support";
        OllamaReleaseSettings release;
        release.releaseHost = "localhost";
        release.archiveName = "ollama-linux-amd64.tgz";
        release.assumedArchiveSize = assumedSize;
        HttpSession::Configuration configuration;
        // Without the fake host's authority the TLS handshake would be refused and no test could
        // get past the first request.
        configuration.certificateAuthorities = m_host->certificates().authority;
        return std::make_unique<OllamaManager>(address("http://127.0.0.1:11434"),
                                               std::make_shared<HttpSession>(configuration),
                                               locations, release);
    }
    fs::path installFolder() const { return m_dir.path() / "support" / "Vantorel" / "bin"; }
    std::string url(const std::string& host, const std::string& path) const {
        return m_host->url(host, path);
    }
    // Collects what a run left behind: anything in the temporary folder, and anything beside bin
    // and lib in the install root, such as a staging folder. An empty result is expected after
    // success and failure alike.
    std::vector<fs::path> leftovers() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(m_dir.path() / "tmp"))
            found.push_back(e.path());
        // Iterating over a folder that does not exist would throw, and a run that fails early may
        // never create this one.
        if (fs::exists(m_dir.path() / "support" / "Vantorel")) {
            for (const auto& e : fs::directory_iterator(m_dir.path() / "support" / "Vantorel")) {
                std::string name = e.path().filename().string();
                if (name != "bin" && name != "lib")
                    found.push_back(e.path());
            }
        }
        return found;
    }
    // A working install from an earlier version, to see that failures leave it alone.
    void installOld() {
        fs::create_directories(installFolder());
        fs::create_directories(m_dir.path() / "support" / "Vantorel" / "lib" / "ollama");
        // The text differs from any script made by makeArchive, and old.so occurs in no archive,
        // so a partial replacement would show in either place.
        std::ofstream(installFolder() / "ollama") << "old engine\n";
        std::ofstream(m_dir.path() / "support" / "Vantorel" / "lib" / "ollama" / "old.so")
            << "old\n";
    }
    // Both halves of the old install must survive, the engine and its library, and no download or
    // staging folder may remain.
    void expectOldInstall() {
        EXPECT_EQ(test::readFile(installFolder() / "ollama"), "old engine\n");
        EXPECT_TRUE(
            fs::exists(m_dir.path() / "support" / "Vantorel" / "lib" / "ollama" / "old.so"));
        EXPECT_EQ(leftovers(), std::vector<fs::path>{});
    }
    // Runs the call and returns the error it throws, so that kind and payload can be checked
    // afterwards. An exception of another type passes through and fails the test. If nothing is
    // thrown, the failure is recorded and some error is returned to satisfy the caller.
    template <typename Fn> OllamaDownloadVerificationError expectVerification(Fn fn) {
        try {
            fn();
        } catch (const OllamaDownloadVerificationError& e) {
            return e;
        }
        ADD_FAILURE() << "expected a verification error";
        return OllamaDownloadVerificationError::missingChecksum("none");
    }

    // Declared before m_host and therefore destroyed after it, so the host never outlives the
    // folder that holds its certificates.
    test::TempDir m_dir;
    std::optional<std::string> m_oldTmp;
    std::unique_ptr<test::FakeReleaseHost> m_host;
};

const std::string kLatest = "/ollama/ollama/releases/latest/download/ollama-linux-amd64.tgz";
const std::string kVersioned = "/ollama/ollama/releases/download/v0.9.0/ollama-linux-amd64.tgz";

TEST_F(OllamaInstall, RefusesBeforeAnyRequest) {
    auto m = manager();
    std::string good = url("localhost", kLatest);
    struct Case {
        std::string archive;
        std::optional<std::string> digest;
        std::optional<std::string> manifest;
        Kind kind;
        std::string payload;
    };
    // A digest must have 64 hexadecimal digits: 63 are too few, and a final g is no such digit.
    // The last two rows give neither digest nor manifest on a host other than the release host.
    // Nothing could confirm the archive then, and even a subdomain of the release host does not
    // count as that host.
    const std::vector<Case> cases = {
        {"http://localhost/ollama.tgz", std::nullopt, std::nullopt, Kind::insecureURL,
         "http://localhost/ollama.tgz"},
        {"https:///ollama.tgz", std::nullopt, std::nullopt, Kind::insecureURL,
         "https:///ollama.tgz"},
        {good, std::nullopt, "http://localhost/sha256sum.txt", Kind::insecureURL,
         "http://localhost/sha256sum.txt"},
        {good, std::string(63, 'a'), std::nullopt, Kind::invalidChecksum, std::string(63, 'a')},
        {good, std::string(63, 'a') + "g", std::nullopt, Kind::invalidChecksum,
         std::string(63, 'a') + "g"},
        {url("127.0.0.1", "/x/ollama-linux-amd64.tgz"), std::nullopt, std::nullopt,
         Kind::missingChecksum, "ollama-linux-amd64.tgz"},
        {"https://downloads.localhost/x/engine.tgz", std::nullopt, std::nullopt,
         Kind::missingChecksum, "engine.tgz"},
    };
    for (const Case& c : cases) {
        std::optional<WebAddress> manifest;
        if (c.manifest)
            manifest = address(*c.manifest);
        auto e = expectVerification([&] {
            m->downloadAndInstallBinary(address(c.archive), std::nullopt, c.digest, manifest,
                                        nullptr);
        });
        EXPECT_EQ(e.kind(), c.kind) << c.archive;
        // The payload names the offending value itself: the address, the digest as given, or the
        // file name taken from the end of the archive path.
        EXPECT_EQ(e.first(), c.payload);
    }
    // The host saw no request from any row, so these checks come before the network is used.
    EXPECT_EQ(m_host->requestedPaths(), std::vector<std::string>{});
    EXPECT_EQ(expectVerification([&] {
                  m->downloadAndInstallBinary(address("http://localhost/a.tgz"), std::nullopt,
                                              std::nullopt, std::nullopt, nullptr);
              }).errorDescription(),
              "Refusing insecure or hostless download URL: http://localhost/a.tgz.");
}

TEST_F(OllamaInstall, FollowsRedirectsAndReadsTheManifestOfTheVersionedRelease) {
    std::string archive = makeArchive(m_dir, "v090");
    // The chain is latest, then v0.9.0, then a blob on another host. The manifest has to be the
    // one beside the v0.9.0 address: the blob's path no longer names a release, and latest may
    // have moved on.
    m_host->redirect(kLatest, url("localhost", kVersioned));
    m_host->redirect(kVersioned, url("127.0.0.1", "/release-assets/blob-77"));
    m_host->serveFile("/release-assets/blob-77", archive);
    // Just the last line is usable. Before it come a comment, the digest of another file and a
    // line with the right name but 63 digits, which must be passed over instead of ending the
    // search. The last line has capitals, a star and a folder before the name.
    m_host->serveFile(
        "/ollama/ollama/releases/download/v0.9.0/sha256sum.txt",
        "# checksums\n" + std::string(64, '0') + "  ollama-darwin.tgz\n" +
            digestOf(archive).substr(0, 63) + "  ollama-linux-amd64.tgz\n" +
            [&] {
                std::string upper = digestOf(archive);
                for (char& ch : upper)
                    ch = static_cast<char>(std::toupper(ch));
                return upper;
            }() +
            "  *./dist/ollama-linux-amd64.tgz\n");
    // A wrong digest waits under the latest address, so reading that manifest would end in a
    // mismatch.
    m_host->serveFile("/ollama/ollama/releases/latest/download/sha256sum.txt",
                      std::string(64, 'f') + "  ollama-linux-amd64.tgz\n");

    std::vector<OllamaPullProgress> progress;
    auto m = manager();
    fs::path installed = m->downloadAndInstallBinary(
        address(url("localhost", kLatest)), std::nullopt, std::nullopt, std::nullopt,
        [&](const OllamaPullProgress& p) { progress.push_back(p); });
    EXPECT_EQ(installed, installFolder() / "ollama");
    EXPECT_EQ(test::readFile(installed), "#!/bin/sh\necho v090\n");
    // The script was packed with the mode an ofstream gives it, which has no execute bits, so 0755
    // shows that the install sets the mode itself.
    EXPECT_EQ(fs::status(installed).permissions() & fs::perms::all, static_cast<fs::perms>(0755));
    EXPECT_EQ(test::readFile(m_dir.path() / "support" / "Vantorel" / "lib" / "ollama" /
                             "libggml-base.so"),
              "library v090\n");
    EXPECT_EQ(leftovers(), std::vector<fs::path>{})
        << "the archive and the staging folder are gone";

    // The least possible sequence is the opening message, one download report, verification and
    // extraction. The indexes from the end below depend on these four.
    ASSERT_GE(progress.size(), 4u);
    EXPECT_EQ(progress.front(),
              OllamaPullProgress("Downloading standalone Ollama engine for Linux...", std::nullopt,
                                 1'800'000'000, 0));
    // The opening message carries the assumed size of 1.8 GB, as no answer has arrived yet. From
    // the first download report on, the total is the size the server announced.
    EXPECT_EQ(progress[1].status, "Downloading Ollama engine...");
    EXPECT_EQ(progress[1].total, static_cast<std::int64_t>(archive.size()));
    // The third report from the end is the last one of the download and must reach the full size;
    // the two after it stand at 98 and 99 of 100.
    EXPECT_EQ(progress[progress.size() - 3].completed, static_cast<std::int64_t>(archive.size()));
    EXPECT_EQ(progress[progress.size() - 2],
              OllamaPullProgress("Verifying Ollama SHA-256 checksum...", std::nullopt, 100, 98));
    EXPECT_EQ(progress.back(),
              OllamaPullProgress("Extracting Ollama engine...", std::nullopt, 100, 99));
}

TEST_F(OllamaInstall, ReinstallReplacesTheOldEngineWhole) {
    installOld();
    std::string archive = makeArchive(m_dir, "new");
    m_host->serveFile(kLatest, archive);
    auto m = manager();
    // Spaces before the digest and a newline after it are trimmed before its length is checked, so
    // a value pasted from a checksum file works.
    fs::path installed =
        m->downloadAndInstallBinary(address(url("localhost", kLatest)), std::nullopt,
                                    "  " + digestOf(archive) + "\n", std::nullopt, nullptr);
    EXPECT_EQ(test::readFile(installed), "#!/bin/sh\necho new\n");
    auto lib = m_dir.path() / "support" / "Vantorel" / "lib" / "ollama";
    EXPECT_FALSE(fs::exists(lib / "old.so")) << "the old libraries go with the old engine";
    EXPECT_TRUE(fs::exists(lib / "libggml-base.so"));
    EXPECT_EQ(leftovers(), std::vector<fs::path>{});
    // The digest is accepted in capitals and with white space around it.
    std::string upper = digestOf(archive);
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(ch));
    // A foreign host is accepted here because the digest is given; without one, the same host is
    // refused with missingChecksum.
    EXPECT_NO_THROW(m->downloadAndInstallBinary(address(url("127.0.0.1", kLatest)), std::nullopt,
                                                " " + upper, std::nullopt, nullptr));
}

// The names are sorted because directory_iterator gives no fixed order, which would make the list
// comparisons fail at random.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(OllamaInstall, InstallIntoAGivenFolderReplacesOnlyWhatTheArchiveHolds) {
    // A folder of the user's, with files of its own beside an earlier engine.
    const fs::path tools = m_dir.path() / "tools";
    fs::create_directories(tools / "bin");
    fs::create_directories(tools / "lib" / "ollama");
    std::ofstream(tools / "bin" / "my-notes.txt") << "mine\n";
    std::ofstream(tools / "bin" / "ollama") << "old engine\n";
    std::ofstream(tools / "lib" / "other.so") << "another program's library\n";
    std::ofstream(tools / "lib" / "ollama" / "old.so") << "old\n";

    std::string archive = makeArchive(m_dir, "mine");
    m_host->serveFile(kLatest, archive);
    auto m = manager();
    // With a folder given, the engine goes straight into it and the libraries into the lib folder
    // beside it, so tools/bin leads to tools/lib/ollama.
    fs::path installed =
        m->downloadAndInstallBinary(address(url("localhost", kLatest)), tools / "bin",
                                    digestOf(archive), std::nullopt, nullptr);
    EXPECT_EQ(installed, tools / "bin" / "ollama");
    EXPECT_EQ(test::readFile(installed), "#!/bin/sh\necho mine\n");
    EXPECT_EQ(test::readFile(tools / "bin" / "my-notes.txt"), "mine\n");
    EXPECT_EQ(test::readFile(tools / "lib" / "other.so"), "another program's library\n");
    EXPECT_EQ(namesIn(tools / "lib" / "ollama"), std::vector<std::string>{"libggml-base.so"})
        << "the engine's own library folder is replaced whole";
    // Full listings are compared, so a staging or backup folder left in the user's folder would
    // fail here.
    EXPECT_EQ(namesIn(tools), (std::vector<std::string>{"bin", "lib"}));
    EXPECT_EQ(namesIn(tools / "bin"), (std::vector<std::string>{"my-notes.txt", "ollama"}));
    EXPECT_EQ(namesIn(tools / "lib"), (std::vector<std::string>{"ollama", "other.so"}));

    // A folder given with a trailing separator is the same folder.
    fs::remove_all(tools / "lib" / "ollama");
    // The path now ends in a separator, and its parent_path() is tools/bin, not tools. Used
    // unchanged, it would send the libraries to tools/bin/lib; the listings below rule that out.
    m->downloadAndInstallBinary(address(url("localhost", kLatest)), tools / "bin" / "",
                                digestOf(archive), std::nullopt, nullptr);
    EXPECT_EQ(namesIn(tools), (std::vector<std::string>{"bin", "lib"}));
    EXPECT_EQ(namesIn(tools / "bin"), (std::vector<std::string>{"my-notes.txt", "ollama"}));
    EXPECT_EQ(namesIn(tools / "lib"), (std::vector<std::string>{"ollama", "other.so"}));
}

// Redirect answers here carry a page as their body, sent at once or late. The body must neither be
// taken for the archive nor disturb the next hop.
TEST_F(OllamaInstall, FollowsEveryHopWhateverTheRedirectAnswersCarry) {
    const std::string archive = makeArchive(m_dir, "hops");
    const std::string page = "<html><body>You are being redirected.</body></html>";
    struct Case {
        std::string name;
        int hops;
        std::chrono::milliseconds bodyDelay;
    };
    const std::vector<Case> cases = {
        {"two", 2, std::chrono::milliseconds(0)},
        {"three", 3, std::chrono::milliseconds(150)}, // each body well after its head
    };
    for (const Case& c : cases) {
        std::string from = kLatest;
        // Sets up one hop fewer than asked for, since the last one is added after the loop. With 3
        // hops the path is latest, /three/hop-1, /three/hop-2 and then the blob on 127.0.0.1.
        for (int hop = 1; hop < c.hops; ++hop) {
            std::string next = "/" + c.name + "/hop-" + std::to_string(hop);
            m_host->redirect(from, url("localhost", next), 302, page, c.bodyDelay);
            from = next;
        }
        const std::string blob = "/" + c.name + "/release-asset";
        m_host->redirect(from, url("127.0.0.1", blob), 302, page, c.bodyDelay);
        m_host->serveFile(blob, archive);
        auto m = manager();
        fs::path installed =
            m->downloadAndInstallBinary(address(url("localhost", kLatest)), std::nullopt,
                                        digestOf(archive), std::nullopt, nullptr);
        EXPECT_EQ(test::readFile(installed), "#!/bin/sh\necho hops\n") << c.name << " hops";
        // The digest is given, so no manifest is fetched and the blob is the last path requested.
        EXPECT_EQ(m_host->requestedPaths().back(), blob);
    }
}

TEST_F(OllamaInstall, FailuresLeaveTheOldInstallAsItWas) {
    installOld();
    // One manager goes through all the failures in turn, so the test also shows that a failed run
    // does not hinder the next.
    auto m = manager();
    std::string archive = makeArchive(m_dir, "v2");

    // A digest that differs.
    m_host->serveFile(kLatest, archive);
    auto mismatch = expectVerification([&] {
        m->downloadAndInstallBinary(address(url("localhost", kLatest)), std::nullopt,
                                    std::string(64, 'a'), std::nullopt, nullptr);
    });
    EXPECT_EQ(mismatch.kind(), Kind::checksumMismatch);
    // The first payload is the expected digest, the second the one computed from the download.
    EXPECT_EQ(mismatch.first(), std::string(64, 'a'));
    EXPECT_EQ(mismatch.second(), digestOf(archive));
    expectOldInstall();

    // tar refuses a body that is no archive.
    const std::string garbage = "this is not a gzip archive";
    m_host->serveFile(kLatest, garbage);
    // The digest given is that of the garbage, so verification passes and the failure comes from
    // tar.
    try {
        m->downloadAndInstallBinary(address(url("localhost", kLatest)), std::nullopt,
                                    digestOf(garbage), std::nullopt, nullptr);
        ADD_FAILURE() << "tar must fail";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.domain(), "OllamaManager");
        EXPECT_EQ(e.code(), 2);
        // tar's error output follows untrimmed.
        EXPECT_TRUE(e.description().starts_with("Failed to extract Ollama archive: "))
            << e.description();
        // The newline belongs to the searched text: it would be gone if the message were trimmed.
        EXPECT_NE(e.description().find("not in gzip format\n"), std::string::npos)
            << e.description();
    }
    expectOldInstall();

    // An archive without the engine.
    std::string empty = makeArchive(m_dir, "empty", false);
    m_host->serveFile(kLatest, empty);
    try {
        m->downloadAndInstallBinary(address(url("localhost", kLatest)), std::nullopt,
                                    digestOf(empty), std::nullopt, nullptr);
        ADD_FAILURE() << "an archive without the engine must fail";
    } catch (const EngineError& e) {
        // An HTTP 404 further down gives the same code 404, so the description is what tells the
        // two apart.
        EXPECT_EQ(e.code(), 404);
        EXPECT_EQ(e.description(), "Ollama executable missing after extraction.");
    }
    expectOldInstall();

    // A body cut short of its announced length.
    m_host->truncated(kLatest, archive, archive.size() / 2);
    EXPECT_THROW(m->downloadAndInstallBinary(address(url("localhost", kLatest)), std::nullopt,
                                             digestOf(archive), std::nullopt, nullptr),
                 HttpTransportError);
    expectOldInstall();

    // The archive answered with an error status.
    m_host->status(kLatest, 404, "Not Found");
    try {
        // The digest belongs to the real archive; the status must be reported, and the body of the
        // error answer must not be hashed as if it were the download.
        m->downloadAndInstallBinary(address(url("localhost", kLatest)), std::nullopt,
                                    digestOf(archive), std::nullopt, nullptr);
        ADD_FAILURE() << "a 404 must fail";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.domain(), "OllamaManager");
        EXPECT_EQ(e.code(), 404);
        EXPECT_EQ(e.description(), "HTTP 404 while downloading Ollama archive.");
    }
    expectOldInstall();
}

TEST_F(OllamaInstall, EveryHopMustBeHttps) {
    installOld();
    auto m = manager();
    std::string archive = makeArchive(m_dir, "v3");
    test::FakeHttpServer plain; // never reached: the refused redirect is not followed
    // An http address, so a redirect to it must be refused although the archive address itself is
    // https.
    std::string insecure = plain.url("/ollama-linux-amd64.tgz");
    m_host->redirect(kLatest, insecure);
    auto e = expectVerification([&] {
        m->downloadAndInstallBinary(address(url("localhost", kLatest)), std::nullopt, std::nullopt,
                                    std::nullopt, nullptr);
    });
    EXPECT_EQ(e.kind(), Kind::insecureURL);
    // The error names the target of the redirect, not the address the caller passed.
    EXPECT_EQ(e.first(), insecure);

    // The manifest's redirects are held to the same rule.
    m_host->serveFile(kLatest, archive);
    m_host->redirect("/ollama/ollama/releases/latest/download/sha256sum.txt",
                     plain.url("/sha256sum.txt"));
    // The archive is served without a redirect and no digest is given, so the manifest is needed,
    // and its redirect is the one refused.
    auto manifestRedirect = expectVerification([&] {
        m->downloadAndInstallBinary(address(url("localhost", kLatest)), std::nullopt, std::nullopt,
                                    std::nullopt, nullptr);
    });
    EXPECT_EQ(manifestRedirect.kind(), Kind::insecureURL);
    EXPECT_EQ(manifestRedirect.first(), plain.url("/sha256sum.txt"));

    // A refused hop further down the chain, behind redirects whose bodies come late.
    const std::string page = "<html><body>redirected</body></html>";
    m_host->redirect(kLatest, url("localhost", kVersioned), 302, page,
                     std::chrono::milliseconds(100));
    m_host->redirect(kVersioned, insecure, 302, page, std::chrono::milliseconds(100));
    // Giving the digest keeps the manifest out of play, so the refusal can come only from the
    // second hop of the archive.
    auto later = expectVerification([&] {
        m->downloadAndInstallBinary(address(url("localhost", kLatest)), std::nullopt,
                                    digestOf(archive), std::nullopt, nullptr);
    });
    EXPECT_EQ(later.kind(), Kind::insecureURL);
    EXPECT_EQ(later.errorDescription(),
              "Refusing insecure or hostless download URL: " + insecure + ".");
    // The request log shows that the plain server was never contacted, not merely that its answer
    // was dropped.
    EXPECT_TRUE(plain.requests().empty());
    expectOldInstall();
}

TEST_F(OllamaInstall, ManifestFailures) {
    auto m = manager();
    std::string archive = makeArchive(m_dir, "v4");
    m_host->serveFile(kLatest, archive);
    std::string manifestPath = "/ollama/ollama/releases/latest/download/sha256sum.txt";

    m_host->status(manifestPath, 404);
    // No manifest address is given, so it is derived from the archive's: the same folder on the
    // release host, with the file name sha256sum.txt.
    auto notFound = expectVerification([&] {
        m->downloadAndInstallBinary(address(url("localhost", kLatest)), std::nullopt, std::nullopt,
                                    std::nullopt, nullptr);
    });
    EXPECT_EQ(notFound.kind(), Kind::checksumFetchFailed);
    EXPECT_EQ(notFound.statusCode(), 404);
    EXPECT_EQ(notFound.errorDescription(), "Failed to fetch SHA-256 checksum from " +
                                               url("localhost", manifestPath) + " (HTTP 404).");

    // Nothing listens on this port, so the connection fails and there is no HTTP status. The
    // description then ends without the "(HTTP ...)" part.
    std::string unreachable =
        "https://127.0.0.1:" + std::to_string(test::unusedLoopbackPort()) + "/sha256sum.txt";
    auto transport = expectVerification([&] {
        m->downloadAndInstallBinary(address(url("localhost", kLatest)), std::nullopt, std::nullopt,
                                    address(unreachable), nullptr);
    });
    EXPECT_EQ(transport.statusCode(), std::nullopt);
    EXPECT_EQ(transport.errorDescription(),
              "Failed to fetch SHA-256 checksum from " + unreachable + ".");

    // The manifest is fetched correctly but lists another file, which is a missing checksum and
    // not a failed fetch.
    m_host->serveFile(manifestPath, std::string(64, 'b') + "  ollama-darwin.tgz\n");
    auto missing = expectVerification([&] {
        m->downloadAndInstallBinary(address(url("localhost", kLatest)), std::nullopt, std::nullopt,
                                    std::nullopt, nullptr);
    });
    EXPECT_EQ(missing.kind(), Kind::missingChecksum);
    EXPECT_EQ(
        missing.errorDescription(),
        "SHA-256 checksum for 'ollama-linux-amd64.tgz' was not found in the checksum manifest.");
    EXPECT_EQ(leftovers(), std::vector<fs::path>{});
}

TEST_F(OllamaInstall, UnannouncedSizeAndCancellation) {
    auto m = manager(123'456);
    std::string archive = makeArchive(m_dir, "v5");
    // The last argument leaves the length unannounced, so the total shown has to fall back on the
    // assumed size of 123,456, whatever the real size is.
    m_host->serveFile(kLatest, archive, false);
    std::vector<OllamaPullProgress> progress;
    m->downloadAndInstallBinary(address(url("localhost", kLatest)), std::nullopt, digestOf(archive),
                                std::nullopt,
                                [&](const OllamaPullProgress& p) { progress.push_back(p); });
    for (const auto& p : progress) {
        if (p.status == "Downloading Ollama engine...") {
            EXPECT_EQ(p.total, 123'456);
        }
    }

    // Cancelled while the download runs: nothing is installed and nothing is left behind.
    fs::remove_all(installFolder());
    // The body is 8 MiB, so that the download spans many reads. Its digest is given correctly,
    // which leaves cancellation as the expected end rather than a mismatch.
    std::string big(8 * 1024 * 1024, 'x');
    m_host->serveFile(kLatest, big);
    std::stop_source stop;
    EXPECT_THROW(m->downloadAndInstallBinary(
                     address(url("localhost", kLatest)), std::nullopt, digestOf(big), std::nullopt,
                     [&](const OllamaPullProgress& p) {
                         // The stop is requested from within the callback at the first download
                         // report, which fixes the moment without timers or a second thread.
                         if (p.status == "Downloading Ollama engine...")
                             stop.request_stop();
                     },
                     stop.get_token()),
                 CancellationError);
    EXPECT_FALSE(fs::exists(installFolder() / "ollama"));
    EXPECT_EQ(leftovers(), std::vector<fs::path>{});
}

TEST(OllamaManifest, LookupRules) {
    const std::string digest(64, 'c');
    const std::string upper(64, 'C');
    struct Case {
        std::string manifest;
        std::string filename;
        std::optional<std::string> expected;
    };
    // A line counts if it has 64 hexadecimal digits, white space and a name; comments and lines
    // without a gap do not. A star and folders before the name are dropped, the wanted name is cut
    // to its last part, and the digest comes back in lower case. U+2028 also ends a line, and the
    // first match wins, so the row with d, c and e digits gives c. A name that is empty or just
    // "/" matches nothing.
    const std::vector<Case> cases = {
        {"# " + digest + "  ollama-linux-amd64.tgz\n", "ollama-linux-amd64.tgz", std::nullopt},
        {upper + "  *ollama-linux-amd64.tgz", "ollama-linux-amd64.tgz", digest},
        {digest + "  dist/linux/ollama-linux-amd64.tgz\r\n", "ollama-linux-amd64.tgz", digest},
        {digest + "\tollama-linux-amd64.tgz", "ollama-linux-amd64.tgz", digest},
        {std::string(63, 'c') + "  ollama-linux-amd64.tgz", "ollama-linux-amd64.tgz", std::nullopt},
        {digest + "ollama-linux-amd64.tgz", "ollama-linux-amd64.tgz", std::nullopt},
        {std::string(64, 'd') + "  other.tgz\u2028" + digest + "  ollama-linux-amd64.tgz\n" +
             std::string(64, 'e') + "  ollama-linux-amd64.tgz",
         "ollama-linux-amd64.tgz", digest},
        {digest + "  ollama-linux-amd64.tgz", "downloads/ollama-linux-amd64.tgz", digest},
        {digest + "  /", "/", std::nullopt},
        {digest + "  x", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OllamaManager::parseSHA256Digest(c.manifest, c.filename), c.expected)
            << c.manifest;
    }
}

TEST(OllamaManifest, FileDigestIsIncrementalAndLowerCase) {
    test::TempDir dir;
    // This is the published SHA-256 test value for "abc", so the check does not rest on the
    // project's own digest function alone.
    EXPECT_EQ(OllamaManager::sha256Hex(dir.write("abc", "abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The 17 extra bytes make the last piece a partial one. Hashing more than the bytes actually
    // read there would differ from digestOf, which takes the text in one go.
    std::string big(3 * 1024 * 1024 + 17, 'q'); // more than one read piece
    EXPECT_EQ(OllamaManager::sha256Hex(dir.write("big", big)), digestOf(big));
    // A file that cannot be opened must raise an error; treating it as empty would yield a valid
    // digest of nothing.
    try {
        OllamaManager::sha256Hex(dir.file("missing.tgz"));
        ADD_FAILURE();
    } catch (const OllamaDownloadVerificationError& e) {
        EXPECT_EQ(e.kind(), Kind::unreadableArchive);
        EXPECT_EQ(e.errorDescription(), "Downloaded Ollama archive at '" +
                                            dir.file("missing.tgz").string() +
                                            "' could not be read for SHA-256 verification.");
    }
}

TEST(OllamaRelease, DefaultArchiveIsTheLinuxOneOnTheReleaseHost) {
    // No locations or release settings are passed, so the defaults apply. Nothing is requested;
    // the address is just built.
    OllamaManager m(address("http://127.0.0.1:11434"), std::make_shared<HttpSession>());
    std::string url = m.defaultArchiveURL().absoluteString();
    // The archive name depends on the processor, so the test accepts both Linux names to pass on
    // either kind of machine.
    EXPECT_TRUE(
        url == "https://github.com/ollama/ollama/releases/latest/download/ollama-linux-amd64.tgz" ||
        url == "https://github.com/ollama/ollama/releases/latest/download/ollama-linux-arm64.tgz")
        << url;
    EXPECT_EQ(OllamaReleaseSettings::standard().assumedArchiveSize, 1'800'000'000);
}

} // namespace
} // namespace kestrova
