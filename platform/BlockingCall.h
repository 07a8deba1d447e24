#pragma once
// runBlockingCall: runs a call that blocks (a download) to its end for the UI thread.
// Meanwhile the window takes no input and no handler runs: input made meanwhile waits
// and is handled once the call has returned, as if the UI thread itself had blocked.
// A desk that can keeps painting meanwhile, so an animated picture goes on playing;
// another simply makes the call.
#include <functional>

void runBlockingCall(const std::function<void()>& call);
