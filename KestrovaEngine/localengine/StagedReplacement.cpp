/*
 * Records each finished swap so that the destructor can reverse them all unless commit() ran
 * first.
 */
#include "KestrovaEngine/localengine/StagedReplacement.h"

#include "KestrovaEngine/platform/Uuid.h"

namespace kestrova {

namespace fs = std::filesystem;

StagedReplacement::~StagedReplacement() {
    if (m_committed) {
        return;
    }
    // Newest first, so a path replaced twice ends with its original content. The replacement is
    // removed before the rename, which could not land on a non-empty folder.
    for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step) {
        std::error_code ignored;
        fs::remove_all(step->live, ignored);
        if (!step->aside.empty()) {
            fs::rename(step->aside, step->live, ignored);
        }
    }
}

void StagedReplacement::replace(const fs::path& staged, const fs::path& live) {
    m_steps.reserve(m_steps.size() + 1); // so recording a done step cannot fail
    Step step{live, {}};
    // symlink_status does not follow links, so a dangling link at the live path is still moved
    // aside.
    if (fs::exists(fs::symlink_status(live))) {
        step.aside = live;
        step.aside += ".old-" + makeUuidString();
        fs::rename(live, step.aside);
    }
    try {
        fs::rename(staged, live);
    } catch (...) {
        if (!step.aside.empty()) {
            std::error_code ignored;
            fs::rename(step.aside, live, ignored);
        }
        throw;
    }
    m_steps.push_back(std::move(step));
}

void StagedReplacement::commit() {
    // Set before the clean-up, so from here on the destructor leaves the replacements in place.
    m_committed = true;
    for (const Step& step : m_steps) {
        if (!step.aside.empty()) {
            std::error_code ignored;
            fs::remove_all(step.aside, ignored);
        }
    }
}

} // namespace kestrova
