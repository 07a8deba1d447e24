#pragma once
// A scripted internet layer: it records every call in order ("connect",
// "close request" ...), fails the call named in failAt, answers Content-Length
// and body chunks from its script, and tracks which handles are open.
#include "bytes/ByteBlock.h"
#include "platform/InternetApi.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class FakeInternet final : public internet::InternetApi {
public:
    std::string failAt;                       // name of the call that fails
    std::uint32_t canonicalNeeds = 0;         // >0: first canonicalize asks for this size
    std::optional<std::string> contentLength; // the header's text, none when absent
    std::vector<ByteBlock> chunks;            // handed out one per read
    bool endlessChunks = false;               // repeat the last chunk for ever
    bool failAfterChunks = false;             // the read after the chunks fails

    std::vector<std::string> calls;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> connectionNumbers;  // 32-bit options set on a connection, in order
    std::vector<std::uint32_t> readSizes;
    std::vector<std::uint32_t> canonicalBufferSizes;
    std::uint32_t lastRequestFlags = 0;
    std::string lastObjectName;
    std::size_t openRootCalls = 0;

    std::size_t openHandles() const { return open.size(); }
    std::string callText() const;  // the calls joined with ';'

    std::uint32_t canonicalizeUrl(const char* url, char* buffer, std::uint32_t& length,
                                  std::uint32_t flags) override;
    std::uint32_t crackUrl(const char* url, std::uint32_t urlLength, std::uint32_t flags,
                           internet::UrlComponents& parts) override;
    internet::Handle openRoot(const char*, std::uint32_t, const char*, const char*,
                              std::uint32_t) override;
    internet::Handle connect(internet::Handle root, const char*, std::uint16_t, const char*,
                             const char*, std::uint32_t, std::uint32_t, std::uintptr_t) override;
    bool setOption(internet::Handle handle, std::uint32_t option, const void*, std::uint32_t) override;
    internet::Handle openRequest(internet::Handle connection, const char*, const char* objectName,
                                 const char*, const char*, const char* const*, std::uint32_t flags,
                                 std::uintptr_t) override;
    bool sendRequest(internet::Handle request, const char*, std::uint32_t, const void*,
                     std::uint32_t) override;
    bool queryContentLength(internet::Handle request, char* buffer, std::uint32_t& length) override;
    bool readFile(internet::Handle request, void* buffer, std::uint32_t toRead,
                  std::uint32_t& bytesRead) override;
    bool closeHandle(internet::Handle handle) override;

private:
    bool step(const std::string& name);  // records the call; false when it is to fail
    internet::Handle openHandle(const std::string& kind);
    bool isOpen(internet::Handle handle, const std::string& kind) const;

    std::uint32_t lastHandle = 0;
    std::map<std::uint32_t, std::string> open;  // handle -> "root", "connection", "request"
    std::size_t nextChunk = 0;
};
