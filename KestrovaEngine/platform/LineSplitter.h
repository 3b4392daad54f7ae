// Cuts a byte stream into lines as it arrives: a line ends at LF, CR or CRLF, and a line (or a
// CRLF pair) cut between two reads is joined before it is handed on. Works on bytes, so a
// multi-byte character cut between reads is never decoded half.
//
// Thread rules: a plain value; one thread at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class LineSplitter {
public:
    // Appends to `lines` every line that `bytes` completes, without its line break.
    void feed(std::string_view bytes, std::vector<std::string>& lines);
    // At the end of the stream: appends the last line when it had no line break. The splitter is
    // empty afterwards.
    void finish(std::vector<std::string>& lines);
    // Bytes of the line not yet ended.
    std::size_t pendingSize() const { return m_partial.size(); }

private:
    std::string m_partial;
    bool m_afterCR = false; // the last byte seen was a CR, so a leading LF belongs to it
};

} // namespace kestrova
