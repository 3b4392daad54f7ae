// Reading a server-sent-events body as it arrives: bytes in, the payloads of its "data:" lines
// out, whatever way the bytes were cut between reads. Each line is decoded as UTF-8 with invalid
// sequences replaced by U+FFFD; lines end at LF, CR or CRLF; every other line (blank lines,
// comments, event names) is skipped. Knows nothing of any provider's JSON.
//
// Thread rules: a plain value; one thread at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "KestrovaEngine/platform/LineSplitter.h"

namespace kestrova {

class EventStreamReader {
public:
    // Appends to `payloads` the trimmed text after "data:" of every line `bytes` completes.
    void feed(std::string_view bytes, std::vector<std::string>& payloads);
    // At the end of the body: the payload of a last line without a line break.
    void finish(std::vector<std::string>& payloads);

private:
    void take(std::vector<std::string>& lines, std::vector<std::string>& payloads);

    LineSplitter m_lines;
    std::vector<std::string> m_completed;
};

} // namespace kestrova
