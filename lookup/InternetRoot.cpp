#include "lookup/InternetRoot.h"

#include "platform/ProcessInternet.h"

namespace {
constexpr const char* agentText = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
}

InternetRoot::~InternetRoot() {
    if (handle)
        layer.closeHandle(handle);
}

internet::Handle InternetRoot::open() {
    if (!handle)
        handle = layer.openRoot(agentText, internet::accessDirect, nullptr, nullptr, 0);
    return handle;
}

InternetRoot& processInternetRoot() {
    // The layer is made first, so it outlives the root that closes its handle.
    static InternetRoot root(internet::processInternet());
    return root;
}
