#include "InputCopyAhead.h"

#include "CharSet1252.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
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

TInputCopyAhead::TInputCopyAhead(const TInputCopyOptions& options, std::vector<TJob> jobs, int threads,
                                 std::size_t window)
    : jobs_(std::move(jobs)), slots_(std::make_unique<TSlot[]>(jobs_.size())), window_(std::max<std::size_t>(window, 1)) {
    TInputCopyOptions own = options;
    own.beforeBlock = nullptr; // nothing of the window's on these threads
    own.showError = nullptr;
    const int n = jobs_.empty() ? 0 : std::clamp(threads, 1, 64);
    for (int t = 0; t < n; ++t) threads_.emplace_back([this, own] { Work(own); });
}

TInputCopyAhead::~TInputCopyAhead() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
    for (std::size_t i = 0; i < jobs_.size(); ++i)
        if (slots_[i].done && !slots_[i].taken && slots_[i].copy.made) Remove(i);
}

void TInputCopyAhead::Remove(std::size_t i) { ::unlink(Cp1252ToUtf8(jobs_[i].target).c_str()); }

void TInputCopyAhead::Work(TInputCopyOptions options) {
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
}

TInputCopyAhead::TTaken TInputCopyAhead::Take(std::size_t i, const std::function<void()>& whileWaiting) {
    TTaken taken;
    if (i >= jobs_.size()) return taken;
    TSlot& slot = slots_[i];
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!slot.done) {
            if (changed_.wait_for(lock, std::chrono::milliseconds(5), [&] { return slot.done; })) break;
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
