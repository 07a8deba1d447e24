#pragma once
// InternetRoot: the internet root handle the downloads share. Empty until the first
// download opens it; a failed open leaves it empty, so the next download tries
// again. Closed when the root is destroyed (for the process's own root: at exit).
#include "platform/InternetApi.h"

class InternetRoot {
public:
    explicit InternetRoot(internet::InternetApi& api) : layer(api) {}
    ~InternetRoot();
    InternetRoot(const InternetRoot&) = delete;
    InternetRoot& operator=(const InternetRoot&) = delete;

    internet::InternetApi& api() { return layer; }
    // The root handle, opened now if it is not open; no handle when opening fails.
    internet::Handle open();
    bool isOpen() const { return static_cast<bool>(handle); }

private:
    internet::InternetApi& layer;
    internet::Handle handle;
};

// The process's root over the real internet layer, made on first use.
InternetRoot& processInternetRoot();
