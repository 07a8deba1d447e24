#pragma once
// WinInetInternet: the internet layer over WinINet, the Windows internet client. Each
// call is the WinINet call of the same purpose with the caller's arguments; handles
// are small numbers naming the WinINet handles held here, and openHandleCount() tells
// how many are open, so a test can see that a caller closed everything it opened.
// Texts are code page 936 bytes and go to the A calls unchanged (the addresses are
// ASCII: a fixed prefix and a number). The root gets the time-outs the Linux layer
// has: 60 s to connect, 30 s without a byte received; asked for direct access, it is
// opened with the preconfigured proxy access the download sets on it next.
#include "platform/InternetApi.h"

#include <cstdint>
#include <map>

namespace internet {

struct WinInetTimeouts {
    std::uint32_t connectMs = 60000;
    std::uint32_t receiveMs = 30000;
};

class WinInetInternet final : public InternetApi {
public:
    explicit WinInetInternet(WinInetTimeouts timeouts = {});
    ~WinInetInternet() override;
    WinInetInternet(const WinInetInternet&) = delete;
    WinInetInternet& operator=(const WinInetInternet&) = delete;

    std::size_t openHandleCount() const { return handles.size(); }

    std::uint32_t canonicalizeUrl(const char* url, char* buffer, std::uint32_t& length,
                                  std::uint32_t flags) override;
    std::uint32_t crackUrl(const char* url, std::uint32_t urlLength, std::uint32_t flags,
                           UrlComponents& parts) override;
    Handle openRoot(const char* agent, std::uint32_t accessType, const char* proxy,
                    const char* proxyBypass, std::uint32_t flags) override;
    Handle connect(Handle root, const char* hostName, std::uint16_t port, const char* userName,
                   const char* password, std::uint32_t service, std::uint32_t flags,
                   std::uintptr_t context) override;
    bool setOption(Handle handle, std::uint32_t option, const void* buffer,
                   std::uint32_t length) override;
    Handle openRequest(Handle connection, const char* verb, const char* objectName,
                       const char* version, const char* referrer, const char* const* acceptTypes,
                       std::uint32_t flags, std::uintptr_t context) override;
    bool sendRequest(Handle request, const char* headers, std::uint32_t headersLength,
                     const void* optional, std::uint32_t optionalLength) override;
    bool queryContentLength(Handle request, char* buffer, std::uint32_t& length) override;
    bool readFile(Handle request, void* buffer, std::uint32_t toRead,
                  std::uint32_t& bytesRead) override;
    bool closeHandle(Handle handle) override;

private:
    Handle adopt(void* platformHandle);
    void* find(Handle handle) const;

    WinInetTimeouts timeouts;
    std::uint32_t lastHandle = 0;
    std::map<std::uint32_t, void*> handles;  // HINTERNET values
};

}  // namespace internet
