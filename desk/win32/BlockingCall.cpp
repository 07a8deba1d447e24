#include "platform/BlockingCall.h"

// The UI thread makes the call itself: its messages wait, and the picture boxes' GIF
// workers draw through the boxes' own device contexts meanwhile.
void runBlockingCall(const std::function<void()>& call) { call(); }
