#pragma once
// What long work runs on the job now, and the one answer to "may the job
// change now?".
//
// Long work on the job serves the window while it reads or writes the job:
// adding files (their dialogs and the count question included), computing
// the structure, preparing a run (composing the parameter document,
// building the input tree), the tool's run, finishing it (renaming, logs)
// and resetting the output. Each enters a TScope for as long as it lasts;
// scopes nest (an add computes the structure inside). Every road that
// changes the job (actions, controls, drops) asks ChangeRefusal first and
// is refused with its text while any of them runs.
#include <array>
#include <functional>
#include <string>

namespace pem {

enum class TJobWork {
    Adding,    // files are added to the list
    Structure, // the component and module structure is computed
    Preparing, // a run is prepared, from its start action to the tool's start
    Composing, // the parameter document is composed
    InputTree, // the input tree is built
    ToolRun,   // the tool runs
    Finishing, // the run's results are renamed and its logs shown
    Resetting, // the output directory is reset
};
inline constexpr int kJobWorkKinds = 8;

// How busy the job is: free, in long work on the GUI thread, or with its
// tool running (which lets viewing, saving and cancelling on).
enum class TJobBusy { Free, LongWork, ToolRunning };

inline constexpr const char* kToolRunningRefusal = "Only viewing,Save,Cancel & Exit are allowed when processing";
inline constexpr const char* kLongWorkRefusal = "Only viewing & Exit are allowed while the project's files are processed";

// The text that refuses a change of the job; "" when the job is free.
const char* RefusalText(TJobBusy busy);

class TJobUse {
public:
    class TScope {
    public:
        TScope(TJobUse& use, TJobWork work) : use_(use), work_(work) { use_.Enter(work_); }
        ~TScope() { use_.Leave(work_); }
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

    private:
        TJobUse& use_;
        TJobWork work_;
    };

    bool Has(TJobWork work) const { return depth_[static_cast<std::size_t>(work)] > 0; }
    bool InUse() const;
    TJobBusy Busy() const;
    // The one question: "" when the job may change now, else the text that
    // refuses the change.
    std::string ChangeRefusal() const { return RefusalText(Busy()); }

    // Hears each work entered (true) and left (false), once the state has
    // changed; it must not throw.
    std::function<void(TJobWork work, bool entered)> Observer;

private:
    void Enter(TJobWork work);
    void Leave(TJobWork work);
    std::array<int, kJobWorkKinds> depth_{};
};

} // namespace pem
