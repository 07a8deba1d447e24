/*
 * Wraps SetTimer and KillTimer. restart stops any running timer and starts it again only when a
 * window is attached and the period is above 0.
 */
#include "desk/win32/IntervalTimer.h"

#include <algorithm>

IntervalTimer::~IntervalTimer() { detach(); }

void IntervalTimer::attach(HWND window, UINT_PTR timerId) {
    owner = window;
    id = timerId;
    restart();
}

void IntervalTimer::detach() {
    // Only a timer that was started is killed; the id is kept for a later attach.
    if (running) KillTimer(owner, id);
    running = false;
    owner = nullptr;
}

void IntervalTimer::setPeriodMs(int value) {
    const int wanted = std::max(value, 0);
    if (wanted == period) return;
    period = wanted;
    restart();
}

void IntervalTimer::restart() {
    if (running) KillTimer(owner, id);
    running = false;
    if (owner && period > 0) running = SetTimer(owner, id, static_cast<UINT>(period), nullptr) != 0;
}
