/*
 * Splits listing text into lines, where a CR, an LF or a CR LF each ends one line, either from a
 * whole string or block by block across reads. For block reads, Feed runs on each block and then
 * Finish runs once per file, so no line spans two files. TListingLines keeps lines as views into
 * blocks it owns, which only grow until it is destroyed. The rest slices and trims by 1-based
 * columns, splits a listing's path into component, module and source, and tries candidate paths in
 * a fixed order, then the job's file list, to find a listed source; it also builds tree lines.
 */
#include "ListingSource.h"

#include "BaseFileUtils.h"
#include "CharSet1252.h"

#include "Exceptions.h"
#include "FileDescriptor.h"
#include "SafeFiles.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace pem {

// ------------------------------------------------------------ lines

void ForEachListingLine(std::string_view text, const std::function<void(std::string_view line)>& fn) {
    const size_t n = text.size();
    size_t start = 0;
    size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        fn(text.substr(start, i - start));
        // A CR directly followed by an LF is one break, but a lone CR or LF each end a line:
        // "a\n\rb" gives "a", "", "b".
        i += (c == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    // Only an unterminated last line is emitted here, so a text ending in a break gets no empty
    // last line and an empty text gives no lines.
    if (start < n) fn(text.substr(start));
}

std::vector<std::string> SplitListingLines(std::string_view text) {
    std::vector<std::string> lines;
    // The reserve counts LFs only, plus one for an unterminated last line; text broken by bare CRs
    // just grows past it.
    size_t breaks = 0;
    for (char c : text) breaks += c == '\n';
    lines.reserve(breaks + 1);
    ForEachListingLine(text, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

TFileDescriptor OpenListingFile(const std::string& fileName) {
    // Only a regular file is read; a FIFO or a device is refused at once.
    return TFileDescriptor(OpenRegularFileOrRaise(Cp1252ToUtf8(fileName), fileName));
}

void TListingLineSplitter::Feed(std::string_view data, const TLineProc& fn) {
    // An empty block returns before pendingCr_ is touched, so a pending CR still waits for the
    // first byte of the next non-empty block.
    if (data.empty()) return;
    // The LF of a CR LF that the block before ended in.
    if (pendingCr_ && data.front() == '\n') data.remove_prefix(1);
    // The CR before already ended its line; whatever this block starts with begins the next one.
    pendingCr_ = false;
    const char* const base = data.data();
    const size_t size = data.size();
    // The next CR and the next LF, each found by memchr and looked for again
    // only once passed.
    const auto next = [base, size](char c, size_t from) {
        const void* p = from < size ? std::memchr(base + from, c, size - from) : nullptr;
        return p ? static_cast<size_t>(static_cast<const char*>(p) - base) : size;
    };
    // cr and lf each hold the next position of their byte or size; each is searched again only
    // once start has passed it, so memchr never rescans bytes.
    size_t cr = next('\r', 0), lf = next('\n', 0);
    size_t start = 0;
    while (cr < size || lf < size) {
        const size_t i = std::min(cr, lf);
        // A line lying wholly inside this block goes to fn as a view into data without a copy;
        // carry_ is non-empty only when the line began in an earlier block.
        if (carry_.empty()) {
            fn(data.substr(start, i - start));
        } else {
            carry_.append(data.substr(start, i - start));
            fn(carry_);
            carry_.clear();
        }
        size_t end = i + 1;
        // A CR as the block's last byte cannot see whether an LF follows: with "ab\r" then "\ncd",
        // the first Feed emits "ab" and the second drops the LF, leaving "cd" in carry_.
        if (i == cr) {
            if (i + 1 < size) {
                if (lf == i + 1) end = i + 2;
            } else {
                pendingCr_ = true;
            }
        }
        start = end;
        if (cr < start) cr = next('\r', start);
        if (lf < start) lf = next('\n', start);
    }
    // The unterminated tail is copied because the caller reuses its block buffer for the next
    // read.
    carry_.append(data.substr(start));
}

void TListingLineSplitter::Finish(const TLineProc& fn) {
    // A view passed to fn is valid only during the call, since carry_ is cleared and the block
    // buffer is overwritten afterwards.
    if (!carry_.empty()) fn(carry_);
    carry_.clear();
    // Resetting both members lets the same splitter start the next file, as the load does between
    // files.
    pendingCr_ = false;
}

void ForEachFileLine(const std::string& fileName, const std::function<void(std::string_view line)>& fn) {
    const TFileDescriptor f = OpenListingFile(fileName);
    constexpr size_t kBlock = 1 << 20;
    std::vector<char> block(kBlock);
    TListingLineSplitter lines;
    for (;;) {
        // EINTR retries the read; any other error raises EFileError, so fn may already have seen
        // the lines before it.
        const ssize_t n = ::read(f.get(), block.data(), kBlock);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EFileError("Can not read file " + fileName);
        if (n == 0) break;
        lines.Feed(std::string_view(block.data(), static_cast<size_t>(n)), fn);
    }
    lines.Finish(fn);
}

std::vector<std::string> ReadListingLines(const std::string& fileName) {
    std::vector<std::string> lines;
    ForEachFileLine(fileName, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

// ------------------------------------------------------------ the line store

namespace {

// The first block holds a small listing whole; each further one is twice
// the one before, up to the largest, so that a large listing comes in a few
// dozen blocks and little of the last one is left unused.
constexpr size_t kFirstLinesBlock = size_t(64) << 10;
constexpr size_t kLargestLinesBlock = size_t(32) << 20;

} // namespace

TListingLines::TListingLines(const std::vector<std::string>& lines) {
    lines_.reserve(lines.size());
    for (const std::string& l : lines) push_back(l);
}

TListingLines::TListingLines(std::initializer_list<std::string_view> lines) {
    lines_.reserve(lines.size());
    for (std::string_view l : lines) push_back(l);
}

TListingLines::TListingLines(TListingLines&& other) noexcept
    : blocks_(std::exchange(other.blocks_, {})), lines_(std::exchange(other.lines_, {})),
      free_(std::exchange(other.free_, nullptr)), left_(std::exchange(other.left_, 0)),
      lastBlock_(std::exchange(other.lastBlock_, 0)) {}

TListingLines& TListingLines::operator=(TListingLines&& other) noexcept {
    // The old contents move into taken and are freed when it goes out of scope; a self-move swaps
    // the same contents back and keeps them.
    TListingLines taken(std::move(other));
    std::swap(blocks_, taken.blocks_);
    std::swap(lines_, taken.lines_);
    std::swap(free_, taken.free_);
    std::swap(left_, taken.left_);
    std::swap(lastBlock_, taken.lastBlock_);
    return *this;
}

// A bump allocator: when the request does not fit, a new block is taken and the rest of the old
// one is left unused. Sizes run 64 KiB, 128 KiB, 256 KiB and so on up to 32 MiB, and a longer line
// gets a block of its own size. Blocks are never freed or moved while the store lives, so earlier
// views stay valid.
char* TListingLines::Allocate(size_t n) {
    if (n > left_) {
        const size_t next = blocks_.empty() ? kFirstLinesBlock : std::min(lastBlock_ * 2, kLargestLinesBlock);
        const size_t size = std::max(n, next);
        // The bytes are left uninitialised; push_back and Set write every byte they hand out
        // before it becomes part of a line.
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        free_ = blocks_.back().get();
        left_ = size;
        lastBlock_ = size;
    }
    char* p = free_;
    free_ += n;
    left_ -= n;
    return p;
}

void TListingLines::push_back(std::string_view line) {
    // An empty line takes no bytes; before any block exists it gets a null pointer with length
    // zero, and memcpy is skipped for it.
    char* p = Allocate(line.size());
    if (!line.empty()) std::memcpy(p, line.data(), line.size());
    lines_.emplace_back(p, line.size());
}

void TListingLines::Set(size_t i, std::string_view text) {
    std::string_view& line = lines_[i];
    // Text that fits is written over the line's own bytes, with memmove because the text may view
    // those same bytes. Longer text gets new bytes, and the old ones stay unused in their block.
    char* p = text.size() <= line.size() ? const_cast<char*>(line.data()) : Allocate(text.size());
    if (!text.empty()) std::memmove(p, text.data(), text.size());
    line = std::string_view(p, text.size());
}

// at must lie inside the line; the byte is written through the view without a check.
void TListingLines::SetChar(size_t i, size_t at, char c) { const_cast<char*>(lines_[i].data())[at] = c; }

void TListingLines::DropFront(size_t i, size_t n) { lines_[i].remove_prefix(std::min(n, lines_[i].size())); }

void TListingLines::Truncate(size_t n) {
    // Truncate only shrinks; the dropped lines' bytes stay in their blocks until the store is
    // destroyed.
    if (n < lines_.size()) lines_.resize(n);
}

bool operator==(const TListingLines& a, const std::vector<std::string>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// ------------------------------------------------------------ line text

std::string_view LineRange(std::string_view line, int from, int to) {
    if (from < 1) from = 1;
    // Columns are 1-based and inclusive, and substr clips to past the end: for "ABCDEF", 2..4
    // gives "BCD", 0..2 gives "AB", and 7..9 gives "".
    if (to < from || static_cast<size_t>(from) > line.size()) return {};
    const size_t len = static_cast<size_t>(to - from + 1);
    return line.substr(static_cast<size_t>(from - 1), len);
}

std::string_view LineFrom(std::string_view line, int from) {
    if (from < 1) from = 1;
    if (static_cast<size_t>(from) > line.size()) return {};
    return line.substr(static_cast<size_t>(from - 1));
}

std::string_view TrimRightView(std::string_view s) {
    size_t n = s.size();
    // Listings pad their lines with blanks up to the frame: eight at a time.
    constexpr uint64_t kBlanks = 0x2020202020202020ull;
    // Words of eight bytes are compared against eight blanks from the end; the byte loop then
    // strips any remaining bytes up to and including the blank. For "ABC" plus 17 blanks, two
    // words take n from 20 to 4, and the loop stops at 3.
    for (uint64_t word; n >= sizeof word; n -= sizeof word) {
        std::memcpy(&word, s.data() + n - sizeof word, sizeof word);
        if (word != kBlanks) break;
    }
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
    return s.substr(0, n);
}

std::string_view TrimView(std::string_view s) {
    s = TrimRightView(s);
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    return s.substr(i);
}

std::optional<int> ParseInteger(std::string_view text) {
    text = TrimView(text);
    // from_chars refuses a leading '+', so one is removed here. Text that is not wholly a number,
    // or that overflows an int, gives nullopt: " +42 " gives 42, and "4 2" gives nullopt.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int value = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
    return value;
}

// ------------------------------------------------------------ the listing's place

namespace {

// The part of the path below the result folder.
std::string PathBelowFolder(const std::string& fileName, const std::string& outputDir, const std::string& folder) {
    const std::string out = IncludeTrailingSeparator(outputDir, '/');
    const std::string sub = folder + "/";
    // Under the output folder, only the folder name is compared ignoring case: with "/res" and
    // "Lst", "/res/lst/C1/M1/a.lst" gives "C1/M1/a.lst".
    if (!out.empty() && fileName.compare(0, out.size(), out) == 0 &&
        SameText(std::string_view(fileName).substr(out.size(), sub.size()), sub))
        return fileName.substr(out.size() + sub.size());
    // A listing elsewhere: below the last folder of that name, else its name.
    const std::string folded = AnsiLowerCase(fileName);
    const size_t at = folded.rfind("/" + AnsiLowerCase(sub));
    if (at != std::string::npos) return fileName.substr(at + sub.size() + 1);
    return ExtractFileName(fileName);
}

// The text before the next "/" from `from` on, and where the rest begins.
std::string NextPart(const std::string& s, size_t& from) {
    // Once no slash is left, from becomes npos, which ends the caller's chain: "a/" gives "a", and
    // then "" with npos.
    if (from >= s.size()) {
        from = std::string::npos;
        return {};
    }
    const size_t slash = s.find('/', from);
    std::string part = s.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    from = slash == std::string::npos ? std::string::npos : slash + 1;
    return part;
}

} // namespace

TListingPlace SplitListingPath(const std::string& fileName, const std::string& outputDir, const std::string& folder) {
    const std::string rest = PathBelowFolder(fileName, outputDir, folder);
    TListingPlace p;
    size_t at = 0;
    p.component = NextPart(rest, at);
    if (at != std::string::npos) p.module = NextPart(rest, at);
    if (at != std::string::npos) p.source = NextPart(rest, at);
    // With fewer than three parts, the last part is the file name, so its extension is dropped:
    // "C1/M1.lst" gives component C1 and module M1, and "C1.lst" gives component C1. Parts past
    // the third are ignored.
    if (p.source.empty()) {
        p.module = ChangeFileExt(p.module, "");
        if (p.module.empty()) p.component = ChangeFileExt(p.component, "");
    }
    return p;
}

std::string ListingPlaceText(const TListingPlace& place) {
    std::string s;
    if (!place.component.empty()) s += "Component: " + place.component;
    if (!place.module.empty()) s += " Module: " + place.module;
    if (!place.source.empty()) s += " Source: " + place.source;
    return s;
}

std::string ListedSourceName(std::string_view name) {
    // Only the first backslash counts: "A\B\c" gives "B\c".
    const size_t bs = name.find('\\');
    return std::string(bs == std::string_view::npos ? name : name.substr(bs + 1));
}

// ------------------------------------------------------------ source files

namespace {

std::string SourceBase(const std::string& commonRoot) {
    // No root: the file system's root, never the program's working folder.
    return IncludeTrailingSeparator(commonRoot.empty() ? std::string("/") : commonRoot, '/');
}

std::string Folders(const std::string& component, const std::string& module) {
    std::string s;
    if (!component.empty()) s += component + "/";
    if (!module.empty()) s += module + "/";
    return s;
}

std::string NameAsPath(const std::string& name) {
    std::string s = name;
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// Candidates in order: root/component/module/name; with ".languageCode" added when the name has no
// extension; with the extension replaced by its long form when longExtension maps it; then without
// the component folder. Each candidate keeps the changes before it, and a miss returns the last
// one tried.
TSourceLookup FindSourceFile(const std::string& commonRoot, const TListingPlace& place, const std::string& name,
                             const std::string& languageCode, const TLongExtension* longExtension,
                             const TFileExists& exists) {
    const std::string base = SourceBase(commonRoot);
    std::string file = NameAsPath(name);
    TSourceLookup r;
    r.path = base + Folders(place.component, place.module) + file;
    if (exists(r.path)) return {true, r.path};
    if (ExtractFileExt(file).empty()) {
        file += "." + languageCode;
        r.path += "." + languageCode;
        if (exists(r.path)) return {true, r.path};
    }
    if (longExtension) {
        std::string longExt;
        if ((*longExtension)(ExtractFileExt(file), longExt)) {
            file = ChangeFileExt(file, longExt);
            r.path = ChangeFileExt(r.path, longExt);
            if (exists(r.path)) return {true, r.path};
        }
    }
    if (!place.component.empty()) {
        r.path = base + Folders("", place.module) + file;
        if (exists(r.path)) return {true, r.path};
    }
    return r;
}

bool SameName(const std::string& a, const std::string& b) { return AnsiCompareText(a, b) == 0; }

// The path without the duplicate suffix "_N" (N from 1) at the end of its
// file name's stem, the extension kept; "" when it has none.
std::string WithoutDuplicateSuffix(const std::string& path) {
    const size_t nameAt = path.find_last_of('/') + 1; // npos + 1 is 0
    const std::string ext = ExtractFileExt(path.substr(nameAt));
    const std::string stem = path.substr(0, path.size() - ext.size());
    size_t digits = stem.size();
    while (digits > nameAt && stem[digits - 1] >= '0' && stem[digits - 1] <= '9') --digits;
    if (digits == stem.size() || stem[digits] == '0' || digits < nameAt + 2 || stem[digits - 1] != '_') return {};
    return stem.substr(0, digits - 1) + ext;
}

} // namespace

TSourceLookup FindListedSourceFile(const TListingPlace& place, const std::string& name, const TSourceLookupJob& job,
                                   const TFileExists& exists) {
    const TSourceLookup r = FindSourceFile(job.commonRoot, place, name, job.languageCode,
                                           job.longExtension ? &job.longExtension : nullptr, exists);
    // The job's file list is built only when the direct lookup fails.
    if (r.found || !job.fileList) return r;
    const TProjectFileStructure files = job.fileList();
    // A duplicate is listed under its numbered name, but its file keeps the
    // name it shares; the job's list tells that this file is the one meant.
    if (const std::string plain = WithoutDuplicateSuffix(NameAsPath(name)); !plain.empty()) {
        const std::string path = SourceBase(job.commonRoot) + Folders(place.component, place.module) + plain;
        const std::string wanted = NormalizePath(path, '/');
        if (exists(path) && std::any_of(files.files.begin(), files.files.end(), [&](const std::string& f) {
                return NormalizePath(f, '/') == wanted;
            }))
            return {true, path};
    }
    // The job's own copy of the source, through its file list.
    if (const std::string path = FindSourceInFileList(files, place, name); !path.empty() && exists(path))
        return {true, path};
    // When nothing is found, the path reported is the last candidate of FindSourceFile.
    return r;
}

// The lists run in parallel by index. The scan finds the first matching component, then a matching
// module from that index on, and walks that module's run, where empty module entries also continue
// it. Names compare ignoring case, but source plus extension must equal the listed source exactly.
std::string FindSourceInFileList(const TProjectFileStructure& files, const TListingPlace& place,
                                 const std::string& source) {
    const auto& comps = files.components;
    const auto& mods = files.modules;
    size_t k = 0;
    while (k < comps.size() && !SameName(comps[k], place.component)) ++k;
    if (k >= comps.size()) return {};
    while (k < mods.size() && !SameName(mods[k], place.module)) ++k;
    for (; k < mods.size() && (mods[k].empty() || SameName(mods[k], place.module)); ++k) {
        if (k >= files.sources.size() || k >= files.extensions.size()) break;
        if (files.sources[k] + files.extensions[k] == source) return k < files.files.size() ? files.files[k] : "";
    }
    return {};
}

// ------------------------------------------------------------ errors, trees

std::string SourceNotAvailableText(const std::string& path) { return "Source file " + path + " is not available"; }

std::string LineTooHighText(int line) { return "Line number " + std::to_string(line) + " is too high"; }

// Each section adds group nodes only: a level-0 source node whenever its source differs from the
// previous section's, and a level-1 kind node when the source or kind changes, with data set to
// the section that starts the run. Sections (s0,k1), (s0,k1), (s0,k2), (s1,k2) give s0[0], k1[0],
// k2[2], s1[3], k2[3]. A source index outside sourceNames gets an empty text.
TTreeLines SourceSectionTree(const std::vector<TSectionRef>& sections, const std::vector<std::string>& sourceNames,
                             const std::function<std::string(int kind)>& kindName) {
    TTreeLines tree;
    bool any = false;
    int prevSource = 0, prevKind = 0;
    for (size_t i = 0; i < sections.size(); ++i) {
        const TSectionRef& d = sections[i];
        const int data = static_cast<int>(i);
        const bool newSource = !any || d.sourceIndex != prevSource;
        if (newSource) {
            const bool named = d.sourceIndex >= 0 && d.sourceIndex < static_cast<int>(sourceNames.size());
            tree.push_back({0, named ? sourceNames[static_cast<size_t>(d.sourceIndex)] : std::string(), 7, 8, data});
            prevSource = d.sourceIndex;
        }
        if (newSource || d.kind != prevKind) {
            tree.push_back({1, kindName(d.kind), 5, 6, data});
            prevKind = d.kind;
        }
        any = true;
    }
    return tree;
}

// Text is called for every node here, so all the node texts are made at once.
TTreeLines TreeLinesOf(const ITreeSource& source) {
    TTreeLines lines;
    lines.reserve(source.Size());
    for (size_t i = 0; i < source.Size(); ++i)
        lines.push_back({source.Level(i), source.Text(i), source.Image(i), source.SelectedImage(i), source.Data(i)});
    return lines;
}

std::string TreeLinesText(const TTreeLines& tree) {
    std::string s;
    for (const auto& n : tree) {
        // Each node becomes one line, indented two blanks per level.
        s.append(static_cast<size_t>(n.level) * 2, ' ');
        s += n.text;
        s += '\n';
    }
    return s;
}

} // namespace pem
