// The address calls the fake internet layer answers with, on Windows: WinINet's own
// InternetCanonicalizeUrlA and InternetCrackUrlA, so the download's algorithm tests
// also hold over the platform's parser.
#include "desk/win32/WinInetInternet.h"
#include "platform/InternetUrl.h"

namespace internet {

std::uint32_t canonicalizeUrlText(const char* url, char* buffer, std::uint32_t& length,
                                  std::uint32_t flags) {
    WinInetInternet layer;
    return layer.canonicalizeUrl(url, buffer, length, flags);
}

std::uint32_t crackUrlText(const char* url, std::uint32_t urlLength, UrlComponents& parts) {
    WinInetInternet layer;
    return layer.crackUrl(url, urlLength, 0, parts);
}

}  // namespace internet
