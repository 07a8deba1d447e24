/*
 * Wraps a real internet layer and forwards every call to it unchanged, while recording what a test
 * wants to inspect. Each `readFile` call, and each appending read that is not redirected, records
 * the size it asked for. Each `openRoot` call is counted. `refuseRootOpens` makes the next that
 * many root opens fail with an empty handle, without reaching the real layer.
 * `appendThroughReadFile` switches appending reads to the base class's own version instead of the
 * real layer's.
 */
#pragma once
// A pass-through over a real internet layer that records the read sizes asked and
// the root opens, and can refuse the next root opens.
#include "platform/InternetApi.h"

#include <cstdint>
#include <vector>

class RecordingInternet final : public internet::InternetApi {
public:
    // Only a reference is kept, so the real layer must outlive this wrapper.
    explicit RecordingInternet(internet::InternetApi& real) : inner(real) {}

    // One entry per read, in call order, holding the size asked for (`toRead`), not the bytes
    // actually read.
    std::vector<std::uint32_t> readSizes;
    // Counts every call, the refused ones included.
    int openRootCalls = 0;
    // How many upcoming root opens to refuse; 0 passes them all. With 2, the first two calls
    // return an empty handle and `openRootCalls` reaches 2, and the third reaches the real layer.
    int refuseRootOpens = 0;

    std::uint32_t canonicalizeUrl(const char* url, char* buffer, std::uint32_t& length,
                                  std::uint32_t flags) override {
        return inner.canonicalizeUrl(url, buffer, length, flags);
    }
    std::uint32_t crackUrl(const char* url, std::uint32_t urlLength, std::uint32_t flags,
                           internet::UrlComponents& parts) override {
        return inner.crackUrl(url, urlLength, flags, parts);
    }
    internet::Handle openRoot(const char* agent, std::uint32_t accessType, const char* proxy,
                              const char* bypass, std::uint32_t flags) override {
        ++openRootCalls;
        if (refuseRootOpens > 0) {
            // Each refusal uses up one, so refusing stops by itself once the count reaches zero.
            --refuseRootOpens;
            return {};
        }
        return inner.openRoot(agent, accessType, proxy, bypass, flags);
    }
    internet::Handle connect(internet::Handle root, const char* host, std::uint16_t port,
                             const char* user, const char* password, std::uint32_t service,
                             std::uint32_t flags, std::uintptr_t context) override {
        return inner.connect(root, host, port, user, password, service, flags, context);
    }
    bool setOption(internet::Handle handle, std::uint32_t option, const void* buffer,
                   std::uint32_t length) override {
        return inner.setOption(handle, option, buffer, length);
    }
    internet::Handle openRequest(internet::Handle connection, const char* verb, const char* object,
                                 const char* version, const char* referrer,
                                 const char* const* acceptTypes, std::uint32_t flags,
                                 std::uintptr_t context) override {
        return inner.openRequest(connection, verb, object, version, referrer, acceptTypes, flags,
                                 context);
    }
    bool sendRequest(internet::Handle request, const char* headers, std::uint32_t headersLength,
                     const void* optional, std::uint32_t optionalLength) override {
        return inner.sendRequest(request, headers, headersLength, optional, optionalLength);
    }
    bool queryContentLength(internet::Handle request, char* buffer, std::uint32_t& length) override {
        return inner.queryContentLength(request, buffer, length);
    }
    bool readFile(internet::Handle request, void* buffer, std::uint32_t toRead,
                  std::uint32_t& bytesRead) override {
        // Recorded before forwarding, so a read that fails still shows its size.
        readSizes.push_back(toRead);
        return inner.readFile(request, buffer, toRead, bytesRead);
    }
    // Appending reads go to the real layer's own, unless they are to take the way every
    // layer has: readFile into the grown end of the body.
    bool readFileAppending(internet::Handle request, ByteBlock& body, std::uint32_t toRead,
                           std::uint32_t& bytesRead) override {
        // In this branch nothing is recorded here and the real layer's own appending read is
        // bypassed.
        if (appendThroughReadFile)
            return InternetApi::readFileAppending(request, body, toRead, bytesRead);
        readSizes.push_back(toRead);
        return inner.readFileAppending(request, body, toRead, bytesRead);
    }
    // False by default, so appending reads go to the real layer with their size recorded.
    bool appendThroughReadFile = false;
    bool closeHandle(internet::Handle handle) override { return inner.closeHandle(handle); }

private:
    internet::InternetApi& inner;
};
