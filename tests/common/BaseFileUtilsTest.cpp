/*
 * Checks the file routines by building files in a temporary folder, calling one routine and
 * comparing the bytes on disk or the message of the EFileError it raises, which FileErrorOf
 * captures. The routines covered are the block copy, the move that falls back to a copy, file
 * dates and attributes, path string arithmetic, environment lookups and existence checks. Tests
 * that change process state restore it before their final checks: the working folder, the
 * environment through ScopedEnv, and a file size cap held inside a block.
 */
#include "BaseFileUtils.h"
#include "Exceptions.h"
#include "FileFaults.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace pem;
namespace fs = std::filesystem;
using pemtest::ReadFile;
using pemtest::TempDir;
using pemtest::WriteFile;

namespace {

// A pattern that shows a shifted or repeated block.
std::string Pattern(std::size_t n) {
    // Byte i is (i * 7 + i / 8192) & 0xFF, so the values shift by one every 8192 bytes. Byte 0 is
    // 0 and byte 8192 is (57344 + 1) & 0xFF = 1, while without the shift it would be 0 again. A
    // block written at the wrong offset or written twice therefore differs from the source.
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 8192) & 0xFF);
    return s;
}

// The message of the EFileError the call raises, or "" when none.
template <class F>
std::string FileErrorOf(F&& f) {
    // Only EFileError is caught; any other exception leaves the lambda and fails the test. A call
    // that returns normally yields "", so a test expecting a message also fails when no error is
    // raised.
    try {
        f();
    } catch (const EFileError& e) {
        return e.Message();
    }
    return std::string();
}

using pemtest::ScopedEnv;

} // namespace

// --------------------------------------------------------------- copying

TEST(CopyFileBlocks, CopiesWholeFilesAroundBlockBoundaries) {
    TempDir dir;
    const std::size_t block = 256 * 1024; // where the kernel cannot copy, blocks of this size
    // Sizes sit one byte either side of 8192 and of the 256 KiB block, plus the empty file and
    // three whole blocks, so every boundary of a partial last block is crossed.
    const std::size_t sizes[] = {0, 1, 8191, 8192, 8193, block - 1, block, block + 1, 3 * block};
    for (std::size_t n : sizes) {
        const std::string data = Pattern(n);
        WriteFile(dir / "src.bin", data);
        CopyFileBlocks(dir / "src.bin", dir / "dst.bin");
        EXPECT_EQ(ReadFile(dir / "dst.bin"), data) << n << " bytes";
    }
}

TEST(CopyFileBlocks, OverwritesALongerDestinationAndCopiesIntoFolders) {
    TempDir dir;
    WriteFile(dir / "short.txt", "new");
    WriteFile(dir / "long.txt", "old content that is longer");
    // The destination must be cut to the new length: "new", not "new" followed by the rest of the
    // old text.
    CopyFileBlocks(dir / "short.txt", dir / "long.txt");
    EXPECT_EQ(ReadFile(dir / "long.txt"), "new");

    fs::create_directory(dir / "into");
    // A folder as destination, with or without a trailing separator, receives the file under the
    // source's own name.
    CopyFileBlocks(dir / "short.txt", dir / "into");
    EXPECT_EQ(ReadFile(dir / "into/short.txt"), "new");
    CopyFileBlocks(dir / "long.txt", dir / "into/");
    EXPECT_EQ(ReadFile(dir / "into/long.txt"), "new");
    EXPECT_EQ(ReadFile(dir / "short.txt"), "new");
}

TEST(CopyFileBlocks, RelativeDestinationIsTakenFromTheWorkingFolder) {
    TempDir dir;
    WriteFile(dir / "a.txt", "abc");
    const auto old = fs::current_path();
    fs::current_path(dir.Path());
    // "sub" does not exist, so "./sub/../b.txt" can only resolve to b.txt if the path is reduced
    // as text rather than walked on disk.
    CopyFileBlocks("a.txt", "./sub/../b.txt");
    fs::current_path(old);
    EXPECT_EQ(ReadFile(dir / "b.txt"), "abc");
}

TEST(CopyFileBlocks, FailuresRaiseFileErrorsNamingTheFile) {
    TempDir dir;
    WriteFile(dir / "a.txt", "abc");
    fs::create_directory(dir / "folder");
    // The message verb tells which end failed: "open" for the source, with a suffix when it is not
    // a regular file, and "create" when the destination's folder is missing.
    EXPECT_EQ(FileErrorOf([&] { CopyFileBlocks(dir / "missing.txt", dir / "x.txt"); }),
              "Can not open file " + (dir / "missing.txt"));
    EXPECT_EQ(FileErrorOf([&] { CopyFileBlocks(dir / "folder", dir / "x.txt"); }),
              "Can not open file " + (dir / "folder") + ": not a regular file");
    EXPECT_EQ(FileErrorOf([&] { CopyFileBlocks(dir / "a.txt", dir / "no/such/x.txt"); }),
              "Can not create file " + (dir / "no/such/x.txt"));
    // None of the three failures leaves a destination file behind.
    EXPECT_FALSE(fs::exists(dir / "x.txt"));
}

// A full disk must not pass for a finished copy, nor cut the file it was to
// replace: the old destination stays byte for byte, and no copy is left
// beside it. Where there was no destination, no part of a copy is left.
TEST(CopyFileBlocks, FullDiskRaisesWriteErrorAndLeavesTheOldDestination) {
    TempDir dir;
    WriteFile(dir / "a.bin", Pattern(100000));
    WriteFile(dir / "out/b.bin", "the old destination");
    WriteFile(dir / "fresh/keep.txt", "");
    {
        // Writes are capped at 4096 bytes inside these braces, so the 100000-byte copy fails
        // partway through; the cap is gone before the checks below.
        pemtest::FileSizeLimit disk(4096);
        EXPECT_EQ(FileErrorOf([&] { CopyFileBlocks(dir / "a.bin", dir / "out/b.bin"); }),
                  "Can not write file " + (dir / "out/b.bin"));
        EXPECT_EQ(FileErrorOf([&] { CopyFileBlocks(dir / "a.bin", dir / "fresh/b.bin"); }),
                  "Can not write file " + (dir / "fresh/b.bin"));
    }
    EXPECT_EQ(ReadFile(dir / "out/b.bin"), "the old destination");
    // Exactly one entry in "out": the old b.bin, with no partial copy left beside it. In "fresh",
    // keep.txt created the folder and is its only entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), {}), 1);
    EXPECT_FALSE(fs::exists(dir / "fresh/b.bin"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "fresh"), {}), 1);
}

// A link in the destination's place is replaced by the copy; what it points
// to is neither followed nor touched.
TEST(CopyFileBlocks, ALinkInTheDestinationsPlaceIsReplacedNotFollowed) {
    TempDir dir;
    WriteFile(dir / "a.txt", "new");
    WriteFile(dir / "outside.txt", "keep me");
    // b.txt is a symbolic link to outside.txt, a file outside the copy's concern.
    fs::create_symlink(dir / "outside.txt", dir / "b.txt");
    CopyFileBlocks(dir / "a.txt", dir / "b.txt");
    EXPECT_FALSE(fs::is_symlink(dir / "b.txt"));
    EXPECT_EQ(ReadFile(dir / "b.txt"), "new");
    EXPECT_EQ(ReadFile(dir / "outside.txt"), "keep me");
}

// A copy over the file's own name, or over another hard link of it, is
// refused and leaves the data.
TEST(CopyFileBlocks, CopyOntoItselfIsRefusedAndLeavesTheFile) {
    TempDir dir;
    const std::string data = Pattern(20000);
    WriteFile(dir / "a.bin", data);
    fs::create_directory(dir / "sub");
    fs::create_symlink(dir / "a.bin", dir / "link.bin");
    fs::create_hard_link(dir / "a.bin", dir / "hard.bin");
    // Four names of the same file: the plain path, a path through "..", a hard link, and the
    // folder, into which the copy would land as a.bin itself.
    const std::string sameFiles[] = {dir / "a.bin", dir / "sub/../a.bin", dir / "hard.bin", dir.Path()};
    for (const auto& dest : sameFiles) {
        EXPECT_EQ(FileErrorOf([&] { CopyFileBlocks(dir / "a.bin", dest); }),
                  "Can not copy file " + (dir / "a.bin") + " onto itself")
            << dest;
        EXPECT_EQ(ReadFile(dir / "a.bin"), data) << dest;
    }
    // A link as source resolves to a.bin, so copying it onto a.bin is also a copy onto itself.
    EXPECT_EQ(FileErrorOf([&] { CopyFileBlocks(dir / "link.bin", dir / "a.bin"); }),
              "Can not copy file " + (dir / "link.bin") + " onto itself");
    EXPECT_EQ(ReadFile(dir / "a.bin"), data);
}

// A FIFO at either end is refused at once: nothing waits for its writer or
// reader, and no destination is made.
TEST(CopyFileBlocks, AFifoAtEitherEndIsRefusedWithoutWaiting) {
    TempDir dir;
    WriteFile(dir / "a.txt", "abc");
    pemtest::FifoPlant source(dir / "in.pipe"), dest(dir / "out.pipe");
    ASSERT_TRUE(source.Made() && dest.Made());
    // A FIFO source is rejected with the "open" message and a FIFO destination with the "create"
    // message, each with the "not a regular file" suffix.
    EXPECT_EQ(FileErrorOf([&] { CopyFileBlocks(dir / "in.pipe", dir / "out.txt"); }),
              "Can not open file " + (dir / "in.pipe") + ": not a regular file");
    EXPECT_EQ(FileErrorOf([&] { CopyFileBlocks(dir / "a.txt", dir / "out.pipe"); }),
              "Can not create file " + (dir / "out.pipe") + ": not a regular file");
    EXPECT_FALSE(source.Done()) << "the copy waited for a writer";
    EXPECT_FALSE(dest.Done()) << "the copy waited for a reader";
    EXPECT_FALSE(fs::exists(dir / "out.txt"));
}

// ---------------------------------------------------------------- moving

TEST(MoveFileOrCopy, RenamesOrCopiesIntoAFolderAndDeletesTheSource) {
    TempDir dir;
    WriteFile(dir / "a.txt", "A");
    // Within one folder the move is a rename; the source name is gone afterwards.
    MoveFileOrCopy(dir / "a.txt", dir / "b.txt");
    EXPECT_FALSE(fs::exists(dir / "a.txt"));
    EXPECT_EQ(ReadFile(dir / "b.txt"), "A");

    // Renaming onto an existing folder fails; the copy puts it inside.
    fs::create_directory(dir / "Original");
    MoveFileOrCopy(dir / "b.txt", dir / "Original");
    EXPECT_FALSE(fs::exists(dir / "b.txt"));
    EXPECT_EQ(ReadFile(dir / "Original/b.txt"), "A");
}

TEST(MoveFileOrCopy, TheCopyReplacesALinkInTheDestinationsPlaceAsTheRenameWould) {
    TempDir dir;
    fs::create_directory(dir / "Original");
    WriteFile(dir / "outside.txt", "keep me");
    fs::create_symlink(dir / "outside.txt", dir / "Original/b.txt");
    WriteFile(dir / "b.txt", "new");
    // Renaming onto the folder fails, so the copy takes the file's place.
    MoveFileOrCopy(dir / "b.txt", dir / "Original");
    EXPECT_FALSE(fs::is_symlink(dir / "Original/b.txt"));
    EXPECT_EQ(ReadFile(dir / "Original/b.txt"), "new");
    EXPECT_EQ(ReadFile(dir / "outside.txt"), "keep me");
    EXPECT_FALSE(fs::exists(dir / "b.txt"));
}

TEST(MoveFileOrCopy, MissingOrReadOnlySourceRaisesMoveError) {
    TempDir dir;
    fs::create_directory(dir / "folder");
    EXPECT_EQ(FileErrorOf([&] { MoveFileOrCopy(dir / "missing.txt", dir / "b.txt"); }),
              "Can not move file " + (dir / "missing.txt"));
    WriteFile(dir / "ro.txt", "R");
    ::chmod((dir / "ro.txt").c_str(), 0444);
    // The read-only mode alone makes the move refuse: the source stays and nothing reaches the
    // folder.
    EXPECT_EQ(FileErrorOf([&] { MoveFileOrCopy(dir / "ro.txt", dir / "folder"); }),
              "Can not move file " + (dir / "ro.txt"));
    EXPECT_EQ(ReadFile(dir / "ro.txt"), "R");
    EXPECT_FALSE(fs::exists(dir / "folder/ro.txt"));
}

// ----------------------------------------------------- dates, attributes

TEST(FileDateTime, LocalLastWriteTimeAsDaysSince1899) {
    TempDir dir;
    WriteFile(dir / "a.txt", "x");
    // The local time 2021-03-04 05:06:07, with tm_mon counting from 0. tm_isdst of -1 lets mktime
    // decide daylight saving.
    std::tm tm{};
    tm.tm_year = 2021 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 4;
    tm.tm_hour = 5;
    tm.tm_min = 6;
    tm.tm_sec = 7;
    tm.tm_isdst = -1;
    const timespec times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "a.txt").c_str(), times, 0), 0);
    // The whole part counts days from 1899-12-30: 44197 for 2021-01-01, plus 31 + 28 + 3 gives
    // 44259. The time 18367 s adds 18367 / 86400, about 0.2126. A missing file gives 0.
    EXPECT_NEAR(FileDateTime(dir / "a.txt"), 44259 + (5 * 3600 + 6 * 60 + 7) / 86400.0, 1e-9);
    EXPECT_EQ(FileDateTime(dir / "missing.txt"), 0);
}

TEST(FileHasAttribute, AttributesOfFilesAndFolders) {
    TempDir dir;
    WriteFile(dir / "plain.txt", "p");
    WriteFile(dir / ".hidden", "h");
    WriteFile(dir / "ro.txt", "r");
    ::chmod((dir / "ro.txt").c_str(), 0444);
    fs::create_directory(dir / "folder");
    struct Case {
        std::string name;
        int attributes;
        bool expected;
    };
    // A mask matches when any of its bits applies: ro.txt is not hidden, yet Hidden|ReadOnly is
    // true. A plain file counts as archive, a folder does not, a leading dot means hidden, a
    // device counts as a system file, and a missing path matches nothing.
    const Case cases[] = {
        {dir / "plain.txt", kFileAttrArchive, true},
        {dir / "plain.txt", kFileAttrDirectory | kFileAttrReadOnly | kFileAttrHidden, false},
        {dir / "folder", kFileAttrDirectory, true},
        {dir / "folder", kFileAttrArchive, false},
        {dir / ".hidden", kFileAttrHidden, true},
        {dir / "ro.txt", kFileAttrReadOnly, true},
        {dir / "ro.txt", kFileAttrHidden | kFileAttrReadOnly, true},
        {"/dev/null", kFileAttrSysFile, true},
        {dir / "missing", 0xFF, false},
    };
    for (const auto& c : cases) EXPECT_EQ(FileHasAttribute(c.name, c.attributes), c.expected) << c.name;
}

// ----------------------------------------------------------------- paths

TEST(PathRoutines, DrivesAbsolutePathsAndTrailingSeparators) {
    struct Case {
        std::string path;
        bool drive, absolute;
    };
    // A drive is an ASCII letter followed by a colon, so "1:", ":C" and a byte outside the ASCII
    // letters are not drives. A leading "/" or "\\" makes a path absolute without a drive.
    const Case cases[] = {
        {"C:", true, true},         {"c:\\x", true, true}, {"1:", false, false}, {"C", false, false},
        {"", false, false},         {":C", false, false},  {"\xE9:", false, false}, {"/x", false, true},
        {"\\x", false, true},       {"x/y", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathHasDrive(c.path), c.drive) << c.path;
        EXPECT_EQ(PathIsAbsolute(c.path), c.absolute) << c.path;
    }

    struct Trail {
        std::string path;
        char separator;
        std::string expected;
    };
    // Only the given separator counts as trailing: "a\\" with '/' becomes "a\\/". The empty path
    // stays empty.
    const Trail trails[] = {
        {"a", '/', "a/"}, {"a/", '/', "a/"}, {"a\\", '/', "a\\/"}, {"a/", '\\', "a/\\"}, {"", '/', ""},
    };
    for (const auto& t : trails) EXPECT_EQ(IncludeTrailingSeparator(t.path, t.separator), t.expected) << t.path;
}

TEST(PathRoutines, NormalizePath) {
    struct Case {
        std::string path;
        char separator;
        std::string expected;
    };
    // ".." above a root is dropped ("/../x" gives "/x") but kept at the start of a relative path
    // ("a/../../c" gives "../c"). A root undone entirely gives "". A trailing "." is removed ("a."
    // gives "a") while "a.." is a name.
    const Case cases[] = {
        {"C:\\a\\b\\..\\c\\.\\d", '\\', "C:\\a\\c\\d"},
        {".\\x\\", '\\', "x\\"},
        {"C:\\..\\x", '\\', "C:\\x"},
        {"C:\\..", '\\', "C:"},
        {"/a/b/../c/./d", '/', "/a/c/d"},
        {"a/./././b", '/', "a/b"},
        {"a/b/../../c", '/', "c"},
        {"a/../../c", '/', "../c"},
        {"/../x", '/', "/x"},
        {"/../../x", '/', "/x"},
        {"\\..", '\\', ""},
        {"/..", '/', ""},
        {"x/..", '/', ""},
        {"a/.", '/', "a"},
        {"./", '/', ""},
        {".", '/', ""},
        {"a.", '/', "a"},
        {"a..", '/', "a.."},
        {"a/", '/', "a/"},
        {"C:/../x", '/', "C:/x"},
        // ".." parts are only found at the given separator.
        {"a\\b\\..\\c", '/', "a\\b\\..\\c"},
        {"\\\\srv\\share\\..\\x", '\\', "\\\\srv\\x"},
        {"", '/', ""},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizePath(c.path, c.separator), c.expected) << c.path;
}

TEST(PathRoutines, ExpandRelativePath) {
    struct Case {
        std::string relative, base;
        char separator;
        std::string expected;
    };
    // An absolute relative part, with or without a drive, ignores the base. An empty one yields
    // the base, normalized.
    const Case cases[] = {
        {"x/y", "/base", '/', "/base/x/y"},
        {"../c", "/a/b", '/', "/a/c"},
        {"./c", "/a/b/", '/', "/a/b/c"},
        {"/abs/./p", "/base", '/', "/abs/p"},
        {"", "/base/./q", '/', "/base/q"},
        {"C:\\w\\..\\v", "D:\\base", '\\', "C:\\v"},
        {"sub\\f", "D:\\base\\", '\\', "D:\\base\\sub\\f"},
        {"..\\..\\f", "D:\\base", '\\', "D:\\f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandRelativePath(c.relative, c.base, c.separator), c.expected) << c.relative << " in " << c.base;
}

// ----------------------------------------------------------- environment

TEST(GetMyDocumentsDir, XdgDocumentsFolderWhenItExistsElseHome) {
    TempDir dir;
    // HOME and the config folder point into the temporary folder; user-dirs.dirs names Docs
    // through $HOME.
    ScopedEnv home("HOME", dir.Path());
    ScopedEnv config("XDG_CONFIG_HOME", dir / "cfg");
    WriteFile(dir / "cfg/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    EXPECT_EQ(GetMyDocumentsDir(), dir.Path());  // Docs does not exist yet
    fs::create_directory(dir / "Docs");
    EXPECT_EQ(GetMyDocumentsDir(), dir / "Docs");
    // With HOME unset, the home folder still comes from the account, so the result is not empty.
    ScopedEnv noHome("HOME", std::nullopt);
    EXPECT_FALSE(GetMyDocumentsDir().empty());  // the account's home
}

TEST(ExpandEnvVars, AllThreeFormsAndUnsetNamesStay) {
    ScopedEnv a("PEM_TEST_A", std::string("alpha"));
    ScopedEnv b("PEM_TEST_B", std::string("caf\xC3\xA9"));
    ScopedEnv none("PEM_TEST_NONE", std::nullopt);
    struct Case {
        std::string text, expected;
    };
    // "$NAME" takes the longest name, so "$PEM_TEST_Ax" looks up the unset PEM_TEST_Ax and stays
    // as written. Unset names and unclosed forms stay literal. In "%PEM_TEST_NONE%PEM_TEST_A%" the
    // second "%" is reused to open "%PEM_TEST_A%". The UTF-8 value of PEM_TEST_B arrives in 8-bit
    // form.
    const Case cases[] = {
        {"$PEM_TEST_A/x", "alpha/x"},
        {"${PEM_TEST_A}x", "alphax"},
        {"%PEM_TEST_A%\\x", "alpha\\x"},
        {"$PEM_TEST_Ax", "$PEM_TEST_Ax"},
        {"$PEM_TEST_NONE", "$PEM_TEST_NONE"},
        {"${PEM_TEST_NONE}", "${PEM_TEST_NONE}"},
        {"%PEM_TEST_NONE%", "%PEM_TEST_NONE%"},
        {"%PEM_TEST_NONE%PEM_TEST_A%", "%PEM_TEST_NONEalpha"},
        {"$PEM_TEST_B", "caf\xE9"},
        {"100% $ %% ${PEM_TEST_A", "100% $ %% ${PEM_TEST_A"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandEnvVars(c.text), c.expected) << c.text;
}

TEST(GetShortPath, ThePathItselfWhenItExists) {
    TempDir dir;
    WriteFile(dir / "long name.txt", "x");
    // An existing file or folder comes back unchanged; a missing one gives "".
    EXPECT_EQ(GetShortPath(dir / "long name.txt"), dir / "long name.txt");
    EXPECT_EQ(GetShortPath(dir.Path()), dir.Path());
    EXPECT_EQ(GetShortPath(dir / "missing"), "");
}

TEST(FileExistence, EightBitNamesAndTrailingSeparators) {
    pemtest::TempDir dir;
    // The 8-bit name reaches the UTF-8 folder on disk. ForceDirectories creates the missing parent
    // as well, and FileExists is false for a folder and for "".
    const std::string folder = dir / "caf\xE9";  // Windows-1252 name, UTF-8 on disk
    EXPECT_FALSE(pem::DirectoryExists(folder));
    EXPECT_TRUE(pem::ForceDirectories(folder + "/sub"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "caf\xC3\xA9/sub"));
    EXPECT_TRUE(pem::DirectoryExists(folder));
    EXPECT_FALSE(pem::FileExists(folder));
    pemtest::WriteFile(dir / "caf\xC3\xA9/f.txt", "x");
    EXPECT_TRUE(pem::FileExists(folder + "/f.txt"));
    EXPECT_FALSE(pem::FileExists(""));
    EXPECT_FALSE(pem::ForceDirectories(""));
    // Every trailing separator is removed, but a lone root is kept.
    EXPECT_EQ(pem::ExcludeTrailingSeparator("/a/b//", '/'), "/a/b");
    EXPECT_EQ(pem::ExcludeTrailingSeparator("/", '/'), "/");
}
