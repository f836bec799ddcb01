#pragma once
// The input tree's copies made on a few threads ahead of the preparation,
// which takes them one by one in list order, as if it had made each itself
// in its turn.
//
// The threads make only the plain copies that need nothing from the window
// (TInputFileCopier::CopyAhead): a short regular source copied by the block
// road into a file they make. Everything else (documents, texts, long
// sources, a source that is not there, a copy that fails or whose place is
// taken) is left to the preparation, untouched. A copy is taken only when
// its source is still the file it was made from; otherwise it is removed
// and the preparation copies the source in its turn. Copies made ahead that
// are never taken (the preparation stopped before them) are removed, so the
// input tree holds what the preparation's own turns would have left.
//
// A thread that cannot be started leaves its share to the others, and with
// no thread at all the preparation copies every source itself. When the
// preparation ends, however it ends, the copies under way stop within a
// megabyte and are removed with the others nobody took.
#include "InputFileCopy.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pem {

class TInputCopyAhead {
public:
    struct TJob {
        std::string source; // 8-bit names, as the preparation copies them
        std::string target;
    };
    // What the preparation takes for a job.
    struct TTaken {
        bool made = false;      // the copy is there; otherwise the preparation copies
        std::int64_t lines = 0; // the lines the copy met
        std::uint64_t size = 0; // the source's size
    };

    // Starts up to `threads` threads with copiers of the options (without
    // their block callback); they copy at most `window` jobs beyond the last
    // one taken.
    TInputCopyAhead(const TInputCopyOptions& options, std::vector<TJob> jobs, int threads, std::size_t window);
    // Stops the threads, the copies under way included, and removes the
    // copies nobody took.
    ~TInputCopyAhead();
    TInputCopyAhead(const TInputCopyAhead&) = delete;
    TInputCopyAhead& operator=(const TInputCopyAhead&) = delete;

    // Takes job i; jobs are taken in order, each once. While a thread is
    // still at it, waits in slices of a few milliseconds and calls
    // whileWaiting between them; whileWaiting may raise to end the
    // preparation.
    TTaken Take(std::size_t i, const std::function<void()>& whileWaiting);

    // How a copying thread is started: raises std::system_error where the
    // system cannot start one. Tests put a failing one in its place.
    using TThreadStarter = std::function<std::thread(std::function<void()> work)>;
    static TThreadStarter ThreadStarter;

private:
    struct TSlot {
        bool done = false;  // the threads have been at it
        bool taken = false; // the preparation took it
        TInputFileCopier::TAheadCopy copy;
    };
    void Work(TInputCopyOptions options);
    void Remove(std::size_t i);

    std::vector<TJob> jobs_;
    std::unique_ptr<TSlot[]> slots_;
    std::size_t window_;
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t takenUpTo_ = 0; // jobs before it were taken
    bool stop_ = false;
    int working_ = 0;                   // threads still taking jobs
    std::atomic<bool> stopCopies_{false}; // polled by the copies under way
    std::vector<std::thread> threads_;
    TInputFileCopier::TFolderCache sources_; // the taker's look at the sources
    TInputFileCopier::TFolderCache targets_; // the copies, for removing them
};

// The threads a preparation copies with: a few, never more than the machine
// has.
int InputCopyThreads();

} // namespace pem
