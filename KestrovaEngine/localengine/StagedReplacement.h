// Puts staged files and folders in place of live ones as one step: each live one is moved aside
// before its replacement is renamed in, and what was moved aside is removed only once every
// replacement is in place. Anything short of commit() puts back all that was replaced.
//
// Thread rules: one thread; the caller keeps others away from the paths involved.
#pragma once

#include <filesystem>
#include <vector>

namespace kestrova {

class StagedReplacement final {
public:
    StagedReplacement() = default;
    // Undoes every replacement unless commit() was called.
    ~StagedReplacement();
    StagedReplacement(const StagedReplacement&) = delete;
    StagedReplacement& operator=(const StagedReplacement&) = delete;

    // Renames `staged` to `live` (same file system), moving an existing `live` aside first.
    // Throws std::filesystem::filesystem_error with this one step already undone.
    void replace(const std::filesystem::path& staged, const std::filesystem::path& live);
    // Keeps the replacements and removes what they replaced.
    void commit();

private:
    struct Step {
        std::filesystem::path live;
        std::filesystem::path aside; // empty when nothing was there
    };
    std::vector<Step> m_steps;
    bool m_committed = false;
};

} // namespace kestrova
