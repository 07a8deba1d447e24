// The process's internet layer on Linux: libcurl.
#include "desk/qt/CurlInternet.h"
#include "platform/ProcessInternet.h"

namespace internet {

InternetApi& processInternet() {
    static CurlInternet layer;
    return layer;
}

}  // namespace internet
