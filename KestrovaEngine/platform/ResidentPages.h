// Giving back the memory of bytes the program maps from its own file and reads once, such as a
// table linked into it that is parsed into other memory at first use: their pages stay resident
// after that read, though nothing reads them again.
// Thread rules: stateless; any thread.
#pragma once

#include <span>

namespace kestrova {

// Drops the resident pages wholly inside `bytes`, which must be read-only memory mapped from a
// file (never written, so the file holds every byte): a later read brings the page back from
// the file, unchanged. Pages only partly inside stay. Answers false when the system refused.
bool dropFileBackedPages(std::span<const unsigned char> bytes);

} // namespace kestrova
