// Copies of the input tree made ahead on other threads: taken only while
// their source is the file they were made from, removed when they are not
// taken, and never made where the preparation has to decide itself.
#include "InputCopyAhead.h"

#include "TestSupport.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace pem;
namespace fs = std::filesystem;

namespace {

// Waits until every one of the files exists (the threads have copied them).
bool AllThere(const std::vector<std::string>& files) {
    for (int i = 0; i < 1000; ++i) {
        bool all = true;
        for (const auto& f : files) all = all && fs::exists(f);
        if (all) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

} // namespace

TEST(InputCopyAhead, ACopyIsTakenOnlyWhileItsSourceIsUnchangedAndTheUntakenOnesGo) {
    pemtest::TempDir src, tree;
    std::vector<TInputCopyAhead::TJob> jobs;
    std::vector<std::string> targets;
    for (int i = 0; i < 7; ++i) {
        const std::string name = "s" + std::to_string(i) + ".cbl";
        pemtest::WriteFile(src / name, "a\nb\n");
        targets.push_back(tree / ("SRC" + std::to_string(i) + ".CBL"));
        jobs.push_back({src / name, targets.back()});
    }
    {
        TInputCopyAhead ahead(TInputCopyOptions{}, jobs, 3, 100);
        ASSERT_TRUE(AllThere(targets));
        // Later than the copies, in the file system's time as well.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // Changed in place, gone, turned into a folder, replaced by another
        // file of the same text: each copied again by the preparation.
        pemtest::WriteFile(src / "s1.cbl", "a\nb\nc\n");
        fs::remove(src / "s2.cbl");
        fs::remove(src / "s3.cbl");
        fs::create_directory(src / "s3.cbl");
        fs::remove(src / "s4.cbl");
        pemtest::WriteFile(src / "s4.cbl", "a\nb\n");

        const TInputCopyAhead::TTaken first = ahead.Take(0, {});
        EXPECT_TRUE(first.made);
        EXPECT_EQ(first.lines, 2);
        EXPECT_EQ(first.size, 4u);
        EXPECT_EQ(pemtest::ReadFile(targets[0]), "a\r\nb\r\n");
        for (std::size_t i : {1, 2, 3, 4}) {
            EXPECT_FALSE(ahead.Take(i, {}).made) << i;
            EXPECT_FALSE(fs::exists(targets[i])) << i;
        }
        EXPECT_TRUE(ahead.Take(5, {}).made);
        // Job 6 is never taken: the preparation stopped before it.
    }
    EXPECT_TRUE(fs::exists(targets[0]));
    EXPECT_TRUE(fs::exists(targets[5]));
    EXPECT_FALSE(fs::exists(targets[6]));
}

TEST(InputCopyAhead, WhatThePreparationMustDecideIsLeftUntouched) {
    pemtest::TempDir src, tree, elsewhere;
    pemtest::WriteFile(src / "a.doc", "document");
    std::string longText(100, 'x');
    pemtest::WriteFile(src / "long.cbl", longText);      // more than 20 blocks of 4 bytes
    pemtest::WriteFile(src / "short.cbl", "x\r\n");       // a link waits at its target
    pemtest::WriteFile(elsewhere / "precious", "the user's\n");
    fs::create_symlink(elsewhere / "precious", tree / "SRC3.CBL");
    pemtest::WriteFile(tree / "SRC4.CBL", "old copy\n"); // a file waits at its target
    const std::vector<TInputCopyAhead::TJob> jobs = {{src / "a.doc", tree / "SRC1.TXT"},
                                                     {src / "long.cbl", tree / "SRC2.CBL"},
                                                     {src / "short.cbl", tree / "SRC3.CBL"},
                                                     {src / "short.cbl", tree / "SRC4.CBL"},
                                                     {src / "missing.cbl", tree / "SRC5.CBL"},
                                                     {"", ""}};
    TInputCopyOptions blocks;
    blocks.bufferSize = 4;
    TInputCopyAhead ahead(blocks, jobs, 2, 10);
    for (std::size_t i = 0; i < jobs.size(); ++i) EXPECT_FALSE(ahead.Take(i, {}).made) << i;
    EXPECT_FALSE(fs::exists(tree / "SRC1.TXT"));
    EXPECT_FALSE(fs::exists(tree / "SRC2.CBL"));
    EXPECT_TRUE(fs::is_symlink(tree / "SRC3.CBL"));
    EXPECT_EQ(pemtest::ReadFile(elsewhere / "precious"), "the user's\n");
    EXPECT_EQ(pemtest::ReadFile(tree / "SRC4.CBL"), "old copy\n");
    EXPECT_FALSE(fs::exists(tree / "SRC5.CBL"));

    // A text the language re-flows is the preparation's as well.
    TInputCopyOptions texts;
    texts.textTags = true;
    TInputCopyAhead reflowed(texts, {{src / "short.cbl", tree / "SRC6.CBL"}}, 1, 10);
    EXPECT_FALSE(reflowed.Take(0, {}).made);
    EXPECT_FALSE(fs::exists(tree / "SRC6.CBL"));
}

// The threads go no further than the window beyond the last job taken.
TEST(InputCopyAhead, TheThreadsKeepWithinTheirWindow) {
    pemtest::TempDir src, tree;
    std::vector<TInputCopyAhead::TJob> jobs;
    for (int i = 0; i < 20; ++i) {
        pemtest::WriteFile(src / ("s" + std::to_string(i)), "x\n");
        jobs.push_back({src / ("s" + std::to_string(i)), tree / ("SRC" + std::to_string(i))});
    }
    TInputCopyAhead ahead(TInputCopyOptions{}, jobs, 4, 3);
    ASSERT_TRUE(AllThere({tree / "SRC0", tree / "SRC1", tree / "SRC2"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(tree / "SRC3"));
    EXPECT_TRUE(ahead.Take(0, {}).made);
    ASSERT_TRUE(AllThere({tree / "SRC3"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(tree / "SRC4"));
}

// The threads reach the input tree's folders as the preparation does: a
// copy whose folder below the tree is a link is not made, nothing is made
// beside the files there, and the preparation meets the refusal in its
// turn.
TEST(InputCopyAhead, NoCopyIsMadeThroughALinkedFolderOfTheInputTree) {
    pemtest::TempDir src, out, elsewhere;
    pemtest::WriteFile(src / "a.cbl", "a\n");
    pemtest::WriteFile(elsewhere / "MOD0001/notes.txt", "the user's own\n");
    const std::string tree = out / "workinp";
    fs::create_directory(tree);
    fs::create_directory_symlink(elsewhere.Path(), tree + "/COMP0001");
    const auto before = pemtest::Snapshot(elsewhere.Path());
    TInputCopyOptions options;
    options.inputTree = tree;
    {
        TInputCopyAhead ahead(options, {{src / "a.cbl", tree + "/COMP0001/MOD0001/SRC0001.CBL"}}, 2, 10);
        EXPECT_FALSE(ahead.Take(0, {}).made);
    }
    EXPECT_EQ(pemtest::Snapshot(elsewhere.Path()), before);
}
