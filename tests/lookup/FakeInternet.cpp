/*
 * A scripted internet layer for the download tests. Every call passes through step, which appends
 * the call's name to calls and fails it when the name equals failAt, so a test can break any
 * single step and then read the whole sequence back through callText. Opened handles are numbered
 * upward and kept in a map with their kind. Each call checks that its handle is open and of the
 * expected kind. Reads hand out the scripted chunks in order, and closeHandle logs the kind it
 * closes and forgets the handle.
 */
#include "FakeInternet.h"

#include "platform/InternetUrl.h"

#include <algorithm>
#include <cstring>

using internet::Handle;

std::string FakeInternet::callText() const {
    std::string text;
    for (const std::string& call : calls)
        text += (text.empty() ? "" : ";") + call;
    return text;
}

bool FakeInternet::step(const std::string& name) {
    calls.push_back(name);
    return name != failAt;
}

Handle FakeInternet::openHandle(const std::string& kind) {
    // The number is incremented before use, so handles start at 1. A number is never given out
    // twice, even after its handle is closed.
    open[++lastHandle] = kind;
    return Handle{lastHandle};
}

bool FakeInternet::isOpen(Handle handle, const std::string& kind) const {
    const auto found = open.find(handle.value);
    return found != open.end() && found->second == kind;
}

std::uint32_t FakeInternet::canonicalizeUrl(const char* url, char* buffer, std::uint32_t& length,
                                            std::uint32_t flags) {
    // The buffer size is recorded before step, so a failing call still leaves its size in the log.
    canonicalBufferSizes.push_back(length);
    if (!step("canonicalize"))
        return internet::errorInvalidUrl;
    // Only the first call is told to grow. With canonicalNeeds 300, call one sets length to 300
    // and reports a short buffer, and call two goes on to the real canonicalization.
    if (canonicalNeeds > 0 && canonicalBufferSizes.size() == 1) {
        length = canonicalNeeds;
        return internet::errorInsufficientBuffer;
    }
    return internet::canonicalizeUrlText(url, buffer, length, flags);
}

std::uint32_t FakeInternet::crackUrl(const char* url, std::uint32_t urlLength, std::uint32_t,
                                     internet::UrlComponents& parts) {
    if (!step("crack"))
        return internet::errorInvalidUrl;
    return internet::crackUrlText(url, urlLength, parts);
}

Handle FakeInternet::openRoot(const char*, std::uint32_t, const char*, const char*, std::uint32_t) {
    // Counted before step, so refused opens are counted too.
    ++openRootCalls;
    return step("openRoot") ? openHandle("root") : Handle{};
}

Handle FakeInternet::connect(Handle root, const char*, std::uint16_t, const char*, const char*,
                             std::uint32_t, std::uint32_t, std::uintptr_t) {
    if (!step("connect") || !isOpen(root, "root"))
        return {};
    return openHandle("connection");
}

bool FakeInternet::setOption(Handle handle, std::uint32_t option, const void* buffer, std::uint32_t length) {
    const auto found = open.find(handle.value);
    // A handle missing from the map is named "closed" in the call text, giving names like
    // "setOption 5 closed".
    const std::string on = found == open.end() ? "closed" : found->second;
    // Only 32-bit values set on a connection handle are collected. The option is still recorded
    // when step then fails it.
    if (on == "connection" && length == sizeof(std::uint32_t) && buffer != nullptr) {
        std::uint32_t value = 0;
        std::memcpy(&value, buffer, sizeof value);
        connectionNumbers.emplace_back(option, value);
    }
    return step("setOption " + std::to_string(option) + " " + on);
}

Handle FakeInternet::openRequest(Handle connection, const char*, const char* objectName, const char*,
                                 const char*, const char* const*, std::uint32_t flags,
                                 std::uintptr_t) {
    // The flags and object name are kept even when this call fails or the connection is not open.
    lastRequestFlags = flags;
    lastObjectName = objectName;
    if (!step("openRequest") || !isOpen(connection, "connection"))
        return {};
    return openHandle("request");
}

bool FakeInternet::sendRequest(Handle request, const char*, std::uint32_t, const void*, std::uint32_t) {
    return step("send") && isOpen(request, "request");
}

bool FakeInternet::queryContentLength(Handle request, char* buffer, std::uint32_t& length) {
    if (!step("query") || !isOpen(request, "request") || !contentLength)
        return false;
    // The buffer must hold the text plus its NUL. For example, "12345" needs 6 bytes, and length
    // comes back as 5.
    if (contentLength->size() + 1 > length)
        return false;
    std::memcpy(buffer, contentLength->c_str(), contentLength->size() + 1);
    length = static_cast<std::uint32_t>(contentLength->size());
    return true;
}

bool FakeInternet::readFile(Handle request, void* buffer, std::uint32_t toRead, std::uint32_t& bytesRead) {
    readSizes.push_back(toRead);
    // bytesRead is cleared first, so every failure path reports 0 bytes.
    bytesRead = 0;
    if (!step("read") || !isOpen(request, "request"))
        return false;
    // In endless mode, a read past the end goes back to the last chunk. The increment below then
    // moves past it again, so every later read repeats it.
    if (nextChunk >= chunks.size() && endlessChunks && !chunks.empty())
        nextChunk = chunks.size() - 1;
    // With the script used up, a read returns true with 0 bytes, which ends the body, unless
    // failAfterChunks makes it fail.
    if (nextChunk >= chunks.size())
        return !failAfterChunks;
    const ByteBlock& chunk = chunks[nextChunk++];
    // A chunk longer than toRead is cut. The rest of it is never handed out, because nextChunk has
    // already moved on.
    bytesRead = static_cast<std::uint32_t>(std::min<std::size_t>(chunk.size(), toRead));
    std::memcpy(buffer, chunk.data(), bytesRead);
    return true;
}

bool FakeInternet::closeHandle(Handle handle) {
    const auto found = open.find(handle.value);
    // Closing an unknown handle is logged as "close unknown" and returns false.
    calls.push_back("close " + (found == open.end() ? std::string("unknown") : found->second));
    if (found == open.end())
        return false;
    open.erase(found);
    return true;
}
