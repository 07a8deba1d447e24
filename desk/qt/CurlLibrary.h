#pragma once
// libcurl, loaded when the first download needs it rather than when the program starts:
// the library and the two dozen libraries it pulls in would otherwise be mapped,
// relocated and searched by every symbol lookup of a start-up that shows no picture yet.
// It is loaded with its own symbol scope and stays loaded until the process ends.
#include <curl/curl.h>

namespace internet {

struct CurlLibrary {
    decltype(&::curl_global_init) globalInit;
    decltype(&::curl_free) free;
    decltype(&::curl_easy_init) easyInit;
    decltype(&::curl_easy_setopt) easySetopt;
    decltype(&::curl_easy_getinfo) easyGetinfo;
    decltype(&::curl_easy_pause) easyPause;
    decltype(&::curl_easy_cleanup) easyCleanup;
    decltype(&::curl_multi_init) multiInit;
    decltype(&::curl_multi_add_handle) multiAddHandle;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle;
    decltype(&::curl_multi_perform) multiPerform;
    decltype(&::curl_multi_poll) multiPoll;
    decltype(&::curl_multi_info_read) multiInfoRead;
    decltype(&::curl_multi_cleanup) multiCleanup;
    decltype(&::curl_slist_append) slistAppend;
    decltype(&::curl_slist_free_all) slistFreeAll;
    decltype(&::curl_url) url;
    decltype(&::curl_url_set) urlSet;
    decltype(&::curl_url_get) urlGet;
    decltype(&::curl_url_cleanup) urlCleanup;
    decltype(&::curl_share_init) shareInit;
    decltype(&::curl_share_setopt) shareSetopt;
    decltype(&::curl_share_cleanup) shareCleanup;
};

// Loads and initialises libcurl on the first call; the same answer on every later one.
// Nothing when the library or one of its functions is missing, or it fails to start.
const CurlLibrary* loadCurl();

// The loaded library. Only after loadCurl() has given it.
inline const CurlLibrary& curl() {
    return *loadCurl();
}

} // namespace internet
