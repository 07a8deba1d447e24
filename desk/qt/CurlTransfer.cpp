#include "desk/qt/CurlTransfer.h"
#include "desk/qt/CurlShare.h"
#include "http/HeaderText.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

namespace internet {
namespace {

constexpr long longestPollMs = 1000;
// How long a loaded set of trusted authorities serves later connections.
constexpr long authorityCacheSeconds = 24 * 60 * 60;

// A Content-Length value that can be trusted: decimal digits only, of sane size.
std::optional<std::uint64_t> usableLength(std::string_view text) {
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

long httpVersionFor(const std::string& version) {
    if (version == "HTTP/1.0")
        return CURL_HTTP_VERSION_1_0;
    return CURL_HTTP_VERSION_1_1;
}

// Called by libcurl once the connection stands, before the request goes out: from
// here on the receive time-out counts.
int onConnected(void* self, char*, char*, int, int) {
    auto* lastActivity = static_cast<std::optional<std::chrono::steady_clock::time_point>*>(self);
    *lastActivity = std::chrono::steady_clock::now();
    return CURL_PREREQFUNC_OK;
}

}  // namespace

Transfer::Transfer(TransferSettings transferSettings) : settings(std::move(transferSettings)) {}

Transfer::~Transfer() {
    if (added)
        curl().multiRemoveHandle(multi, easy);
    if (easy != nullptr)
        curl().easyCleanup(easy);
    if (multiIsShared)
        releaseSecureMulti();
    else if (multi != nullptr)
        curl().multiCleanup(multi);
    if (headerList != nullptr)
        curl().slistFreeAll(headerList);
}

bool Transfer::configure() {
    if (loadCurl() == nullptr)
        return false;
    easy = curl().easyInit();
    if (settings.secure && secureShare() != nullptr)
        multi = takeSecureMulti();
    multiIsShared = multi != nullptr;
    if (!multiIsShared)  // plain http, or another secure exchange runs
        multi = curl().multiInit();
    if (easy == nullptr || multi == nullptr)
        return false;
    for (const std::string& line : settings.headers) {
        curl_slist* grown = curl().slistAppend(headerList, line.c_str());
        if (grown == nullptr)
            return false;
        headerList = grown;
    }
    auto connectTimeout = settings.connectTimeout;
    if (settings.setupBy)
        connectTimeout = std::min(connectTimeout, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      *settings.setupBy - Clock::now()));
    // libcurl takes 0 as its own default: a deadline already passed is 1 ms.
    const long connectMs = std::max(1L, static_cast<long>(connectTimeout.count()));
    bool ok = curl().easySetopt(easy, CURLOPT_URL, settings.url.c_str()) == CURLE_OK &&
              curl().easySetopt(easy, CURLOPT_PATH_AS_IS, 1L) == CURLE_OK &&
              curl().easySetopt(easy, CURLOPT_IGNORE_CONTENT_LENGTH, 1L) == CURLE_OK &&
              curl().easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              curl().easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
              curl().easySetopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK &&
              curl().easySetopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              // libcurl's defaults, stated: an https server's chain and name must verify.
              curl().easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
              curl().easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
              curl().easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectMs) == CURLE_OK &&
              curl().easySetopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(bufferBytes)) == CURLE_OK &&
              curl().easySetopt(easy, CURLOPT_HTTP_VERSION, httpVersionFor(settings.version)) == CURLE_OK &&
              curl().easySetopt(easy, CURLOPT_HTTPHEADER, headerList) == CURLE_OK &&
              curl().easySetopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader) == CURLE_OK &&
              curl().easySetopt(easy, CURLOPT_HEADERDATA, this) == CURLE_OK &&
              curl().easySetopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody) == CURLE_OK &&
              curl().easySetopt(easy, CURLOPT_WRITEDATA, this) == CURLE_OK &&
              curl().easySetopt(easy, CURLOPT_PREREQFUNCTION, &onConnected) == CURLE_OK &&
              curl().easySetopt(easy, CURLOPT_PREREQDATA, &lastActivity) == CURLE_OK;
    ok = ok && shareOrSeparate();
    if (settings.verb == "GET")
        ok = ok && curl().easySetopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    else
        ok = ok && curl().easySetopt(easy, CURLOPT_CUSTOMREQUEST, settings.verb.c_str()) == CURLE_OK;
    if (!settings.agent.empty())
        ok = ok && curl().easySetopt(easy, CURLOPT_USERAGENT, settings.agent.c_str()) == CURLE_OK;
    if (!settings.userName.empty())
        ok = ok && curl().easySetopt(easy, CURLOPT_USERNAME, settings.userName.c_str()) == CURLE_OK;
    if (!settings.password.empty())
        ok = ok && curl().easySetopt(easy, CURLOPT_PASSWORD, settings.password.c_str()) == CURLE_OK;
    // Environment: libcurl's default, by the exchange's scheme: http_proxy for http,
    // https_proxy or HTTPS_PROXY for https, all_proxy for either, no_proxy for neither.
    if (settings.proxyUse == ProxyUse::None)
        ok = ok && curl().easySetopt(easy, CURLOPT_PROXY, "") == CURLE_OK;
    if (settings.proxyUse == ProxyUse::Named)
        ok = ok && curl().easySetopt(easy, CURLOPT_PROXY, settings.proxy.c_str()) == CURLE_OK;
    // Empty proxy credentials mean none: passing them would send an empty Basic login.
    if (!settings.proxyUserName.empty())
        ok = ok && curl().easySetopt(easy, CURLOPT_PROXYUSERNAME, settings.proxyUserName.c_str()) == CURLE_OK;
    if (!settings.proxyPassword.empty())
        ok = ok && curl().easySetopt(easy, CURLOPT_PROXYPASSWORD, settings.proxyPassword.c_str()) == CURLE_OK;
    return ok;
}

bool Transfer::shareOrSeparate() {
    if (!settings.secure)
        return curl().easySetopt(easy, CURLOPT_FRESH_CONNECT, 1L) == CURLE_OK &&
               curl().easySetopt(easy, CURLOPT_FORBID_REUSE, 1L) == CURLE_OK;
    // Without the share (it failed to start) each exchange sets up TLS on its own.
    CURLSH* share = secureShare();
    if (share == nullptr)
        return true;
    // The trusted authorities from the bundle file alone (on Debian the folder holds
    // the same ones): libcurl keeps a loaded store for later connections only when no
    // folder is named. A libcurl older than 7.87 knows no such cache and loads the
    // bundle each time.
    curl().easySetopt(easy, CURLOPT_CAPATH, nullptr);
    curl().easySetopt(easy, CURLOPT_CA_CACHE_TIMEOUT, authorityCacheSeconds);
    return curl().easySetopt(easy, CURLOPT_SHARE, share) == CURLE_OK;
}

bool Transfer::start() {
    if (easy != nullptr || !configure())
        return false;
    if (curl().multiAddHandle(multi, easy) != CURLM_OK)
        return false;
    added = true;
    pending.reserve(bufferBytes);
    while (true) {
        pump();
        if (headersDone || done)
            break;
        waitForData();
    }
    return headersDone;
}

bool Transfer::read(std::uint8_t* buffer, std::size_t toRead, std::size_t& bytesRead) {
    return fill(Destination{.buffer = buffer, .room = toRead}, bytesRead);
}

bool Transfer::readAppending(ByteBlock& body, std::size_t toRead, std::size_t& bytesRead) {
    // The room is made here, growing as a vector grows, so that appending inside
    // libcurl's callbacks never allocates (nor throws through them).
    const std::size_t needed = body.size() + toRead;
    if (body.capacity() < needed)
        body.reserve(std::max(needed, body.capacity() * 2));
    return fill(Destination{.body = &body, .room = toRead}, bytesRead);
}

void Transfer::Destination::put(const std::uint8_t* bytes, std::size_t count) {
    if (body != nullptr)
        body->insert(body->end(), bytes, bytes + count);
    else
        std::memcpy(buffer + filled, bytes, count);
    filled += count;
}

bool Transfer::fill(Destination target, std::size_t& bytesRead) {
    bytesRead = 0;
    if (!headersDone)
        return false;
    destination = target;
    takePending();
    resumeIfPaused();
    while (destination->left() > 0 && !done) {
        pump();
        if (destination->left() == 0 || done)
            break;
        waitForData();
    }
    bytesRead = destination->filled;
    destination.reset();
    if (bytesRead > 0)
        return true;
    return done && result == CURLE_OK;
}

void Transfer::takePending() {
    const std::size_t count = std::min(destination->left(), pending.size() - pendingOffset);
    if (count > 0)
        destination->put(pending.data() + pendingOffset, count);
    pendingOffset += count;
    if (pendingOffset == pending.size()) {
        pending.clear();
        pendingOffset = 0;
    }
}

void Transfer::resumeIfPaused() {
    if (!paused || !pending.empty())
        return;
    paused = false;
    // The chunk refused when pausing is delivered again from inside this call.
    if (curl().easyPause(easy, CURLPAUSE_CONT) != CURLE_OK)
        finishWith(CURLE_RECV_ERROR);
}

void Transfer::pump() {
    int running = 0;
    if (curl().multiPerform(multi, &running) != CURLM_OK) {
        finishWith(CURLE_RECV_ERROR);
        return;
    }
    int queued = 0;
    while (CURLMsg* message = curl().multiInfoRead(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            finishWith(message->data.result);
    }
    if (bodyEnded)
        finishWith(CURLE_OK);
}

std::optional<Transfer::Clock::time_point> Transfer::nextDeadline() const {
    std::optional<Clock::time_point> next = settings.exchangeBy;
    const auto take = [&next](Clock::time_point at) { next = next ? std::min(*next, at) : at; };
    if (settings.answerBy && !answerBegun)
        take(*settings.answerBy);
    if (lastActivity)
        take(*lastActivity + settings.receiveTimeout);
    return next;
}

void Transfer::waitForData() {
    long waitMs = longestPollMs;
    if (const auto deadline = nextDeadline()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
        if (left.count() <= 0) {
            finishWith(CURLE_OPERATION_TIMEDOUT);
            return;
        }
        waitMs = std::clamp(static_cast<long>(left.count()) + 1, 1L, longestPollMs);
    }
    curl().multiPoll(multi, nullptr, 0, static_cast<int>(waitMs), nullptr);
}

void Transfer::finishWith(CURLcode code) {
    if (done)
        return;
    const bool cutShort = headersDone && !chunked && bodyLimit && received < *bodyLimit;
    done = true;
    result = code == CURLE_OK && cutShort ? CURLE_PARTIAL_FILE : code;
}

std::size_t Transfer::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<Transfer*>(self)->takeHeader(data, size * count);
}

std::size_t Transfer::onBody(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<Transfer*>(self)->takeBody(data, size * count);
}

std::size_t Transfer::takeHeader(const char* data, std::size_t size) {
    lastActivity = Clock::now();
    answerBegun = true;
    const std::string_view line(data, size);
    if (startsWithNoCase(line, "HTTP/")) {
        contentLengthText.reset();  // a new response (after a 1xx one)
        locationText.reset();
        bodyLimit.reset();
        chunked = false;
    } else if (trimmed(line).empty()) {
        long status = 0;
        curl().easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200 || status == 0) {
            statusCode = status;
            headersDone = true;
            bodyEnded = !chunked && bodyLimit == std::uint64_t{0};
        }
    } else if (startsWithNoCase(line, "Content-Length:")) {
        contentLengthText = std::string(trimmed(line.substr(15)));
        bodyLimit = usableLength(*contentLengthText);
    } else if (startsWithNoCase(line, "Location:")) {
        locationText = std::string(trimmed(line.substr(9)));
    } else if (startsWithNoCase(line, "Transfer-Encoding:")) {
        chunked = true;  // the coding ends the body, not a length
    }
    return size;
}

std::size_t Transfer::takeBody(const char* data, std::size_t size) {
    // Bytes already waiting go first: while there are any, the chunk queues behind them.
    const bool direct = destination && pending.empty();
    const std::size_t room = direct ? destination->left() : 0;
    if (size > room && pending.size() + (size - room) > bufferBytes) {
        paused = true;  // this chunk is not taken: libcurl hands it over again on resume
        return CURL_WRITEFUNC_PAUSE;
    }
    lastActivity = Clock::now();
    const std::size_t offered = size;
    if (bodyLimit && !chunked) {  // bytes past the declared length are dropped
        size = static_cast<std::size_t>(std::min<std::uint64_t>(size, *bodyLimit - received));
        bodyEnded = received + size == *bodyLimit;
    }
    received += size;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    const std::size_t fitting = std::min(size, room);
    if (fitting > 0)
        destination->put(bytes, fitting);
    pending.insert(pending.end(), bytes + fitting, bytes + size);
    return offered;
}

}  // namespace internet
