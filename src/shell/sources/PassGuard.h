#pragma once
// A container of the job that a long pass walks while it serves the window
// (the source-file list, the structure's lists beside it) refuses to be
// changed from outside until the pass ends: a change made from a handler the
// pass served would free or move entries the pass still reads. The pass
// itself changes the container only inside a TOwnChange.
//
// A refused change leaves the container as it is and ends the operation
// with EInternalError, which the handler guard reports; OnRefusedChange
// hears of it first (the tests end the program there, so that such a road
// fails at once).
#include <string>

namespace pem {

class TPassGuard {
public:
    TPassGuard() = default;
    // A copy is a new container: no pass walks it.
    TPassGuard(const TPassGuard&) noexcept {}
    TPassGuard& operator=(const TPassGuard&) noexcept { return *this; }

    bool InPass() const { return passes_ > 0; }
    // Refuses the change (what, of container) when a pass walks the
    // container and the change is not the pass's own.
    void CheckChange(const char* container, const char* what) const;
    // The same for a change that is left undone without ending the
    // operation (a read that would sort): true when it is refused.
    bool Refuses(const char* container, const char* what) const;

    // A plain pointer, so that it is set before the program's static
    // objects are built and a handler installed meanwhile is never reset.
    using TRefusedChangeHandler = void (*)(const std::string& text);
    static TRefusedChangeHandler OnRefusedChange;

    // The pass: from its start to its end nothing outside it changes the
    // container. Passes nest.
    class TPass {
    public:
        explicit TPass(const TPassGuard& g) : g_(g) { ++g_.passes_; }
        ~TPass() { --g_.passes_; }
        TPass(const TPass&) = delete;
        TPass& operator=(const TPass&) = delete;

    private:
        const TPassGuard& g_;
    };
    // A change the pass makes itself, between two servings of the window.
    class TOwnChange {
    public:
        explicit TOwnChange(const TPassGuard& g) : g_(g) { ++g_.own_; }
        ~TOwnChange() { --g_.own_; }
        TOwnChange(const TOwnChange&) = delete;
        TOwnChange& operator=(const TOwnChange&) = delete;

    private:
        const TPassGuard& g_;
    };

private:
    mutable int passes_ = 0;
    mutable int own_ = 0;
};

} // namespace pem
