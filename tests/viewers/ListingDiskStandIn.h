#pragma once
// A disk under the listing loads for the scope of a test: the first piece a
// load reads in the open is set, and the reads after the first few can be
// held until the test releases them, or made to fail.
#include "ListingLoad.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <unistd.h>

namespace pemtest {

class ScopedListingDisk {
public:
    // firstPiece: what a load reads in the open. Reads after the first
    // passThrough ones wait for Release() when hold is set, and fail with
    // EIO when fail is set (after being released, when both are).
    ScopedListingDisk(size_t firstPiece, int passThrough, bool hold, bool fail) {
        const std::lock_guard<std::mutex> lock(S().mutex);
        S().passThrough = passThrough;
        S().hold = hold;
        S().fail = fail;
        S().reads = 0;
        S().held = 0;
        savedPiece_ = pem::TListingLoad::FirstPieceBytes;
        pem::TListingLoad::FirstPieceBytes = firstPiece;
        pem::TListingLoad::ReadBlock = Read;
    }
    ~ScopedListingDisk() {
        Release();
        pem::TListingLoad::FirstPieceBytes = savedPiece_;
        pem::TListingLoad::ReadBlock = ::read;
    }
    ScopedListingDisk(const ScopedListingDisk&) = delete;
    ScopedListingDisk& operator=(const ScopedListingDisk&) = delete;

    void Release() {
        {
            const std::lock_guard<std::mutex> lock(S().mutex);
            S().hold = false;
        }
        S().changed.notify_all();
    }
    // Waits (up to a minute) until a read is being held.
    bool WaitHeld() {
        std::unique_lock<std::mutex> lock(S().mutex);
        return S().changed.wait_for(lock, std::chrono::minutes(1), [] { return S().held > 0; });
    }
    int Reads() {
        const std::lock_guard<std::mutex> lock(S().mutex);
        return S().reads;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int passThrough = 0, reads = 0, held = 0;
        bool hold = false, fail = false;
    };
    static State& S() {
        static State s;
        return s;
    }
    static ssize_t Read(int fd, void* buffer, size_t size) {
        bool fail = false;
        {
            std::unique_lock<std::mutex> lock(S().mutex);
            if (++S().reads > S().passThrough) {
                ++S().held;
                S().changed.notify_all();
                S().changed.wait(lock, [] { return !S().hold; });
                --S().held;
                fail = S().fail;
            }
        }
        if (fail) {
            errno = EIO;
            return -1;
        }
        return ::read(fd, buffer, size);
    }
    size_t savedPiece_;
};

// Whether this process holds the file open.
inline bool HeldOpen(const std::string& file) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        if (std::filesystem::read_symlink(e.path(), ec) == std::filesystem::path(file)) return true;
    return false;
}

} // namespace pemtest
