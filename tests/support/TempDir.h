// A temporary folder removed with everything in it when the object goes away.
#pragma once

#include <filesystem>
#include <string>

namespace kestrova::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // A path inside the folder (not created).
    std::filesystem::path file(const std::string& name) const { return m_path / name; }
    // Writes a file inside the folder and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& contents) const;

private:
    std::filesystem::path m_path;
};

// Reads a whole file as bytes in a string.
std::string readFile(const std::filesystem::path& path);

} // namespace kestrova::test
