// Counts the times a file is read to the end and closed, through inotify. A test that polls a
// file of its own learns this way that the poller has looked at it again, so it proves that a
// look changed nothing without waiting for an interval to pass.
//
// Thread rules: one thread uses an object at a time; the events queue up in the kernel meanwhile.
#pragma once

#include <chrono>
#include <filesystem>

namespace kestrova::test {

class FileReads {
public:
    // Starts counting the reads of `file`, which must exist.
    explicit FileReads(const std::filesystem::path& file);
    ~FileReads();
    FileReads(const FileReads&) = delete;
    FileReads& operator=(const FileReads&) = delete;

    // Waits until the file has been opened, read and closed `count` times after this call
    // began (reads finished before it do not count); false when `limit` passed first.
    // Writes are not reads: the test may rewrite the file meanwhile.
    bool waitForNew(int count, std::chrono::milliseconds limit = std::chrono::seconds(5));

private:
    int m_descriptor = -1;
};

} // namespace kestrova::test
