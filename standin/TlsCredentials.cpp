/*
 * Turns the folder's PEM files into five TLS server contexts, one per certificate and all with the
 * same server key, and maps a CertificateChoice and a host to one of them. load() builds them in a
 * fixed order that context() relies on by index, and returns null at the first file that fails,
 * freeing the contexts built so far. parseCertificateChoice matches either spelling listed in the
 * choices table.
 */
#include "standin/TlsCredentials.h"

#include "standin/CurrentService.h"
#include "standin/TestAuthority.h"

#include <openssl/err.h>

namespace standin {

namespace fs = std::filesystem;

namespace {

struct NamedChoice {
    CertificateChoice choice;
    std::string_view name;
    std::string_view camelName;
};

// Matching is exact and case-sensitive: "expired" and "Expired" both parse, "EXPIRED" does not.
constexpr std::array<NamedChoice, 4> choices{{
    {CertificateChoice::Good, "good", "Good"},
    {CertificateChoice::WrongName, "wrong-name", "WrongName"},
    {CertificateChoice::Expired, "expired", "Expired"},
    {CertificateChoice::UnknownIssuer, "unknown-issuer", "UnknownIssuer"},
}};

// Takes the oldest queued error and clears the rest, so a later message does not report a stale
// one.
std::string openSslError() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "unknown error";
    std::array<char, 256> text{};
    ERR_error_string_n(code, text.data(), text.size());
    return text.data();
}

// A server context presenting the certificate in file with the key in keyFile;
// TLS 1.2 or later. As real servers do, it hands out session tickets, so a client
// can resume the session on a later connection (an abbreviated handshake, no
// certificate sent); a ticket is only good with the context that issued it.
SSL_CTX* serverContext(const fs::path& file, const fs::path& keyFile, std::string& error) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr) {
        error = "SSL_CTX_new: " + openSslError();
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // SSL_CTX_check_private_key rejects a certificate that does not belong to the key; on any
    // failure the context is freed before returning.
    if (SSL_CTX_use_certificate_file(context, file.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context) != 1) {
        error = file.string() + ": " + openSslError();
        SSL_CTX_free(context);
        return nullptr;
    }
    return context;
}

}  // namespace

std::optional<CertificateChoice> parseCertificateChoice(std::string_view name) {
    for (const NamedChoice& entry : choices) {
        if (name == entry.name || name == entry.camelName) return entry.choice;
    }
    return std::nullopt;
}

std::shared_ptr<const TlsCredentials> TlsCredentials::load(const fs::path& folder, std::string& error) {
    const std::array<std::string, 5> files{
        testca::goodCertificate(avatarHost), testca::goodCertificate(groupHost), std::string(testca::wrongName),
        std::string(testca::expired),        std::string(testca::unknownIssuer),
    };
    auto credentials = std::make_shared<TlsCredentials>();
    // The file order fixes the indices used by context(): 0 avatar host, 1 group host, 2 wrong
    // name, 3 expired, 4 unknown issuer.
    for (std::size_t i = 0; i < files.size(); ++i) {
        credentials->contexts[i].reset(serverContext(folder / files[i], folder / testca::serverKey, error));
        if (!credentials->contexts[i]) return nullptr;
    }
    return credentials;
}

SSL_CTX* TlsCredentials::context(CertificateChoice choice, std::string_view host) const {
    switch (choice) {
    // Any host other than the group host gets the avatar host's certificate.
    case CertificateChoice::Good: return contexts[host == groupHost ? 1 : 0].get();
    case CertificateChoice::WrongName: return contexts[2].get();
    case CertificateChoice::Expired: return contexts[3].get();
    case CertificateChoice::UnknownIssuer: return contexts[4].get();
    }
    // Reached only for a value outside the enum's named ones; it falls back to the avatar host's
    // good context.
    return contexts[0].get();
}

}  // namespace standin
