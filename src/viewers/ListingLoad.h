#pragma once
// Reading a listing (one file, or several one after the other) into a parse
// without holding the caller's thread: the files are opened and a first
// piece is read in the caller's thread, so that a file that cannot be opened
// or read at all fails there; the rest is read and parsed on a worker thread
// of its own while the caller's thread goes on serving events. A listing
// that the first piece holds whole is parsed at once. Widget-free: the
// caller asks whether the parse is done (it polls) and then takes it.
#include "ListingSource.h"

#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace pem {

// What a listing is read into. Line and Finish run on the loading thread,
// which is not the caller's: they touch nothing but the parse itself.
class TListingParse {
public:
    virtual ~TListingParse() = default;
    virtual void Line(std::string_view line) = 0;
    // After the last line read (also after a read error, with the lines
    // read up to it): the work on the whole listing.
    virtual void Finish() = 0;
};

// A parse by a reader that takes the lines one by one (Line, then Finish
// giving the listing), with the tree made from its listing.
template <class Reader, class Listing, TTreeLines (*MakeTree)(const Listing&)>
class TReaderParse : public TListingParse {
public:
    void Line(std::string_view line) override { reader_.Line(line); }
    void Finish() override {
        listing = reader_.Finish();
        tree = MakeTree(listing);
    }
    Listing listing;
    TTreeLines tree;

private:
    Reader reader_;
};

class TListingLoad {
public:
    // Opens every file (EFileError as ForEachFileLine raises it), reads up
    // to FirstPieceBytes (at least one read) and, when that was the whole
    // listing, finishes the parse here. A read that fails here raises
    // EFileError "Can not read file %s". Otherwise a worker thread reads and
    // parses the rest.
    TListingLoad(const std::vector<std::string>& files, std::unique_ptr<TListingParse> parse);
    // A worker still reading stops after its current block and closes the
    // files; one still parsing ends by itself (nobody waits for it here).
    // What the load holds is freed once both it and its worker are done.
    ~TListingLoad();
    TListingLoad(const TListingLoad&) = delete;
    TListingLoad& operator=(const TListingLoad&) = delete;

    // The rest of the listing is read on a worker; false when the first
    // piece held it whole and the parse was finished in the open.
    bool InBackground() const { return background_; }
    // The worker has let go of the parse.
    bool Done() const;
    // Waits until it has.
    void Wait();
    // Once done: the finished parse (nullptr when finishing it failed), and
    // what stopped the load: a read error after which the parse holds the
    // lines read before it ("Can not read file %s"), or the parse's own
    // failure; null when the whole listing came.
    TListingParse* Parse();
    std::exception_ptr Failure() const;

    // The read every load uses; tests stand a failing or slow disk in. It
    // runs on the worker thread, except for the first piece.
    using TReadProc = ssize_t (*)(int fd, void* buffer, size_t size);
    static std::atomic<TReadProc> ReadBlock;
    // How much a load reads in the caller's thread: 1 MiB; tests make it
    // small to see a listing loaded in the background.
    static size_t FirstPieceBytes;

    // Stops every worker, of open loads and of loads given up alike (one
    // reading stops after its current block, one parsing ends its parse),
    // and waits until each has returned. The application calls it when it
    // quits, so that no worker outlives the program's main function; the
    // loads it stopped are done, without their parse.
    static void StopWorkers();
    // How many loads hold their state: open loads, and given-up ones whose
    // worker has not returned yet.
    static int LiveStates();

private:
    struct TState;
    std::shared_ptr<TState> state_;
    bool background_ = false;
};

} // namespace pem
