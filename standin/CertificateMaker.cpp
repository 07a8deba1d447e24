/*
 * Builds RSA keys and X.509 v3 certificates through OpenSSL and renders them as PEM text.
 * makeCertificate runs its steps as one && chain, so the first failing OpenSSL call stops it and
 * yields null. Signing comes last because the signature covers every field set before it.
 * Authority certificates get CA extensions; server certificates get subjectAltName DNS entries and
 * serverAuth. pemText writes into a memory BIO and copies its bytes out, giving an empty string on
 * any failure.
 */
#include "standin/CertificateMaker.h"

#include <cstdint>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

namespace standin {

namespace {

constexpr int rsaBits = 2048;

struct FreeBio {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// False when OpenSSL cannot build the extension from value or cannot add it; the built extension
// is freed either way.
bool addExtension(X509* certificate, X509V3_CTX& context, int nid, const std::string& value) {
    X509_EXTENSION* extension = X509V3_EXT_nconf_nid(nullptr, &context, nid, value.c_str());
    if (extension == nullptr) return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

std::string altNames(const std::vector<std::string>& dnsNames) {
    std::string names;
    // e.g. {"a.test", "b.test"} gives "DNS:a.test,DNS:b.test".
    for (const std::string& name : dnsNames) names += (names.empty() ? "DNS:" : ",DNS:") + name;
    return names;
}

bool addExtensions(X509* certificate, const CertificateOrder& order, X509* issuer) {
    X509V3_CTX context;
    // The context names the issuer certificate, or the certificate itself when self-signed, so
    // keyid values are read from the right one.
    X509V3_set_ctx(&context, issuer != nullptr ? issuer : certificate, certificate, nullptr, nullptr, 0);
    // The subject key identifier goes first, so a self-issued certificate already has one when its
    // authority key identifier is taken from it.
    if (!addExtension(certificate, context, NID_subject_key_identifier, "hash")) return false;
    // An authority stops after its two CA extensions; only server certificates get the authority
    // key identifier, extended key usage and DNS names.
    if (order.authority) {
        return addExtension(certificate, context, NID_basic_constraints, "critical,CA:TRUE") &&
               addExtension(certificate, context, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    return addExtension(certificate, context, NID_authority_key_identifier, "keyid:always") &&
           addExtension(certificate, context, NID_basic_constraints, "critical,CA:FALSE") &&
           addExtension(certificate, context, NID_key_usage, "critical,digitalSignature,keyEncipherment") &&
           addExtension(certificate, context, NID_ext_key_usage, "serverAuth") &&
           addExtension(certificate, context, NID_subject_alt_name, altNames(order.dnsNames));
}

bool setName(X509* certificate, const std::string& commonName) {
    X509_NAME* name = X509_get_subject_name(certificate);
    const auto text = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.c_str()); };
    return X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, text("Tavimor tests"), -1, -1, 0) == 1 &&
           X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, text(commonName), -1, -1, 0) == 1;
}

// A random positive 63-bit serial, so no two certificates made here share one.
bool setSerial(X509* certificate) {
    std::uint64_t serial = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial) != 1) return false;
    // The shift clears the top bit, so the value fits in 63 bits and stays positive as an ASN.1
    // integer; | 1 keeps it above zero. E.g. bytes giving 0xFFFFFFFFFFFFFFFF become
    // 0x7FFFFFFFFFFFFFFF.
    serial = (serial >> 1) | 1;
    return ASN1_INTEGER_set_uint64(X509_get_serialNumber(certificate), serial) == 1;
}

bool setValidity(X509* certificate, const CertificateOrder& order) {
    // A null time means the offsets count from now, in whole days with zero seconds; the long day
    // counts are narrowed to int.
    return X509_time_adj_ex(X509_getm_notBefore(certificate), static_cast<int>(order.validFromDays), 0,
                            nullptr) != nullptr &&
           X509_time_adj_ex(X509_getm_notAfter(certificate), static_cast<int>(order.validUntilDays), 0,
                            nullptr) != nullptr;
}

template <typename Write>
std::string pemText(Write write) {
    std::unique_ptr<BIO, FreeBio> bio(BIO_new(BIO_s_mem()));
    // A BIO that cannot be made, or a write not returning 1, gives an empty string, the same as
    // empty output.
    if (!bio || write(bio.get()) != 1) return {};
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string{};
}

}  // namespace

KeyPtr makeKey() {
    return KeyPtr(EVP_RSA_gen(rsaBits));
}

CertificatePtr makeCertificate(const CertificateOrder& order, EVP_PKEY* subjectKey, X509* issuer, EVP_PKEY* issuerKey) {
    CertificatePtr certificate(X509_new());
    if (!certificate) return nullptr;
    X509* made = certificate.get();
    const bool built = X509_set_version(made, X509_VERSION_3) == 1 && setSerial(made) &&
                       setName(made, order.commonName) &&
                       X509_set_issuer_name(made, X509_get_subject_name(issuer != nullptr ? issuer : made)) == 1 &&
                       setValidity(made, order) && X509_set_pubkey(made, subjectKey) == 1 &&
                       addExtensions(made, order, issuer) && X509_sign(made, issuerKey, EVP_sha256()) > 0;
    return built ? std::move(certificate) : nullptr;
}

std::string pemOf(X509* certificate) {
    return pemText([certificate](BIO* bio) { return PEM_write_bio_X509(bio, certificate); });
}

std::string pemOf(EVP_PKEY* key) {
    return pemText([key](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
}

}  // namespace standin
