/*
 * Keeps a precise QTimer running at the stored period, and restarts it only when the period
 * changes.
 */
#include "desk/qt/IntervalTimer.h"

#include <algorithm>

IntervalTimer::IntervalTimer() { timer.setTimerType(Qt::PreciseTimer); }

void IntervalTimer::setPeriodMs(int requested) {
    const int next = std::max(requested, 0);
    if (next == period) return;
    period = next;
    timer.stop();
    if (period > 0) timer.start(period);
}
