#pragma once
// Making keys and X.509 certificates with OpenSSL, for the stand-in's test authority.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace standin {

struct FreeKey {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct FreeCertificate {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, FreeKey>;
using CertificatePtr = std::unique_ptr<X509, FreeCertificate>;

// A new 2048-bit RSA key (null when OpenSSL fails).
KeyPtr makeKey();

struct CertificateOrder {
    std::string commonName;
    std::vector<std::string> dnsNames;  // subjectAltName entries; none for an authority
    bool authority = false;             // a CA (may sign others) rather than a server
    long validFromDays = 0;             // from now: -1 is a day ago
    long validUntilDays = 0;
};

// A certificate for subjectKey's public key as ordered, signed with SHA-256 by
// issuerKey in the name of issuer, or self-signed when issuer is null. Null when
// OpenSSL fails.
CertificatePtr makeCertificate(const CertificateOrder& order, EVP_PKEY* subjectKey, X509* issuer, EVP_PKEY* issuerKey);

// PEM text of a certificate, or of a private key (unencrypted).
std::string pemOf(X509* certificate);
std::string pemOf(EVP_PKEY* key);

}  // namespace standin
