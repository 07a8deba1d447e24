#pragma once
// The Qt desk's side of runBlockingCall (platform/BlockingCall.h): the call runs on a
// thread of its own while the UI thread runs an event loop that takes no user input,
// so the window keeps painting. The program asks whether such a call is running before
// it delivers an event: none is delivered meanwhile.

// True while runBlockingCall is waiting for its call on the UI thread.
bool blockingCallRunning();
