/*
 * Paces how often a long loop hands control to the application's event processing, by comparing
 * the steady clock with the time it last served. A pump either counts from its own start and last
 * pump, or from the later of that and the application's own last-served time. The override is one
 * process-wide setting that every pump reads through Interval, whatever interval it was built
 * with.
 */
#include "EventPump.h"

#include "Forms.h"

#include <algorithm>

namespace pem {

namespace {
// Shared by all pumps; nullopt means each pump uses its own interval_.
std::optional<std::chrono::milliseconds> overridden;
} // namespace

void TEventPump::OverrideInterval(std::optional<std::chrono::milliseconds> interval) { overridden = interval; }

std::chrono::milliseconds TEventPump::Interval() const { return overridden.value_or(interval_); }

TEventPump TEventPump::SinceLastServed(std::chrono::milliseconds interval) {
    TEventPump pump(interval);
    // The epoch makes the application's LastServed the only start that counts until this pump
    // first runs; if that is also the epoch, the pump is due at once.
    pump.last_ = {};
    pump.sinceLastServed_ = true;
    return pump;
}

bool TEventPump::Due() const {
    // The later of the two times wins. For example, a pump last run at t=0 with the window served
    // by others at t=25 and an interval of 30 is due at t=55, not at t=30.
    const auto served = sinceLastServed_ ? std::max(last_, Application().LastServed()) : last_;
    return std::chrono::steady_clock::now() - served >= Interval();
}

void TEventPump::Pump(bool force) {
    if (!force && !Due()) return;
    Application().ProcessMessages();
    // Taken after the events are processed, so time spent inside ProcessMessages does not count
    // toward the next interval.
    last_ = std::chrono::steady_clock::now();
}

} // namespace pem
