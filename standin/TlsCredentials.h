#pragma once
// The certificates the stand-in presents in its tunnels, read from a folder that
// makeTestAuthority() wrote: one TLS server context per certificate it can present.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <openssl/ssl.h>

namespace standin {

// Which certificate the tunnels present: the good one of the host asked for, or one
// a client must refuse.
enum class CertificateChoice { Good, WrongName, Expired, UnknownIssuer };

// "good", "wrong-name", "expired", "unknown-issuer" (or the names as the code spells
// them); nothing for any other.
std::optional<CertificateChoice> parseCertificateChoice(std::string_view name);

class TlsCredentials {
public:
    // Reads the server key and the certificates; null, with error saying why, when
    // one is missing or does not match the key.
    static std::shared_ptr<const TlsCredentials> load(const std::filesystem::path& folder, std::string& error);

    // The context that presents the chosen certificate for host (one of the current
    // service's hosts). SSL_new takes its own reference to it.
    SSL_CTX* context(CertificateChoice choice, std::string_view host) const;

private:
    struct FreeContext {
        void operator()(SSL_CTX* made) const { SSL_CTX_free(made); }
    };
    using ContextPtr = std::unique_ptr<SSL_CTX, FreeContext>;
    // Good for the avatar host, good for the group host, then the three bad ones.
    std::array<ContextPtr, 5> contexts;
};

}  // namespace standin
