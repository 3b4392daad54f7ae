// SHA-256 over OpenSSL's EVP interface, fed incrementally (a downloaded archive piece by piece)
// or at once (a short text).
// Thread rules: one Sha256 object belongs to one thread at a time; the static functions are
// thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kestrova {

class Sha256 final {
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::string_view bytes);
    void update(const void* data, std::size_t size);
    // The digest of everything fed since construction or the last finish(); starts afresh.
    Digest finish();

    static Digest digest(std::string_view bytes);
    // 64 lower-case hexadecimal digits.
    static std::string hex(const Digest& digest);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

} // namespace kestrova
