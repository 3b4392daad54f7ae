// A certificate authority and a server certificate made at test time (EC P-256), so HTTPS
// tests need no file from outside: the server presents server.pem/server.key, valid for
// "localhost" and 127.0.0.1, and the client is handed ca.pem as its only trusted authority.
#pragma once

#include <filesystem>

namespace kestrova::test {

struct TestCertificates {
    std::filesystem::path authority;   // ca.pem
    std::filesystem::path certificate; // server.pem
    std::filesystem::path privateKey;  // server.key

    // Writes the three files into `folder`. Throws std::runtime_error when OpenSSL fails.
    static TestCertificates makeIn(const std::filesystem::path& folder);
};

} // namespace kestrova::test
