#pragma once
// The longest time the event loop goes without serving a 1 ms timer: a
// clock started once, whose ticks note the gaps between them. onTick sees
// each tick's time (ns since the start), e.g. to end a wait when the work is
// done.
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>

class StallClock {
public:
    explicit StallClock(std::function<void(qint64 now)> onTick = {}) : onTick_(std::move(onTick)) {
        tick_.setInterval(1);
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            const qint64 t = clock_.nsecsElapsed();
            longest_ = std::max(longest_, t - last_);
            last_ = t;
            if (onTick_) onTick_(t);
        });
    }
    void Start() {
        clock_.start();
        last_ = 0;
        tick_.start();
    }
    qint64 Nanoseconds() const { return clock_.nsecsElapsed(); }
    double Seconds() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }
    qint64 Milliseconds() const { return clock_.elapsed(); }
    // The longest gap so far, the one still open since the last tick included.
    qint64 LongestGap() const { return std::max(longest_, clock_.nsecsElapsed() - last_); }

private:
    std::function<void(qint64)> onTick_;
    QElapsedTimer clock_;
    QTimer tick_;
    qint64 last_ = 0, longest_ = 0;
};
