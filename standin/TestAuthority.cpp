/*
 * Makes a fresh test authority, a second unrelated authority and one server key, signs the server
 * certificates with them, then writes each PEM text into the folder in list order, the bundle
 * last. In each CertificateOrder the last two numbers are the start and end of validity in days
 * from now, as expired.pem's -30 and -2 show. Writing stops at the first empty text or failed
 * write, so the files written before it stay.
 */
#include "standin/TestAuthority.h"

#include "standin/CertificateMaker.h"
#include "standin/CurrentService.h"

#include <fstream>
#include <sstream>

namespace standin {

namespace fs = std::filesystem;

namespace {

constexpr long yearDays = 365;

struct Signer {
    KeyPtr key;
    CertificatePtr certificate;
};

// Self-signed: the new key signs its own certificate and no issuer certificate is given; when the
// key cannot be made the certificate stays null, which makeTestAuthority checks.
Signer makeAuthority(const std::string& name) {
    Signer signer{makeKey(), nullptr};
    if (!signer.key) return signer;
    const CertificateOrder order{name, {}, true, -yearDays, 10 * yearDays};
    signer.certificate = makeCertificate(order, signer.key.get(), nullptr, signer.key.get());
    return signer;
}

// Empty on failure, which the write loop turns into an error naming the file.
std::string serverPem(const CertificateOrder& order, EVP_PKEY* serverKey, const Signer& signer) {
    const CertificatePtr certificate = makeCertificate(order, serverKey, signer.certificate.get(), signer.key.get());
    return certificate ? pemOf(certificate.get()) : std::string{};
}

// The stream is checked after close(), so a failure while flushing also counts as a failed write.
bool writeFile(const fs::path& file, const std::string& text, std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) error = "cannot write " + file.string();
    return static_cast<bool>(out);
}

// The machine's bundle ending with a line end, or nothing when it cannot be read.
std::string systemBundleText(const fs::path& systemBundle) {
    // A missing or unreadable bundle gives empty text, and bundle.pem then holds ca.pem alone.
    std::ifstream in(systemBundle, std::ios::binary);
    std::ostringstream read;
    if (in) read << in.rdbuf();
    std::string text = read.str();
    // Ends the system text with a line end, so the appended authority PEM starts on its own line.
    if (!text.empty() && text.back() != '\n') text += '\n';
    return text;
}

}  // namespace

std::string testca::goodCertificate(std::string_view host) {
    return std::string(host) + ".pem";
}

bool makeTestAuthority(const fs::path& folder, const fs::path& systemBundle, std::string& error) {
    std::error_code made;
    fs::create_directories(folder, made);
    if (made) {
        error = "cannot make " + folder.string() + ": " + made.message();
        return false;
    }
    const Signer authority = makeAuthority("Tavimor test authority");
    const Signer stranger = makeAuthority("Tavimor unknown authority");
    // One key for every server certificate, so TlsCredentials can pair each certificate with the
    // one key file.
    const KeyPtr serverKey = makeKey();
    if (!authority.certificate || !stranger.certificate || !serverKey) {
        error = "OpenSSL could not make the keys and authorities";
        return false;
    }
    // The good and wrong-name certificates name one host each and start a day ago; expired and
    // unknown-issuer name the avatar host as subject and both hosts as alternative names.
    const std::vector<std::string> both{std::string(avatarHost), std::string(groupHost)};
    const std::string authorityPem = pemOf(authority.certificate.get());
    const std::vector<std::pair<std::string, std::string>> files{
        {std::string(testca::authority), authorityPem},
        {std::string(testca::serverKey), pemOf(serverKey.get())},
        {testca::goodCertificate(avatarHost),
         serverPem({both[0], {both[0]}, false, -1, 10 * yearDays}, serverKey.get(), authority)},
        {testca::goodCertificate(groupHost),
         serverPem({both[1], {both[1]}, false, -1, 10 * yearDays}, serverKey.get(), authority)},
        {std::string(testca::wrongName),
         serverPem({std::string(testca::wrongHost), {std::string(testca::wrongHost)}, false, -1, 10 * yearDays},
                   serverKey.get(), authority)},
        {std::string(testca::expired), serverPem({both[0], both, false, -30, -2}, serverKey.get(), authority)},
        {std::string(testca::unknownIssuer),
         serverPem({both[0], both, false, -1, 10 * yearDays}, serverKey.get(), stranger)},
        {std::string(testca::unknownAuthority), pemOf(stranger.certificate.get())},
        {std::string(testca::bundle), systemBundleText(systemBundle) + authorityPem},
    };
    // Files are written in the vector's order, so the bundle, listed last, is written only after
    // every certificate succeeded.
    for (const auto& [name, text] : files) {
        if (text.empty()) {
            error = "OpenSSL could not make " + name;
            return false;
        }
        if (!writeFile(folder / name, text, error)) return false;
    }
    return true;
}

}  // namespace standin
