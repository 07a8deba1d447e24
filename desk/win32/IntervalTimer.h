#pragma once
// IntervalTimer: a component that shows nothing and ticks every periodMs milliseconds
// while periodMs is above 0, through a window timer of the window it belongs to. Setting
// the period it already has does not restart it.
#include <windows.h>

class IntervalTimer {
public:
    IntervalTimer() = default;
    ~IntervalTimer();
    IntervalTimer(const IntervalTimer&) = delete;
    IntervalTimer& operator=(const IntervalTimer&) = delete;

    // The window whose WM_TIMER messages with this id are the ticks. A period set
    // before starts the timer now.
    void attach(HWND owner, UINT_PTR id);
    // The window is being destroyed: a running timer stops.
    void detach();

    // A negative period counts as 0, which stops the timer.
    void setPeriodMs(int period);
    int periodMs() const { return period; }
    bool isRunning() const { return running; }
    UINT_PTR timerId() const { return id; }

private:
    void restart();

    HWND owner = nullptr;
    UINT_PTR id = 0;
    int period = 0;
    bool running = false;
};
