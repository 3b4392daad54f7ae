#include "KestrovaEngine/platform/Sha256.h"

#include <stdexcept>

#include <openssl/evp.h>

namespace kestrova {
namespace {

// Fetched once: looking the algorithm up per use takes a process-wide lock that serialises
// threads hashing in parallel.
const EVP_MD* sha256Algorithm() {
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md ? md : EVP_sha256();
}

} // namespace

struct Sha256::Context {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(ctx); }
    void start() {
        if (!ctx || EVP_DigestInit_ex2(ctx, sha256Algorithm(), nullptr) != 1) {
            throw std::runtime_error("SHA-256 is not available from the crypto library.");
        }
    }
};

Sha256::Sha256() : m_context(std::make_unique<Context>()) {
    m_context->start();
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
    update(bytes.data(), bytes.size());
}

void Sha256::update(const void* data, std::size_t size) {
    if (size > 0) {
        EVP_DigestUpdate(m_context->ctx, data, size);
    }
}

Sha256::Digest Sha256::finish() {
    Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context->ctx, digest.data(), &length);
    m_context->start();
    return digest;
}

Sha256::Digest Sha256::digest(std::string_view bytes) {
    // One context per thread, reused: the embedding pipeline hashes every word of every chunk.
    thread_local Sha256 hasher;
    hasher.update(bytes);
    return hasher.finish();
}

std::string Sha256::hex(const Digest& digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    for (std::uint8_t byte : digest) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

} // namespace kestrova
