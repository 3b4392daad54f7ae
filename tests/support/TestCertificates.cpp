/*
 * Makes two key pairs and two X.509 certificates in memory, then writes them out as three PEM
 * files. The self-signed authority has to exist first, because the server certificate takes its
 * issuer name, key identifier and signature from it. Owning pointers free the keys and
 * certificates when a failed step throws part way.
 */
#include "tests/support/TestCertificates.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace kestrova::test {
namespace {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

void check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("making test certificates failed at ") + what);
    }
}

Key makeKey() {
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "EVP_EC_gen");
    return key;
}

// The context names both certificates because the key identifiers are worked out from them: "hash"
// from the subject's public key, "keyid" from the issuer's own identifier.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "X509V3_EXT_conf_nid");
    // X509_add_ext stores a copy, so the extension made here still has to be freed.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A null issuer makes a self-signed authority. Otherwise issuer and issuerKey must belong
// together, or the signature will not verify against the issuer.
Cert makeCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer,
                     EVP_PKEY* issuerKey) {
    Cert cert(X509_new());
    check(cert != nullptr, "X509_new");
    // The field counts from zero: 2 means version 3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (!issuer) {
        addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
        // Needs the public key set above; the server certificate's "keyid" later refers to this
        // identifier.
        addExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    } else {
        addExtension(cert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), issuer, NID_key_usage,
                     "critical,digitalSignature,keyEncipherment");
        addExtension(cert.get(), issuer, NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), issuer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        addExtension(cert.get(), issuer, NID_authority_key_identifier, "keyid");
    }
    // Signing comes last because the signature covers the names, dates, key and extensions;
    // changing one afterwards would invalidate it.
    check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "X509_sign");
    return cert;
}

// Writes the certificate when there is one, otherwise the private key, unencrypted.
void writePem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    check(file != nullptr, "fopen");
    bool ok = cert ? PEM_write_X509(file, cert) == 1
                   : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Closed before the result is checked, so a failed write does not leave the file open.
    std::fclose(file);
    check(ok, "PEM_write");
}

} // namespace

TestCertificates TestCertificates::makeIn(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    Key caKey = makeKey();
    Cert ca = makeCertificate(caKey.get(), "Vantorel Test Authority", 1, nullptr, nullptr);
    Key serverKey = makeKey();
    Cert server = makeCertificate(serverKey.get(), "localhost", 2, ca.get(), caKey.get());
    TestCertificates files{folder / "ca.pem", folder / "server.pem", folder / "server.key"};
    writePem(files.authority, ca.get(), nullptr);
    writePem(files.certificate, server.get(), nullptr);
    writePem(files.privateKey, nullptr, serverKey.get());
    return files;
}

} // namespace kestrova::test
