#pragma once
// WinInetInternet: the internet layer over WinINet, the Windows internet client. Each
// call is the WinINet call of the same purpose with the caller's arguments; handles
// are small numbers naming the WinINet handles held here, and openHandleCount() tells
// how many are open, so a test can see that a caller closed everything it opened.
// Texts are code page 936 bytes and go to the A calls unchanged (the addresses are
// ASCII: a fixed prefix and a number). The root and every connection get the time-outs
// the Linux layer has: 60 s to connect, 30 s without a byte received (Wine takes them
// from the connection, not the root); asked for direct access, the root is opened with
// the preconfigured proxy access the download sets on it next. A connect or receive
// time-out set on a connection replaces the default for that connection and for every
// connection a redirect of its requests opens.
//
// Bounded as a whole: the root is opened asynchronous (INTERNET_FLAG_ASYNC), and the calls
// that wait (sending a request, reading a body that has not come yet) wait here, on the
// request's WinInetProgress, for no longer than the deadlines set on the connection
// (optionAnswerDeadline, optionSetupDeadline, optionExchangeDeadline) allow, and a body
// read for no longer than the receive time-out without a byte. WinINet's own waits are
// for each step: its name lookup has none at all, and its connect time-out holds for
// each address it tries. Here a deadline holds for everything before it together, the
// name lookup included, on every hop: a call past it fails, and WinINet's work on it is
// given up (Windows ends it as its handle closes; Wine lets it run out its own time-outs
// on a thread of its own). Each connection also makes one attempt at one address
// (INTERNET_OPTION_CONNECT_RETRIES 1). The answer deadline ends when the last hop's
// answer head is in (WinINet tells no earlier point), the setup deadline when the request
// itself is sent on a connection that is ready (for a secure request, once TLS is up,
// after any proxy tunnel). A secure request's setup deadline counts from no earlier than
// when the process's TLS warm-up ended (TlsWarmUp.h), if one was started: while it runs,
// only the answer and exchange deadlines bound the wait. The caller's context numbers are not passed on: the layer
// numbers each request itself to find its progress. WinINet reads a request's optional
// data on its own thread: it must outlive the request's handle (the download sends none).
// Under Wine the root is opened behind guardAgainstWineAborts (WineAbortGuard.h).
//
// A body ends whole only when it has all the bytes its Content-Length declares: a
// connection that closes before then, like a deadline or the receive time-out passing,
// makes the read fail after handing out every byte that came.
//
// A secure request (flagSecure) is made with INTERNET_FLAG_SECURE on the server's own
// port, through the proxy the system names for https (under Wine: https_proxy), and
// WinINet checks the server's certificate: one that does not verify fails sendRequest.
// No flag that lets such a certificate through is ever set, and nothing is shown.
//
// Redirects are followed here, not by WinINet (which under Wine follows a loop without
// end): by the rule in http/InternetRedirect.h, each hop a new connection and request
// under the same root, the request's handle then naming the last hop's, all hops under
// the first connection's deadlines. A redirect not followed fails sendRequest.
//
// readFileAppending maps the body's room in 1 MiB ahead of the reads: a Windows program
// under Wine gets no large pages, and each fresh 4 KiB page a read first reached would
// otherwise cost a fault of its own.
#include "desk/win32/ExchangeDeadlines.h"
#include "http/InternetRedirect.h"
#include "platform/InternetApi.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace internet {

class WinInetProgress;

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
    bool readFileAppending(Handle request, ByteBlock& body, std::uint32_t toRead,
                           std::uint32_t& bytesRead) override;
    bool closeHandle(Handle handle) override;

private:
    struct HandleCloser {
        void operator()(void* handle) const;
    };
    using OwnedHandle = std::unique_ptr<void, HandleCloser>;

    // What a request needs to make its next hop.
    struct Server {
        void* root = nullptr;
        std::string host;
        std::uint16_t port = 0;
        std::string userName;
        std::string password;
        WinInetTimeouts timeouts;  // the connection's, handed to each hop's connection
        ExchangeDeadlines deadlines;  // the connection's, for every hop together
    };
    // How much of the block a body is read into has been mapped in.
    struct BodyPages {
        const void* block = nullptr;
        std::size_t mappedEnd = 0;  // bytes from the block's start
        bool refused = false;       // the system would not map in: the pages come one at a time
    };
    struct RequestSetup {
        Server server;  // its login is dropped once the chain stops keeping it
        std::string verb;
        std::string version;
        std::vector<std::string> acceptTypes;
        std::uint32_t flags = 0;
        RedirectChain chain{""};     // the hops so far, from the request's own address
        OwnedHandle hopConnection;  // the connection of the current hop, once one was followed
        bool failed = false;        // a read failed after handing out what had come
        BodyPages bodyPages;
        std::uint32_t connection = 0;  // the caller's connection handle it was opened on
        std::shared_ptr<WinInetProgress> progress;  // of the current hop's request
        std::uint64_t received = 0;                  // body bytes handed out
        std::optional<std::uint64_t> declaredLength; // what the answer's head declares
    };
    // How a stretch of reading ended.
    enum class BodyRead { Filled, Ended, Failed };

    Handle adopt(void* platformHandle);
    void* find(Handle handle) const;
    static void applyTimeouts(void* handle, WinInetTimeouts waits);
    void rememberTimeout(Handle handle, std::uint32_t option, const void* buffer, std::uint32_t length);
    void* nextHop(std::uint32_t request, RequestSetup& setup, const std::string& location);
    void* openHop(RequestSetup& setup, void* connection, const char* objectName, const char* referrer,
                  std::uint32_t flags);
    bool sendAndWait(void* request, RequestSetup& setup, const char* headers, std::uint32_t headersLength,
                     const void* optional, std::uint32_t optionalLength);
    BodyRead readBody(void* request, RequestSetup& setup, std::uint8_t* buffer, std::uint32_t toRead,
                      std::uint32_t& count);
    static bool waitForData(void* request, RequestSetup& setup);
    static void giveUp(void* request, RequestSetup& setup);
    void rememberDeadline(Handle handle, std::uint32_t option, const void* buffer, std::uint32_t length);
    static void mapAhead(BodyPages& pages, ByteBlock& body, std::uint32_t toRead);

    WinInetTimeouts timeouts;
    std::uint32_t lastHandle = 0;
    std::map<std::uint32_t, void*> handles;  // HINTERNET values
    std::map<std::uint32_t, Server> servers;  // by connection
    std::map<std::uint32_t, RequestSetup> requests;
};

}  // namespace internet
