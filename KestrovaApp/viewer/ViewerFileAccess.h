// The access to the file a viewer shows: started when the viewer resolves the document, held
// while it shows the file, ended once when it lets the file go (another file, or teardown).
// Thread rules: main thread; the access's end may run on any thread.
#pragma once

#include "KestrovaEngine/model/Document.h"
#include "KestrovaEngine/storage/SecurityScopedURLResolver.h"

#include <filesystem>
#include <utility>

namespace vantorel {

class ViewerFileAccess {
public:
    ViewerFileAccess() = default;
    ~ViewerFileAccess() { release(); }
    ViewerFileAccess(const ViewerFileAccess&) = delete;
    ViewerFileAccess& operator=(const ViewerFileAccess&) = delete;

    // Resolves the document's file and holds its access; a second access to the file already
    // held ends at once. Returns the file's location.
    const std::filesystem::path& open(const kestrova::Document& document) {
        auto resolved = kestrova::SecurityScopedURLResolver::resolveURL(document);
        if (m_stop && resolved.url == m_url) {
            resolved.stopAccessing();
            return m_url;
        }
        release();
        m_url = std::move(resolved.url);
        m_stop = std::move(resolved.stopAccessing);
        return m_url;
    }
    void release() {
        if (auto stop = std::exchange(m_stop, {})) {
            stop();
        }
        m_url.clear();
    }
    const std::filesystem::path& url() const { return m_url; }

private:
    std::filesystem::path m_url;
    kestrova::SecurityScopedURLResolver::StopAccessing m_stop;
};

} // namespace vantorel
