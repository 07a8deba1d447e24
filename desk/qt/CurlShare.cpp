/*
 * Keeps process-wide libcurl objects for secure exchanges: a share that holds TLS sessions and
 * connections, guarded by one mutex for each kind of shared data, and a single multi handle lent
 * to one exchange at a time through an atomic flag. Both are made on first use in function-local
 * statics and never freed.
 */
#include "desk/qt/CurlShare.h"

#include "desk/qt/CurlLibrary.h"

#include <array>
#include <atomic>
#include <mutex>

namespace internet {
namespace {

// One mutex for each curl_lock_data value, indexed by the value libcurl passes to the callbacks.
std::array<std::mutex, CURL_LOCK_DATA_LAST>& shareLocks() {
    static std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
    return locks;
}

// The access kind is ignored: shared and exclusive use take the same mutex.
void lockShared(CURL*, curl_lock_data data, curl_lock_access, void*) {
    shareLocks()[static_cast<std::size_t>(data)].lock();
}

void unlockShared(CURL*, curl_lock_data data, void*) {
    shareLocks()[static_cast<std::size_t>(data)].unlock();
}

CURLSH* makeShare() {
    if (loadCurl() == nullptr)
        return nullptr;
    CURLSH* share = curl().shareInit();
    if (share == nullptr)
        return nullptr;
    const bool ok = curl().shareSetopt(share, CURLSHOPT_LOCKFUNC, &lockShared) == CURLSHE_OK &&
                    curl().shareSetopt(share, CURLSHOPT_UNLOCKFUNC, &unlockShared) == CURLSHE_OK &&
                    curl().shareSetopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK &&
                    curl().shareSetopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) == CURLSHE_OK;
    if (!ok) {  // no transfer has been handed it yet
        curl().shareCleanup(share);
        return nullptr;
    }
    return share;
}

// Set while a transfer holds the secure multi; starts clear.
std::atomic_flag secureMultiTaken;

}  // namespace

CURLM* takeSecureMulti() {
    static CURLM* const multi = loadCurl() == nullptr ? nullptr : curl().multiInit();
    // test_and_set returns the earlier value: only the caller that finds it clear gets the multi,
    // and the acquire order pairs with the release in releaseSecureMulti.
    if (multi == nullptr || secureMultiTaken.test_and_set(std::memory_order_acquire))
        return nullptr;
    return multi;
}

void releaseSecureMulti() {
    secureMultiTaken.clear(std::memory_order_release);
}

CURLSH* secureShare() {
    // A share that failed to start stays nullptr for every later call.
    static CURLSH* const share = makeShare();
    return share;
}

}  // namespace internet
