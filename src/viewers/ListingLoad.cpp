#include "ListingLoad.h"

#include "Exceptions.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <utility>

namespace pem {

namespace {

// Each read: large enough that the line splitting dominates, small enough
// that a cancelled worker stops soon.
constexpr size_t kBlock = 1 << 20;

} // namespace

std::atomic<TListingLoad::TReadProc> TListingLoad::ReadBlock{::read};
size_t TListingLoad::FirstPieceBytes = kBlock;

namespace {

std::atomic<int> liveStates{0};

// What a worker and the workers' keeper share: the request to stop, and
// that the worker has returned (its thread then ends at once).
struct TWorkerControl {
    std::atomic<bool> stop{false};
    std::atomic<bool> returned{false};
};

} // namespace

struct TListingLoad::TState {
    TState() { ++liveStates; }
    ~TState() { --liveStates; }
    TState(const TState&) = delete;
    TState& operator=(const TState&) = delete;

    std::shared_ptr<TWorkerControl> control = std::make_shared<TWorkerControl>();
    std::vector<std::string> names;
    std::vector<std::unique_ptr<TFileDescriptor>> files;
    size_t current = 0; // the file being read
    TListingLineSplitter lines;
    std::unique_ptr<TListingParse> parse;
    std::vector<char> block = std::vector<char>(kBlock);
    bool parsed = false;
    std::exception_ptr failure;
    std::atomic<bool> done{false}; // the parse is handed over
    std::mutex mutex;
    std::condition_variable doneChanged;

    enum class TStep { More, End, Failed };
    // Reads at most max bytes of the listing into the parse, adding their
    // number to got.
    TStep Read(size_t max, size_t& got) {
        const TLineProc line = [this](std::string_view l) { parse->Line(l); };
        while (current < files.size()) {
            const ssize_t n = ReadBlock.load()(files[current]->get(), block.data(), std::min(max, block.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                failure = std::make_exception_ptr(EFileError("Can not read file " + names[current]));
                return TStep::Failed;
            }
            if (n == 0) {
                // Each file's lines are its own: the last one ends with it.
                lines.Finish(line);
                files[current]->Close();
                ++current;
                continue;
            }
            lines.Feed(std::string_view(block.data(), static_cast<size_t>(n)), line);
            got += static_cast<size_t>(n);
            return TStep::More;
        }
        return TStep::End;
    }

    // The parse of what was read; its failure is kept.
    void FinishParse() {
        try {
            parse->Finish();
            parsed = true;
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }

    void HandOver() {
        files.clear();
        block = {};
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        doneChanged.notify_all();
    }
};

namespace {

// Every worker's thread, of open loads and of given-up ones alike: each is
// joined here once it has returned, and all of them when the application
// quits. A worker holds its load's state only while it runs, never longer.
class TListingWorkers {
public:
    static TListingWorkers& Instance() {
        static TListingWorkers workers;
        return workers;
    }
    void Start(const std::shared_ptr<TWorkerControl>& control, std::function<void()> work) {
        JoinReturned();
        const std::lock_guard<std::mutex> lock(mutex_);
        workers_.push_back({std::thread(std::move(work)), control});
    }
    // Joins the workers that have returned.
    void JoinReturned() {
        std::vector<TWorker> ended;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            const auto returned = std::stable_partition(workers_.begin(), workers_.end(),
                                                        [](const TWorker& w) { return !w.control->returned; });
            std::move(returned, workers_.end(), std::back_inserter(ended));
            workers_.erase(returned, workers_.end());
        }
        for (TWorker& w : ended) w.thread.join();
    }
    void StopAll() {
        std::vector<TWorker> all;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            all.swap(workers_);
        }
        for (TWorker& w : all) w.control->stop = true;
        for (TWorker& w : all) w.thread.join();
    }
    // The last resort, when the application did not stop them.
    ~TListingWorkers() { StopAll(); }

private:
    struct TWorker {
        std::thread thread;
        std::shared_ptr<TWorkerControl> control;
    };
    std::mutex mutex_;
    std::vector<TWorker> workers_;
};

} // namespace

TListingLoad::TListingLoad(const std::vector<std::string>& files, std::unique_ptr<TListingParse> parse)
    : state_(std::make_shared<TState>()) {
    TState& s = *state_;
    s.names = files;
    for (const std::string& f : files) s.files.push_back(std::make_unique<TFileDescriptor>(OpenListingFile(f).Release()));
    s.parse = std::move(parse);
    // The first piece: a listing that cannot be read fails the open.
    size_t got = 0;
    TState::TStep step;
    do
        step = s.Read(std::max<size_t>(FirstPieceBytes > got ? FirstPieceBytes - got : 0, 1), got);
    while (step == TState::TStep::More && got < FirstPieceBytes);
    if (step == TState::TStep::Failed) std::rethrow_exception(s.failure);
    if (step == TState::TStep::End) {
        s.FinishParse();
        s.HandOver();
        return;
    }
    background_ = true;
    const std::shared_ptr<TWorkerControl> control = s.control;
    TListingWorkers::Instance().Start(control, [state = state_, control]() mutable {
        TState& w = *state;
        TState::TStep step = TState::TStep::More;
        size_t got = 0;
        try {
            while (step == TState::TStep::More && !control->stop) step = w.Read(kBlock, got);
        } catch (...) {
            w.failure = std::current_exception();
        }
        // After a read error the parse takes the whole lines read before it.
        if (!control->stop) w.FinishParse();
        w.HandOver();
        // A load given up meanwhile has let go of the state: it goes here.
        state.reset();
        control->returned = true;
    });
}

TListingLoad::~TListingLoad() {
    if (!background_) return;
    state_->control->stop = true;
    state_.reset();
    TListingWorkers::Instance().JoinReturned();
}

void TListingLoad::StopWorkers() { TListingWorkers::Instance().StopAll(); }

int TListingLoad::LiveStates() { return liveStates; }

bool TListingLoad::Done() const { return state_->done; }

void TListingLoad::Wait() {
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->doneChanged.wait(lock, [this] { return state_->done.load(); });
}

TListingParse* TListingLoad::Parse() { return Done() && state_->parsed ? state_->parse.get() : nullptr; }

std::exception_ptr TListingLoad::Failure() const { return Done() ? state_->failure : nullptr; }

} // namespace pem
