#include "ListingLoad.h"

#include "Exceptions.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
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

struct TListingLoad::TState {
    std::vector<std::string> names;
    std::vector<std::unique_ptr<TFileDescriptor>> files;
    size_t current = 0; // the file being read
    TListingLineSplitter lines;
    std::unique_ptr<TListingParse> parse;
    std::vector<char> block = std::vector<char>(kBlock);
    bool parsed = false;
    std::exception_ptr failure;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};     // the parse is handed over
    std::atomic<bool> returned{false}; // the worker is about to return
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

// Workers whose load was given up while they still ran: they end by
// themselves and are joined here, the last ones when the program ends, so
// that none outlives what it uses.
class TWorkerReaper {
public:
    static TWorkerReaper& Instance() {
        static TWorkerReaper reaper;
        return reaper;
    }
    void Adopt(std::thread thread, std::shared_ptr<const std::atomic<bool>> returned) {
        std::vector<std::thread> ended;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            for (size_t i = 0; i < workers_.size();) {
                if (*workers_[i].second) {
                    ended.push_back(std::move(workers_[i].first));
                    workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(i));
                } else {
                    ++i;
                }
            }
            workers_.emplace_back(std::move(thread), std::move(returned));
        }
        for (std::thread& t : ended) t.join();
    }
    ~TWorkerReaper() {
        for (auto& w : workers_) w.first.join();
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<std::thread, std::shared_ptr<const std::atomic<bool>>>> workers_;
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
    thread_ = std::thread([state = state_] {
        TState& w = *state;
        TState::TStep step = TState::TStep::More;
        size_t got = 0;
        try {
            while (step == TState::TStep::More && !w.cancel) step = w.Read(kBlock, got);
        } catch (...) {
            w.failure = std::current_exception();
        }
        // After a read error the parse takes the whole lines read before it.
        if (!w.cancel) w.FinishParse();
        w.HandOver();
        w.returned = true;
    });
}

TListingLoad::~TListingLoad() {
    if (!thread_.joinable()) return;
    state_->cancel = true;
    if (state_->done) {
        thread_.join();
        return;
    }
    TWorkerReaper::Instance().Adopt(std::move(thread_),
                                    std::shared_ptr<const std::atomic<bool>>(state_, &state_->returned));
}

bool TListingLoad::Done() const { return state_->done; }

void TListingLoad::Wait() {
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->doneChanged.wait(lock, [this] { return state_->done.load(); });
}

TListingParse* TListingLoad::Parse() { return Done() && state_->parsed ? state_->parse.get() : nullptr; }

std::exception_ptr TListingLoad::Failure() const { return Done() ? state_->failure : nullptr; }

} // namespace pem
