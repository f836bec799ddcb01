// Reading listings as the tree tabs do: blocks cut into lines, and the load
// that opens the files and reads a first piece in the caller's thread and
// the rest on a worker of its own.
#include "Exceptions.h"
#include "ListingDiskStandIn.h"
#include "ListingLoad.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace pem;

namespace {

// ------------------------------------------------------------ lines from blocks

TEST(ListingLineSplitter, GivesTheLinesOfTheWholeTextWhereverTheBlocksEnd) {
    const std::string cases[] = {
        "one\r\ntwo\r\nthree\r\n",    // CR LF, a line end at the end
        "one\ntwo\n\nfour",           // LF, an empty line, none at the end
        "one\rtwo\r\r\nfour\r",       // lone CRs, one before a CR LF, one at the end
        "\r\n\r\n",                   // empty lines only
        "a long line without an end", // one line
        "x\n\ry\n\rz",                // LF CR is two line ends
    };
    for (const std::string& text : cases) {
        const std::vector<std::string> whole = SplitListingLines(text);
        // Every block size, so that each line and each CR LF is split at
        // every place.
        for (size_t block = 1; block <= text.size(); ++block) {
            std::vector<std::string> cut;
            const TLineProc keep = [&cut](std::string_view line) { cut.emplace_back(line); };
            TListingLineSplitter splitter;
            for (size_t at = 0; at < text.size(); at += block)
                splitter.Feed(std::string_view(text).substr(at, block), keep);
            splitter.Finish(keep);
            EXPECT_EQ(cut, whole) << "text " << ::testing::PrintToString(text) << ", blocks of " << block;
        }
    }
}

// ------------------------------------------------------------ the load

// Keeps the lines, and which thread finished the parse.
class LineParse : public TListingParse {
public:
    void Line(std::string_view line) override { lines.emplace_back(line); }
    void Finish() override {
        finishedOn = std::this_thread::get_id();
        ++finished;
    }
    std::vector<std::string> lines;
    std::thread::id finishedOn;
    int finished = 0;
};

class ListingLoadTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        pemtest::WriteFile(dir / name, text);
        return dir / name;
    }
    // The load of the files into a LineParse, and that parse.
    static std::pair<std::unique_ptr<TListingLoad>, LineParse*> Load(const std::vector<std::string>& files) {
        auto parse = std::make_unique<LineParse>();
        LineParse* p = parse.get();
        return {std::make_unique<TListingLoad>(files, std::move(parse)), p};
    }
    pemtest::TempDir dir;
};

TEST_F(ListingLoadTest, AListingTheFirstPieceHoldsIsParsedInTheOpen) {
    const std::string file = Write("a.def", "one\r\ntwo\r\n");
    auto [load, parse] = Load({file});
    ASSERT_TRUE(load->Done());
    EXPECT_EQ(load->Parse(), parse);
    EXPECT_EQ(parse->lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(parse->finishedOn, std::this_thread::get_id());
    EXPECT_FALSE(load->Failure());
}

TEST_F(ListingLoadTest, TheRestIsReadOnAWorkerFileAfterFileEachEndingItsLastLine) {
    const std::string a = Write("a.inf", "first\r\nsecond without end");
    const std::string b = Write("b.prc", "\nthird\r\n");
    pemtest::ScopedListingDisk disk(3, 1, true, false);
    auto [load, parse] = Load({a, b});
    // Only the first piece was read: the reads after it wait.
    ASSERT_TRUE(disk.WaitHeld());
    EXPECT_FALSE(load->Done());
    EXPECT_EQ(load->Parse(), nullptr);
    disk.Release();
    load->Wait();
    ASSERT_EQ(load->Parse(), parse);
    EXPECT_EQ(parse->lines, (std::vector<std::string>{"first", "second without end", "", "third"}));
    EXPECT_EQ(parse->finished, 1);
    EXPECT_NE(parse->finishedOn, std::this_thread::get_id());
    EXPECT_FALSE(load->Failure());
}

TEST_F(ListingLoadTest, AListingThatCannotBeOpenedOrReadFailsTheOpen) {
    const std::string file = Write("a.def", "one\r\ntwo\r\n");
    const std::string missing = dir / "missing.def";
    const std::string fifo = dir / "pipe.def";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto openError = [](const std::vector<std::string>& files) {
        return pemtest::MessageOf<EFileError>([&] { Load(files); });
    };
    EXPECT_EQ(openError({missing}), "Can not open file " + missing);
    // A later file of the listing that is missing fails it too; a FIFO is
    // refused without waiting for a writer.
    EXPECT_EQ(openError({file, missing}), "Can not open file " + missing);
    EXPECT_EQ(openError({fifo}).rfind("Can not open file " + fifo, 0), 0u) << openError({fifo});
    // The first read fails.
    pemtest::ScopedListingDisk disk(1 << 20, 0, false, true);
    EXPECT_EQ(openError({file}), "Can not read file " + file);
}

TEST_F(ListingLoadTest, AReadThatFailsOnTheWorkerKeepsTheWholeLinesReadBeforeIt) {
    const std::string text = "one\r\ntwo\r\nthree";
    const std::string file = Write("a.def", text + " and more\r\n");
    // The first piece ends within the third line; the next read fails.
    pemtest::ScopedListingDisk disk(text.size(), 1, false, true);
    auto [load, parse] = Load({file});
    load->Wait();
    ASSERT_EQ(load->Parse(), parse);
    EXPECT_EQ(parse->lines, (std::vector<std::string>{"one", "two"}));
    ASSERT_TRUE(load->Failure());
    EXPECT_EQ(pemtest::MessageOf<EFileError>([&] { std::rethrow_exception(load->Failure()); }),
              "Can not read file " + file);
}

TEST_F(ListingLoadTest, ALoadGivenUpWhileItsWorkerReadsReturnsAtOnceAndTheFileIsClosedAfter) {
    const std::string file = Write("a.def", std::string(100000, 'x'));
    pemtest::ScopedListingDisk disk(1, 1, true, false);
    std::unique_ptr<TListingLoad> load = Load({file}).first;
    ASSERT_TRUE(disk.WaitHeld());
    EXPECT_TRUE(pemtest::HeldOpen(file));
    load.reset(); // does not wait for the held read
    disk.Release();
    // The worker ends after its read, without parsing, and closes the file.
    for (int i = 0; i < 6000 && pemtest::HeldOpen(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(pemtest::HeldOpen(file));
    EXPECT_EQ(disk.Reads(), 2);
}

} // namespace
