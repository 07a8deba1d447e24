#pragma once
// A throw-away certificate authority for tests of the HTTPS lookup, made fresh into
// a folder (nothing of it is kept in the sources):
//   ca.pem              the test authority, valid from a year ago for ten years
//   bundle.pem          the machine's bundle (when it can be read) followed by ca.pem:
//                       what scripts/lib/with-test-ca.sh puts in the bundle's place
//   server-key.pem      the private key of every server certificate below
//   q1.qlogo.cn.pem     for q1.qlogo.cn, signed by the test authority
//   p.qlogo.cn.pem      for p.qlogo.cn, signed by the test authority
//   wrong-name.pem      for wrong-name.invalid only, signed by the test authority
//   expired.pem         for both hosts, signed by the test authority, valid from 30
//                       days ago until 2 days ago
//   unknown-issuer.pem  for both hosts, signed by a second authority in no bundle
//   unknown-ca.pem      that second authority, to look at; trust it nowhere
// The key is readable by everyone: it guards nothing but these tests.
#include <filesystem>
#include <string>
#include <string_view>

namespace standin {

inline constexpr std::string_view machineBundle = "/etc/ssl/certs/ca-certificates.crt";

namespace testca {
inline constexpr std::string_view authority = "ca.pem";
inline constexpr std::string_view bundle = "bundle.pem";
inline constexpr std::string_view serverKey = "server-key.pem";
inline constexpr std::string_view wrongName = "wrong-name.pem";
inline constexpr std::string_view expired = "expired.pem";
inline constexpr std::string_view unknownIssuer = "unknown-issuer.pem";
inline constexpr std::string_view unknownAuthority = "unknown-ca.pem";
inline constexpr std::string_view wrongHost = "wrong-name.invalid";
// The good certificate of a host is "<host>.pem".
std::string goodCertificate(std::string_view host);
}  // namespace testca

// Makes the folder (and its parents) and writes the files above into it, the
// bundle last. False, with error saying why, when OpenSSL or a write fails.
bool makeTestAuthority(const std::filesystem::path& folder, const std::filesystem::path& systemBundle,
                       std::string& error);

}  // namespace standin
