#include "desk/win32/TlsWarmUp.h"

#define SECURITY_WIN32
#include <windows.h>
#include <security.h>
#include <schannel.h>
#include <wincrypt.h>

#include <atomic>
#include <system_error>
#include <thread>

namespace internet {

namespace {

enum class Phase { NotStarted, Running, Ended };

std::atomic<Phase> phase{Phase::NotStarted};
std::atomic<SteadyTime::rep> endedAt{0};

// The warm-up's thread, waited for as the process ends. Under Wine, crypt32 reads the
// trusted roots in under a semaphore named for all processes of the Wine session: a
// process that ended while holding it would leave every other one that waits for it (a
// second program, a test beside this one) waiting for ever.
struct WarmUpThread {
    std::thread thread;
    ~WarmUpThread() {
        if (thread.joinable())
            thread.join();
    }
};

WarmUpThread& warmUpThread() {
    static WarmUpThread held;
    return held;
}

// A chain for one of the trusted roots themselves, with the default engine WinINet
// verifies with: it is made once per process and keeps the roots it read.
void buildOneChain(HCERTSTORE roots) {
    PCCERT_CONTEXT certificate = CertEnumCertificatesInStore(roots, nullptr);
    if (certificate == nullptr)
        return;
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof parameters;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    if (CertGetCertificateChain(nullptr, certificate, nullptr, nullptr, &parameters,
                                CERT_CHAIN_CACHE_ONLY_URL_RETRIEVAL, nullptr, &chain))
        CertFreeCertificateChain(chain);
    CertFreeCertificateContext(certificate);
}

void takeSchannelCredentials() {
    SCHANNEL_CRED settings{};
    settings.dwVersion = SCHANNEL_CRED_VERSION;
    CredHandle credentials{};
    TimeStamp expiry{};
    wchar_t package[] = UNISP_NAME_W;
    if (AcquireCredentialsHandleW(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, &settings, nullptr, nullptr,
                                  &credentials, &expiry) == SEC_E_OK)
        FreeCredentialsHandle(&credentials);
}

}  // namespace

bool startTlsWarmUp(std::function<void()> job) {
    Phase expected = Phase::NotStarted;
    if (!phase.compare_exchange_strong(expected, Phase::Running))
        return false;
    try {
        warmUpThread().thread = std::thread([job = std::move(job)] {
            if (job)
                job();
            endedAt = std::chrono::steady_clock::now().time_since_epoch().count();
            phase = Phase::Ended;
        });
    } catch (const std::system_error&) {
        // No thread to be had: each connection does its own part, as without a warm-up.
        phase = Phase::NotStarted;
        return false;
    }
    return true;
}

void warmUpTls() {
    if (HCERTSTORE roots = CertOpenSystemStoreW(0, L"ROOT")) {
        buildOneChain(roots);
        CertCloseStore(roots, 0);
    }
    takeSchannelCredentials();
}

std::optional<SteadyTime> tlsReadySince() {
    switch (phase.load()) {
    case Phase::NotStarted:
        return SteadyTime::min();
    case Phase::Running:
        return std::nullopt;
    case Phase::Ended:
        break;
    }
    return SteadyTime(SteadyTime::duration(endedAt.load()));
}

}  // namespace internet
