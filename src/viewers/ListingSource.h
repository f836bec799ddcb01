#pragma once
// What the listing viewers share, free of widgets: the lines of a listing,
// the component, module and source its path names, where the source file of
// a listed source is looked for, the tree a viewer shows as a flat
// description, line numbers read from listing text, and the texts of the
// viewers' two errors.
#include "FileDescriptor.h"
#include "ProjectContext.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pem {

// ---- lines

// Calls fn for each line of the text: CR LF, LF and a lone CR each end a
// line, no CR stays on a line, and a line end after the last line opens no
// further line (the lines a listing view shows for the same text).
void ForEachListingLine(std::string_view text, const std::function<void(std::string_view line)>& fn);
std::vector<std::string> SplitListingLines(std::string_view text);
// The same for a file, read a block at a time (the file is never held
// whole). Only a regular file is read; a FIFO or a device is refused without
// waiting. Raises EFileError "Can not open file %s" (with ": not a regular
// file" for another kind of file) or "Can not read file %s".
void ForEachFileLine(const std::string& fileName, const std::function<void(std::string_view line)>& fn);
// Opens a listing file for reading as ForEachFileLine does, raising its
// errors.
TFileDescriptor OpenListingFile(const std::string& fileName);

// Cuts a file's blocks into lines as ForEachListingLine cuts a text: a line,
// or a CR LF, may be split between two blocks.
using TLineProc = std::function<void(std::string_view line)>;
class TListingLineSplitter {
public:
    void Feed(std::string_view block, const TLineProc& fn);
    // After the last block: the line left open, if any.
    void Finish(const TLineProc& fn);

private:
    std::string carry_; // the start of a line the block before left open
    bool pendingCr_ = false;
};
std::vector<std::string> ReadListingLines(const std::string& fileName);

// The lines of a listing held in a few large blocks of text rather than in
// a string each: a listing of millions of lines is read and cleaned without
// an allocation per line. Each line is a view of bytes the store owns; the
// blocks never move, so a line stays valid while others are added. A line
// may be rewritten within its own bytes or narrowed, and the lines may be
// moved up over others and cut off at the end (the bytes of lines dropped
// so stay until the store goes). Move-only: the views point into the
// store's own blocks.
class TListingLines {
public:
    using value_type = std::string_view;
    using const_iterator = std::vector<std::string_view>::const_iterator;
    using iterator = const_iterator;

    TListingLines() = default;
    // Copies of the lines given (tests and small texts come so).
    TListingLines(const std::vector<std::string>& lines);
    TListingLines(std::initializer_list<std::string_view> lines);
    TListingLines(TListingLines&& other) noexcept;
    TListingLines& operator=(TListingLines&& other) noexcept;

    // Adds a copy of the line at the end.
    void push_back(std::string_view line);

    size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    std::string_view operator[](size_t i) const { return lines_[i]; }
    std::string_view back() const { return lines_.back(); }
    const_iterator begin() const { return lines_.begin(); }
    const_iterator end() const { return lines_.end(); }

    // Line i becomes the text: written over its own bytes when it fits in
    // them, else copied to new bytes of the store.
    void Set(size_t i, std::string_view text);
    // The character at `at` (within the line) of line i becomes c.
    void SetChar(size_t i, size_t at, char c);
    // Line i loses its first n characters.
    void DropFront(size_t i, size_t n);
    // Line `to` becomes line `from` (to below from: compacting).
    void MoveUp(size_t to, size_t from) { lines_[to] = lines_[from]; }
    // Only the first n lines stay.
    void Truncate(size_t n);

    friend bool operator==(const TListingLines& a, const std::vector<std::string>& b);

private:
    // n bytes of the store that stay where they are.
    char* Allocate(size_t n);
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<std::string_view> lines_;
    char* free_ = nullptr; // the unused rest of the last block
    size_t left_ = 0;
    size_t lastBlock_ = 0; // the last block's size
};

// The text of characters from..to (1-based, inclusive; shorter when the
// line is), and from `from` to the end.
std::string_view LineRange(std::string_view line, int from, int to);
std::string_view LineFrom(std::string_view line, int from);

// Whether the line begins with the prefix, and whether two lines are equal.
// The first characters are compared in place before the rest: a listing's
// lines mostly differ early, and these checks run on every line of a
// listing of millions.
inline bool LineStarts(std::string_view line, std::string_view prefix) {
    if (line.size() < prefix.size()) return false;
    const size_t head = prefix.size() < 8 ? prefix.size() : 8;
    for (size_t i = 0; i < head; ++i)
        if (line[i] != prefix[i]) return false;
    return line.substr(head, prefix.size() - head) == prefix.substr(head);
}
inline bool SameLine(std::string_view a, std::string_view b) { return a.size() == b.size() && LineStarts(a, b); }

// Trims characters up to the blank at either end / at the right.
std::string_view TrimView(std::string_view s);
std::string_view TrimRightView(std::string_view s);

// The text, trimmed, as a whole integer (an optional sign and digits).
std::optional<int> ParseInteger(std::string_view text);

// ---- the listing's place

// Component, module and source named by a listing's path below the output
// directory's result folder ("Specs" or "Defis"): the parts before the
// first, second and third "/" of the rest of the path. Without a source the
// module loses its extension; without a module, then, the component.
struct TListingPlace {
    std::string component, module, source;
};
TListingPlace SplitListingPath(const std::string& fileName, const std::string& outputDir, const std::string& folder);
// "Component: " + component, " Module: " + module, " Source: " + source,
// each only when not empty.
std::string ListingPlaceText(const TListingPlace& place);

// A source name as a listing gives it: when it holds a "\", the part after
// the first one.
std::string ListedSourceName(std::string_view name);

// ---- the source file of a listed source

using TFileExists = std::function<bool(const std::string&)>;
using TLongExtension = std::function<bool(const std::string& ext, std::string& longExt)>;

struct TSourceLookup {
    bool found = false;
    std::string path; // the file found, or the last path tried
};

// What the job tells of where its sources are.
struct TSourceLookupJob {
    std::string commonRoot;
    std::string languageCode;
    // The long extension the input tree shortened an extension to; none
    // when not given.
    TLongExtension longExtension;
    // The job's file list with its structure, asked for only when the
    // source tree does not hold the file.
    std::function<TProjectFileStructure()> fileList;
};

// The source file of a source a result listing names, the one lookup of
// every viewer. In the source tree: the common root, component, module and
// the name (a "\" in it becomes "/"); then with "." and the language code
// when the name has no extension; then with the long extension the input
// tree shortened; then without the component. Next, when the name ends in a
// duplicate's suffix "_N" (a file that shares its name with another of its
// module, "tally.h" beside "tally.c", is listed as "tally_1.h"), the name
// without it in the first path's folder, taken only when the job's file
// list holds that file. Last, the job's own file through its file list
// (FindSourceInFileList). Not found: path is the last path tried in the
// source tree.
TSourceLookup FindListedSourceFile(const TListingPlace& place, const std::string& name, const TSourceLookupJob& job,
                                   const TFileExists& exists);

// The job's own file of the source: the first entry of the component, from
// there the first of the module, and from that entry on, while the module
// entry is empty or the same, the entry whose source name and extension
// make the source. "" when there is none.
std::string FindSourceInFileList(const TProjectFileStructure& files, const TListingPlace& place,
                                 const std::string& source);

// ---- errors and jumps

std::string SourceNotAvailableText(const std::string& path);
std::string LineTooHighText(int line);

// How many lines above a shown source line stay in view.
constexpr int kJumpFromTree = 4;
constexpr int kJumpFromDoubleClick = 5;
constexpr int kJumpToGroupLine = 1;
constexpr int kJumpToDefiItem = 5;
// How many lines above a selected memo line stay in view.
constexpr int kMemoLineAbove = 1;

// ---- trees

// One node of a tree in preorder: its depth (0 top level), its text, its
// images, and what it points at (-1 nothing; a descriptor, an item or a
// memo line as the viewer defines).
struct TTreeLine {
    int level = 0;
    std::string text;
    int image = -1;
    int selectedImage = -1;
    int data = -1;
};
using TTreeLines = std::vector<TTreeLine>;

// A tree's nodes in preorder as a tree view reads them, node by node, so
// that a large tree is shown without a text for every node made at once.
class ITreeSource {
public:
    virtual ~ITreeSource() = default;
    virtual size_t Size() const = 0;
    virtual int Level(size_t i) const = 0;
    virtual int Data(size_t i) const = 0;
    virtual int Image(size_t i) const = 0;
    virtual int SelectedImage(size_t i) const = 0;
    virtual std::string Text(size_t i) const = 0;
};

// Tree lines as a source.
class TTreeLinesSource : public ITreeSource {
public:
    explicit TTreeLinesSource(TTreeLines lines) : lines_(std::move(lines)) {}
    size_t Size() const override { return lines_.size(); }
    int Level(size_t i) const override { return lines_[i].level; }
    int Data(size_t i) const override { return lines_[i].data; }
    int Image(size_t i) const override { return lines_[i].image; }
    int SelectedImage(size_t i) const override { return lines_[i].selectedImage; }
    std::string Text(size_t i) const override { return lines_[i].text; }

private:
    TTreeLines lines_;
};

// Every node of a source as tree lines.
TTreeLines TreeLinesOf(const ITreeSource& source);

// The tree of a listing's sections in their order: a node for the section's
// source whenever the source changes (images 7/8), and below it a node for
// the section's kind whenever the kind changes or the source did (images
// 5/6); data of both: the section's index.
struct TSectionRef {
    int sourceIndex;
    int kind;
};
TTreeLines SourceSectionTree(const std::vector<TSectionRef>& sections, const std::vector<std::string>& sourceNames,
                             const std::function<std::string(int kind)>& kindName);

// The tree as indented text, two blanks per level, one node a line (tests
// and pictures read trees this way).
std::string TreeLinesText(const TTreeLines& tree);

} // namespace pem
