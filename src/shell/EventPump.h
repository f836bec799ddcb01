#pragma once
// Serving the window during a long loop on the GUI thread: pending events are
// processed at a bounded rate (not per item), so a loop over 100,000 files
// stays responsive without spending its time in the event loop.
#include <chrono>
#include <optional>

namespace pem {

class TEventPump {
public:
    // The interval counts from the pump's start, then from its last pump.
    explicit TEventPump(std::chrono::milliseconds interval = std::chrono::milliseconds(30))
        : interval_(interval), last_(std::chrono::steady_clock::now()) {}
    // The interval counts from the last time the window was served by anyone
    // (a pump, ProcessMessages): for the steps of one long operation that
    // serves the window as it goes, so that a step following other work
    // serves it as soon as it is due, not an interval after the step began.
    static TEventPump SinceLastServed(std::chrono::milliseconds interval = std::chrono::milliseconds(30));

    // Whether the interval has passed.
    bool Due() const;
    // Processes pending events when due (or always, with force).
    void Pump(bool force = false);

    // One interval for every pump, in place of each loop's own (nullopt puts
    // theirs back). Tests that act inside a loop of a few items set 0, so
    // that the loop serves the window at each chance it has.
    static void OverrideInterval(std::optional<std::chrono::milliseconds> interval);

private:
    std::chrono::milliseconds Interval() const;
    std::chrono::milliseconds interval_;
    std::chrono::steady_clock::time_point last_;
    bool sinceLastServed_ = false;
};

} // namespace pem
