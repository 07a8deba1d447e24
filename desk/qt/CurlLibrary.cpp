/*
 * Opens libcurl at run time, looks up each function the program calls into a CurlLibrary table,
 * and starts the library once. load() opens it, bindAll fills the table, and globalInit runs last;
 * any failure closes the library again and yields nothing. loadCurl keeps that outcome in a
 * function-local static, so the work is done on the first call only.
 */
#include "desk/qt/CurlLibrary.h"

#include <dlfcn.h>

#include <optional>

namespace internet {
namespace {

// The run-time name with its ABI number, so the unversioned libcurl.so link is not needed.
constexpr const char* libraryName = "libcurl.so.4";

// Casts dlsym's void* to the exact pointer type of the field; false when the symbol is absent.
template <typename Function> bool bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

std::optional<CurlLibrary> bindAll(void* library) {
    CurlLibrary c{};
    // The && chain stops at the first missing symbol, and the partly filled table is then dropped.
    const bool bound =
        bind(library, "curl_global_init", c.globalInit) && bind(library, "curl_free", c.free) &&
        bind(library, "curl_easy_init", c.easyInit) &&
        bind(library, "curl_easy_setopt", c.easySetopt) &&
        bind(library, "curl_easy_getinfo", c.easyGetinfo) &&
        bind(library, "curl_easy_pause", c.easyPause) &&
        bind(library, "curl_easy_cleanup", c.easyCleanup) &&
        bind(library, "curl_multi_init", c.multiInit) &&
        bind(library, "curl_multi_add_handle", c.multiAddHandle) &&
        bind(library, "curl_multi_remove_handle", c.multiRemoveHandle) &&
        bind(library, "curl_multi_perform", c.multiPerform) &&
        bind(library, "curl_multi_poll", c.multiPoll) &&
        bind(library, "curl_multi_info_read", c.multiInfoRead) &&
        bind(library, "curl_multi_cleanup", c.multiCleanup) &&
        bind(library, "curl_slist_append", c.slistAppend) &&
        bind(library, "curl_slist_free_all", c.slistFreeAll) && bind(library, "curl_url", c.url) &&
        bind(library, "curl_url_set", c.urlSet) && bind(library, "curl_url_get", c.urlGet) &&
        bind(library, "curl_url_cleanup", c.urlCleanup) &&
        bind(library, "curl_share_init", c.shareInit) &&
        bind(library, "curl_share_setopt", c.shareSetopt) &&
        bind(library, "curl_share_cleanup", c.shareCleanup);
    if (!bound)
        return std::nullopt;
    return c;
}

std::optional<CurlLibrary> load() {
    // RTLD_NOW resolves libcurl's own references here rather than in the middle of a transfer;
    // RTLD_LOCAL keeps its symbols out of the global lookup scope.
    void* library = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return std::nullopt;
    auto functions = bindAll(library);
    // Global initialisation comes before any other libcurl call, and if it fails the library is
    // closed again.
    if (!functions || functions->globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        dlclose(library);
        return std::nullopt;
    }
    return functions; // the library stays loaded: transfers may run until the process ends
}

} // namespace

const CurlLibrary* loadCurl() {
    // Initialised once, with C++ making concurrent first calls wait; a failed load is remembered
    // and never tried again.
    static const std::optional<CurlLibrary> library = load();
    return library ? &*library : nullptr;
}

} // namespace internet
