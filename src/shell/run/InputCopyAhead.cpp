#include "InputCopyAhead.h"

#include "CharSet1252.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pem {

namespace {

// The same file, unchanged since the copy read it.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

} // namespace

int InputCopyThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 4u));
}

TInputCopyAhead::TThreadStarter TInputCopyAhead::ThreadStarter = [](std::function<void()> work) {
    return std::thread(std::move(work));
};

TInputCopyAhead::TInputCopyAhead(const TInputCopyOptions& options, std::vector<TJob> jobs, int threads,
                                 std::size_t window)
    : jobs_(std::move(jobs)), slots_(std::make_unique<TSlot[]>(jobs_.size())), window_(std::max<std::size_t>(window, 1)),
      targets_(Cp1252ToUtf8(options.inputTree)) {
    TInputCopyOptions own = options;
    own.beforeBlock = nullptr; // nothing of the window's on these threads
    own.showError = nullptr;
    own.stop = &stopCopies_;
    const int n = jobs_.empty() ? 0 : std::clamp(threads, 1, 64);
    threads_.reserve(static_cast<std::size_t>(n));
    for (int t = 0; t < n; ++t) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++working_;
        }
        try {
            threads_.push_back(ThreadStarter([this, own] { Work(own); }));
        } catch (...) {
            // No thread left in the system (std::system_error), or no
            // memory for one: the copies go on with the threads that started; with none the
            // preparation makes each copy itself.
            std::lock_guard<std::mutex> lock(mutex_);
            --working_;
            break;
        }
    }
}

TInputCopyAhead::~TInputCopyAhead() {
    stopCopies_.store(true, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
    for (std::size_t i = 0; i < jobs_.size(); ++i)
        if (slots_[i].done && !slots_[i].taken && slots_[i].copy.made) Remove(i);
}

void TInputCopyAhead::Remove(std::size_t i) {
    std::string name;
    const int dir = targets_.For(Cp1252ToUtf8(jobs_[i].target), name);
    ::unlinkat(dir, name.c_str(), 0);
}

void TInputCopyAhead::Work(TInputCopyOptions options) {
    // However the thread ends, the taker stops waiting for it.
    struct TDone {
        TInputCopyAhead* self;
        ~TDone() {
            {
                std::lock_guard<std::mutex> lock(self->mutex_);
                --self->working_;
            }
            self->changed_.notify_all();
        }
    } done{this};
    try {
        TInputFileCopier copier(std::move(options));
        for (;;) {
            const std::size_t i = next_.fetch_add(1);
            if (i >= jobs_.size()) return;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || i < takenUpTo_ + window_; });
                if (stop_) return;
            }
            TInputFileCopier::TAheadCopy copy;
            try {
                copy = copier.CopyAhead(jobs_[i].source, jobs_[i].target);
            } catch (...) {
                copy = {}; // left to the preparation, which meets the failure itself
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                slots_[i].copy = copy;
                slots_[i].done = true;
            }
            changed_.notify_all();
        }
    } catch (...) {
        // Out of memory for the copier: the preparation copies what is left.
    }
}

TInputCopyAhead::TTaken TInputCopyAhead::Take(std::size_t i, const std::function<void()>& whileWaiting) {
    TTaken taken;
    if (i >= jobs_.size()) return taken;
    TSlot& slot = slots_[i];
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // A job no thread is left to do is the preparation's.
        while (!slot.done && working_ > 0) {
            if (changed_.wait_for(lock, std::chrono::milliseconds(5), [&] { return slot.done || working_ == 0; }))
                break;
            if (whileWaiting) {
                lock.unlock();
                whileWaiting();
                lock.lock();
            }
        }
        slot.taken = true;
        takenUpTo_ = i + 1;
    }
    changed_.notify_all();
    if (!slot.copy.made) return taken;
    // The source as it is now must be the file the copy was made from.
    std::string name;
    const int dir = sources_.For(Cp1252ToUtf8(jobs_[i].source), name);
    struct stat now {};
    if (::fstatat(dir, name.c_str(), &now, 0) != 0 || !SameFile(now, slot.copy.source)) {
        Remove(i);
        return taken;
    }
    taken.made = true;
    taken.lines = slot.copy.lines;
    taken.size = static_cast<std::uint64_t>(slot.copy.source.st_size);
    return taken;
}

} // namespace pem
