#pragma once
// IntervalTimer: a component that shows nothing and ticks every periodMs milliseconds
// while periodMs is above 0. Setting the period it already has does not restart it.
#include <QTimer>

class IntervalTimer {
public:
    IntervalTimer();

    // A negative period counts as 0, which stops the timer.
    void setPeriodMs(int period);
    int periodMs() const { return period; }
    bool isRunning() const { return timer.isActive(); }

    // Emits QTimer::timeout on each tick.
    const QTimer* tickSource() const { return &timer; }

private:
    QTimer timer;
    int period = 0;
};
