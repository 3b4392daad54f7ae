// OllamaManager: downloading, verifying and installing the engine from its release archive.
#include <sys/stat.h>

#include "KestrovaEngine/localengine/OllamaDownloadVerificationError.h"
#include "KestrovaEngine/localengine/OllamaManager.h"
#include "KestrovaEngine/localengine/ReleaseAddressRules.h"
#include "KestrovaEngine/localengine/StagedReplacement.h"
#include "KestrovaEngine/platform/SupportFolder.h"
#include "KestrovaEngine/platform/UnicodeText.h"
#include "KestrovaEngine/platform/Uuid.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using Verification = OllamaDownloadVerificationError;

// A manifest is a short text; anything larger is not one.
constexpr std::size_t kManifestLimit = 4 * 1024 * 1024;

// Turns a stop request into an exception, so that the scope guards clean up on the way out. The
// install calls it between its long steps.
void throwIfStopped(const std::stop_token& stop) {
    if (stop.stop_requested()) {
        throw CancellationError();
    }
}

// Removes a file or folder when it goes out of scope, unless released.
class RemoveOnExit {
public:
    // An empty path means there is nothing to remove; release() relies on this.
    explicit RemoveOnExit(fs::path path) : m_path(std::move(path)) {}
    ~RemoveOnExit() {
        if (!m_path.empty()) {
            std::error_code ignored;
            // The error_code form keeps the destructor from throwing on a file system error, which
            // during unwinding would end the program. A path that is already gone is no error.
            fs::remove_all(m_path, ignored);
        }
    }
    // A copy would remove the same path a second time, perhaps while the other holder still needs
    // it.
    RemoveOnExit(const RemoveOnExit&) = delete;
    RemoveOnExit& operator=(const RemoveOnExit&) = delete;
    const fs::path& path() const { return m_path; }
    void release() { m_path.clear(); }

private:
    fs::path m_path;
};

// The redirect rule of every engine download: each hop must be HTTPS with a host; the first
// refused target is kept so the failure can name it.
struct RedirectGuard {
    std::string releaseHost;
    std::optional<WebAddress> refused;
    // The last hop that was still on the release host. The install uses it to find the manifest
    // when the final answer came from another host.
    std::optional<WebAddress> lastReleaseURL;

    std::function<bool(const WebAddress&)> policy() {
        // The function holds a pointer to this guard, so the guard must stay in place and outlive
        // the request that uses the policy.
        return [this](const WebAddress& target) {
            if (!release::isValidHTTPSURL(target)) {
                if (!refused) {
                    refused = target;
                }
                return false;
            }
            if (release::isReleaseHost(target, releaseHost)) {
                lastReleaseURL = target;
            }
            return true;
        };
    }
    // The policy can only answer yes or no, so the refusal becomes an exception here, once the
    // session has returned.
    void throwIfRefused() const {
        if (refused) {
            throw Verification::insecureURL(refused->absoluteString());
        }
    }
};

struct DownloadResult {
    fs::path file;
    std::optional<WebAddress> finalResponseURL;
    std::optional<WebAddress> lastReleaseURL;
};

DownloadResult
downloadArchive(const HttpSession& session, const WebAddress& archive,
                const OllamaReleaseSettings& settings,
                const std::function<void(const OllamaPullProgress&)>& progressHandler,
                const std::stop_token& stop) {
    // The fresh UUID keeps downloads that run at the same time from writing to one file.
    fs::path file = fs::temp_directory_path() / ("ollama-" + makeUuidString() + ".tgz");
    // Set up before the transfer, so a partial file goes away on every throw below.
    RemoveOnExit removeOnFailure(file);
    RedirectGuard guard{settings.releaseHost, {}, {}};
    HttpRequest request("GET", archive);
    request.redirectPolicy = guard.policy();
    auto onProgress = [&](std::int64_t written, std::int64_t expected) {
        if (progressHandler) {
            // When the expected size is zero or negative, the assumed archive size stands in as
            // the total, so a progress display still has something to divide by.
            progressHandler(
                OllamaPullProgress("Downloading Ollama engine...", std::nullopt,
                                   expected > 0 ? expected : settings.assumedArchiveSize, written));
        }
    };
    HttpResponseHead head = session.download(request, file, onProgress, stop);
    // The order decides which error the user sees: a stop request first, then a refused redirect,
    // then the HTTP status.
    throwIfStopped(stop);
    guard.throwIfRefused();
    if (!head.isSuccess()) {
        throw EngineError("OllamaManager", head.status,
                          "HTTP " + std::to_string(head.status) +
                              " while downloading Ollama archive.");
    }
    DownloadResult result{file, head.url, guard.lastReleaseURL};
    removeOnFailure.release(); // the caller owns the file from here
    return result;
}

// Returns the manifest text, or throws checksumFetchFailed for a transport failure, an oversized
// body or a status outside 200 to 299. Cancellation and a refused redirect keep their own errors.
std::string fetchManifest(const HttpSession& session, const WebAddress& manifest,
                          const std::string& releaseHost, const std::stop_token& stop) {
    RedirectGuard guard{releaseHost, {}, {}};
    HttpRequest request("GET", manifest);
    request.redirectPolicy = guard.policy();
    std::string body;
    long status = 0;
    try {
        HttpResponseStream response = session.open(request, stop);
        guard.throwIfRefused();
        status = response.head().status;
        if (status >= 200 && status <= 299) {
            while (auto chunk = response.readChunk()) {
                body += *chunk;
                // Tested after each chunk, so the body held never exceeds the limit by more than
                // one chunk. A body of exactly 4,194,304 bytes still passes.
                if (body.size() > kManifestLimit) {
                    throw Verification::checksumFetchFailed(manifest.absoluteString(),
                                                            std::nullopt);
                }
            }
        }
    } catch (const CancellationError&) {
        throw;
    } catch (const Verification&) {
        // Rethrown as it is; the general handler below would replace a refused address with a
        // plain fetch failure.
        throw;
    } catch (...) {
        // A stop request may surface as some other error from the transfer, so it is asked for
        // again before the failure is reported as a fetch failure.
        throwIfStopped(stop);
        throw Verification::checksumFetchFailed(manifest.absoluteString(), std::nullopt);
    }
    // Tested outside the try block, so this error carries the status; the failures reported inside
    // it carry none.
    if (status < 200 || status > 299) {
        throw Verification::checksumFetchFailed(manifest.absoluteString(), status);
    }
    // Text that is not UTF-8 becomes empty. parseSHA256Digest() then finds no line, and the
    // install ends with missingChecksum.
    return unicode::isValidUtf8(body) ? body : std::string();
}

// Runs the system's tar into `staging`; a stop request asks tar to terminate.
void extract(const fs::path& archive, const fs::path& staging, const std::stop_token& stop) {
    ChildProcess::Options tar;
    tar.executable = "/usr/bin/tar";
    // With -C tar changes into the staging folder, which must therefore exist before this call.
    tar.arguments = {"-xzf", archive.string(), "-C", staging.string()};
    tar.captureError = true;
    ChildProcess::Result result = ChildProcess::run(tar, stop);
    // Comes before the status test: a tar ended by the stop request would otherwise be reported as
    // a failed extraction.
    throwIfStopped(stop);
    if (result.status != 0) {
        std::string detail = unicode::isValidUtf8(result.error)
                                 ? result.error
                                 : "tar exit code " + std::to_string(result.status);
        throw EngineError("OllamaManager", result.status,
                          "Failed to extract Ollama archive: " + detail);
    }
}

// The folder as a plain path: "a/bin/" names the folder "a/bin", whose parent is "a".
fs::path withoutTrailingSeparator(const fs::path& folder) {
    // Works on the text of the path alone, without following links. The root "/" has no relative
    // part and is returned as it is.
    fs::path normal = folder.lexically_normal();
    return !normal.has_filename() && normal.has_relative_path() ? normal.parent_path() : normal;
}

// Moves each entry of `stagedFolder` in place of the entry of the same name in `liveFolder`,
// leaving every other entry there alone.
void replaceEntries(StagedReplacement& replacement, const fs::path& stagedFolder,
                    const fs::path& liveFolder) {
    fs::create_directories(liveFolder);
    // The names are collected before anything moves, because changing a folder during its
    // iteration leaves it unspecified which entries are still seen.
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(stagedFolder)) {
        entries.push_back(entry.path());
    }
    for (const fs::path& entry : entries) {
        replacement.replace(entry, liveFolder / entry.filename());
    }
}

} // namespace

WebAddress OllamaManager::defaultArchiveURL() const {
    auto url =
        WebAddress::parse("https://" + m_release.releaseHost +
                          "/ollama/ollama/releases/latest/download/" + m_release.archiveName);
    if (!url) {
        // Host and archive name come from the settings, so their combination may fail to parse.
        throw std::invalid_argument(
            "The Ollama release host or archive name is not usable in an address.");
    }
    return *url;
}

// Works in a fixed order: check the addresses and the given digest, download, settle the expected
// digest, compare, unpack, swap. Until the swap, only the temporary archive, the staging folder
// and a possibly new, empty install folder are written.
fs::path OllamaManager::downloadAndInstallBinary(
    const WebAddress& archive, std::optional<fs::path> installFolder,
    std::optional<std::string> expectedSHA256, std::optional<WebAddress> checksumURL,
    const std::function<void(const OllamaPullProgress&)>& progressHandler,
    std::stop_token stop) const {
    auto report = [&](const char* status, std::int64_t total, std::int64_t completed) {
        if (progressHandler) {
            progressHandler(OllamaPullProgress(status, std::nullopt, total, completed));
        }
    };
    throwIfStopped(stop);
    if (!release::isValidHTTPSURL(archive)) {
        throw Verification::insecureURL(archive.absoluteString());
    }
    if (checksumURL && !release::isValidHTTPSURL(*checksumURL)) {
        throw Verification::insecureURL(checksumURL->absoluteString());
    }
    std::optional<std::string> expected;
    if (expectedSHA256) {
        // Trimmed and lowered to match the form sha256Hex() returns; the error below quotes the
        // digest as the caller gave it.
        std::string normalised = unicode::lowercased(unicode::trim(*expectedSHA256));
        if (!release::isValidSHA256Hex(normalised)) {
            throw Verification::invalidChecksum(*expectedSHA256);
        }
        expected = normalised;
    }
    const std::string archiveName = archive.lastPathComponent();
    // With neither a digest nor a manifest address, the manifest is looked for beside the archive,
    // and that is accepted only on the release host. An archive on any other host is refused here,
    // before the download. Host names compare without regard to case.
    if (!expected && !checksumURL &&
        unicode::lowercased(archive.host().value_or("")) !=
            unicode::lowercased(m_release.releaseHost)) {
        throw Verification::missingChecksum(archiveName);
    }

    const fs::path ownFolder = m_locations.supportFolder / "Vantorel" / "bin";
    const fs::path folder = withoutTrailingSeparator(installFolder.value_or(ownFolder));
    // Only our own install folder holds nothing but the engine; any other may hold the user's
    // files, and its parent's lib/ other programs' libraries.
    const bool isOwnFolder = folder == withoutTrailingSeparator(ownFolder);
    fs::create_directories(folder);
    // The parent receives lib/ and the staging folder. For "/opt/x/bin" these are "/opt/x/lib" and
    // "/opt/x/.ollama-staging-" plus a UUID.
    const fs::path root = folder.parent_path();

    report("Downloading standalone Ollama engine for Linux...", m_release.assumedArchiveSize, 0);
    throwIfStopped(stop);
    // A session of its own for the download, made like the manager's (same trusted authorities).
    HttpSession downloadSession(m_session->configuration());
    DownloadResult download =
        downloadArchive(downloadSession, archive, m_release, progressHandler, stop);
    // Takes over the file that downloadArchive() released, so it is removed on success as well as
    // on failure.
    RemoveOnExit removeArchive(download.file);
    throwIfStopped(stop);

    if (!expected) {
        // The manifest should come from the same release as the archive. If
        // ".../latest/download/a.tgz" leads to ".../download/v1/a.tgz" on the release host and
        // then to a storage host, the base is the v1 address and the manifest
        // ".../download/v1/sha256sum.txt". Without any such hop the archive's own address is the
        // base.
        WebAddress base = archive;
        if (download.finalResponseURL &&
            release::isReleaseHost(*download.finalResponseURL, m_release.releaseHost)) {
            base = *download.finalResponseURL;
        } else if (download.lastReleaseURL) {
            base = *download.lastReleaseURL;
        }
        WebAddress manifest =
            checksumURL ? *checksumURL
                        : base.deletingLastPathComponent().appendingPathComponent("sha256sum.txt");
        // Covers the derived address too, which the checks at the start could not see.
        if (!release::isValidHTTPSURL(manifest)) {
            throw Verification::insecureURL(manifest.absoluteString());
        }
        report("Verifying Ollama SHA-256 checksum...", 100, 98);
        std::string text = fetchManifest(*m_session, manifest, m_release.releaseHost, stop);
        // Looked up by the name in the requested address, since a redirect target may end in a
        // different one.
        expected = parseSHA256Digest(text, archiveName);
        if (!expected) {
            throw Verification::missingChecksum(archiveName);
        }
    }
    std::string actual = sha256Hex(download.file);
    // Both digests are lower-case hexadecimal by now, so plain string comparison is enough.
    if (actual != *expected) {
        std::error_code ignored;
        // Removes the rejected archive before the error is built; removeArchive later finds
        // nothing, which it accepts.
        fs::remove(download.file, ignored);
        throw Verification::checksumMismatch(*expected, actual);
    }
    throwIfStopped(stop);

    report("Extracting Ollama engine...", 100, 99);
    // Unpacked beside the install first: a failed or cancelled unpack never touches the
    // engine that the next start would run.
    RemoveOnExit staging(root / (".ollama-staging-" + makeUuidString()));
    fs::create_directories(staging.path());
    extract(download.file, staging.path(), stop);
    const fs::path stagedBinary = staging.path() / "bin" / "ollama";
    // Checked before anything is replaced, so an archive with another layout cannot displace a
    // working engine.
    if (!fs::is_regular_file(stagedBinary)) {
        throw EngineError("OllamaManager", 404, "Ollama executable missing after extraction.");
    }
    // Sets mode 0755 whatever the archive recorded. Done in staging, so the executable arrives in
    // the live folder ready to run.
    fs::permissions(stagedBinary, fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    // The last point at which a stop request is honoured; the swap below runs without asking
    // again.
    throwIfStopped(stop);

    // Declared after `staging` and so destroyed before it, while the staging folder still exists.
    StagedReplacement replacement;
    if (isOwnFolder) {
        // The whole of bin/ and lib/ is the engine's, so an earlier version leaves nothing behind.
        replacement.replace(staging.path() / "bin", folder);
        // An archive without lib/ leaves the existing lib/ in place.
        if (fs::exists(staging.path() / "lib")) {
            replacement.replace(staging.path() / "lib", root / "lib");
        }
    } else {
        // Exactly what the archive holds: the executable (and anything else in its bin/) and
        // the engine's library folder, each replaced whole.
        replaceEntries(replacement, staging.path() / "bin", folder);
        if (fs::exists(staging.path() / "lib")) {
            replaceEntries(replacement, staging.path() / "lib", root / "lib");
        }
    }
    // Reached only after every replacement has succeeded; an exception from one of them leaves the
    // function without a commit.
    replacement.commit();
    return folder / "ollama";
}

} // namespace kestrova
