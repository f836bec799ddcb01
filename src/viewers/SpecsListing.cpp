/*
 * Reads module specification listings and serves the frame's views of them. TSpecsObjReader takes
 * lines one at a time: ScanLine finds page headers, each new one starting a source whose name sits
 * six lines below it, and section titles (a border followed by a known title). CleanLine then
 * drops header blocks, borders, blank box lines and comment lines, rewriting and compacting the
 * remaining lines in place. lines_, marked_ and descriptorOf_ grow together and share one index
 * until cleaning compacts lines_ and descriptorOf_. Finish closes the listing and turns the titles
 * found into sections with their first line and count; the free functions build the tree, the
 * memo, the entry nodes and source positions from the result.
 */
#include "SpecsListing.h"

#include "BaseStrings.h"
#include "CharSet1252.h"

#include <unordered_set>

namespace pem {

namespace {

// Indexed by section kind, 1 to 10; entry 0 is what SpecsSectionKind returns for any other kind.
const TSpecsSectionKind kKinds[] = {
    {"", "", ""},
    {"INCLUDES", "Includes", "This section contains the includes used in the source module"},
    {"DEFINES", "Defines", "This section contains the defines used in the source module"},
    {"CLASSES", "Classes", "CLASSES"},
    {"METHODS/PROCEDURES", "Methods/Procedures", "METHODS/PROCEDURES"},
    {"FUNCTION REFERENCES", "Function references", "FUNCTIONS REFERENCES"},
    {"FUNCTION INTERFACES", "Function interfaces", "FUNCTION INTERFACES"},
    {"DATA ATTRIBUTES", "Data attributes", "DATA ATTRIBUTES"},
    {"FILE/DB ACCESSES", "File/DB accesses", "FILE/DB ACCESSES"},
    {"CONDITION LOGIC", "Condition logic", "CONDITION LOGIC"},
    {"TEST CASES", "Test cases", "TEST CASES"},
};

// 120 characters wide, the same as kSpecsBorder.
const std::string kEmptyBoxLine = "|" + std::string(118, ' ') + "|";
constexpr std::string_view kSeparatorSource = "|      :+----------";
constexpr std::string_view kObjectPrefix = "|   OBJECT: ";

bool Starts(std::string_view s, std::string_view prefix) { return LineStarts(s, prefix); }

// Characters 9 to 28 are 20 blanks.
bool BlankColumns(std::string_view line) {
    // The loop covers indices 8 to 27, so a line shorter than 28 never counts.
    if (line.size() < 28) return false;
    for (size_t i = 8; i < 28; ++i)
        if (line[i] != ' ') return false;
    return true;
}

bool Removable(std::string_view line) {
    // The "/" end mark that Finish appends matches here, so it never remains in the result.
    return line.empty() || line[0] == '/' || SameLine(line, kSpecsBorder) || BlankColumns(line) ||
           SameLine(line, kEmptyBoxLine);
}

} // namespace

constexpr std::string_view kPageHeader = "|          P E M A R I S   M O D U L E   S P E C I F I C A T I O N";
const char* const kSpecsPageHeader = kPageHeader.data();
const std::string kSpecsBorder = "+" + std::string(118, '-') + "+";
const char* const kSpecsSeparator = "+-----------------------------------------------------";

const TSpecsSectionKind& SpecsSectionKind(int kind) { return kKinds[kind >= 1 && kind <= 10 ? kind : 0]; }

std::string SpecsHeaderSourceName(std::string_view line) {
    // Returns "" when the label is missing. "SOURCE NAME:   MAIN.C  X" gives "   MAIN.C  X" after
    // the label, "MAIN.C  X" after the blanks, and "MAIN.C" before ListedSourceName.
    const size_t at = line.find("SOURCE NAME:");
    if (at == std::string_view::npos) return {};
    std::string_view rest = line.substr(at + 12);
    // The blanks between the label and the name are skipped: the name is
    // what follows them up to the next blank.
    size_t b = 0;
    while (b < rest.size() && rest[b] == ' ') ++b;
    rest = rest.substr(b);
    return ListedSourceName(rest.substr(0, rest.find(' ')));
}

TSpecsObjListing ReadSpecsObjListing(TListingLines lines) { return TSpecsObjReader(std::move(lines)).Finish(); }

TSpecsObjReader::TSpecsObjReader(TListingLines lines)
    : lines_(std::move(lines)), marked_(lines_.size(), 0), descriptorOf_(lines_.size(), -1) {}

void TSpecsObjReader::Line(std::string_view line) {
    // The three vectors grow together, so a line's index is the same in each.
    lines_.push_back(line);
    marked_.push_back(0);
    descriptorOf_.push_back(-1);
    Advance(false);
}

// The scan of a line reads up to six lines after it (a page header's
// seventh line names the source); a line is settled, to be kept or
// dropped, once the scan has passed the line after it (a page header
// removes the line before it). Neither waits for more at the last line.
// The cleaning only rewrites and moves lines the scan has left behind, so
// the order of the two steps makes no difference.
void TSpecsObjReader::Advance(bool last) {
    const size_t n = lines_.size();
    while (scan_ < n && (last || scan_ + 7 <= n)) ScanLine();
    while (clean_ < n && (last || clean_ + 2 <= scan_)) CleanLine();
}

void TSpecsObjReader::ScanLine() {
    const int n = static_cast<int>(lines_.size());
    const int i = static_cast<int>(scan_++);
    const std::string_view line = lines_[static_cast<size_t>(i)];
    if (Starts(line, kPageHeader)) {
        // A header too close to the end gets an empty line to read its name from.
        const std::string name = SpecsHeaderSourceName(i + 6 < n ? lines_[static_cast<size_t>(i + 6)] : "");
        // A header whose name differs from the last source's starts a new source and marks its own
        // lines, from the line before it through the name line.
        if (sourceNames_.empty() || sourceNames_.back() != name) {
            sourceNames_.push_back(name);
            for (int k = i - 1; k <= i + 6; ++k)
                if (k >= 0 && k < n) marked_[static_cast<size_t>(k)] = 1;
        }
        // The scan skips the header's seven lines, so none of them is taken for a border or title.
        scan_ = static_cast<size_t>(i) + 7;
        return;
    }
    if (!SameLine(line, kSpecsBorder) || i + 1 >= n) return;
    const std::string_view next = lines_[static_cast<size_t>(i + 1)];
    // A title before any page header is ignored, since it would have no source to belong to.
    if (next.empty() || next[0] == '/' || sourceNames_.empty()) return;
    const std::string_view title = LineFrom(next, 10);
    for (int kind = 1; kind <= 10; ++kind) {
        // The first kind whose title the line starts with wins; the title line is then rewritten
        // to the display name and remembered as the section's start, its lines settled later by
        // Finish.
        if (!Starts(title, kKinds[kind].title)) continue;
        descriptorOf_[static_cast<size_t>(i + 1)] = static_cast<int>(found_.size());
        found_.push_back({static_cast<int>(sourceNames_.size()) - 1, kind, 0, 0});
        lines_.Set(static_cast<size_t>(i + 1), kKinds[kind].displayName);
        break;
    }
}

// The lines that stay are kept, rewritten, within the lines read (a
// listing of hundreds of megabytes is not copied); lines before the first
// section go too.
void TSpecsObjReader::CleanLine() {
    const size_t i = clean_++;
    const std::string_view line = lines_[i];
    const int d = descriptorOf_[i];
    // A section's title line is never dropped; other marked or removable lines are.
    if (d < 0 && (marked_[i] || Removable(line))) return;
    // Until a title has been kept, kept_ stays 0, so every line before the first section goes.
    if (d < 0 && kept_ == 0) return;
    if (d < 0) {
        if (Starts(line, kSeparatorSource)) {
            // The separator that opens a source group becomes kSpecsSeparator, the line
            // FunctionReferenceNodes and SectionEntryNodes look for.
            lines_.Set(i, kSpecsSeparator);
        } else if (Starts(line, "| ") && line.size() >= 8 && line[7] == ':') {
            // The number moves to the front: characters 3 to 7, a blank, and
            // the text from the 9th.
            lines_.SetChar(i, 7, ' ');
            // "| 00123:text" becomes "| 00123 text", then "00123 text".
            lines_.DropFront(i, 2);
        }
    }
    // kept_ never passes i, so moving a line up never overwrites a line not yet cleaned.
    if (kept_ != i) lines_.MoveUp(kept_, i);
    descriptorOf_[kept_] = d;
    ++kept_;
}

TSpecsObjListing TSpecsObjReader::Finish() {
    TSpecsObjListing r;
    lines_.push_back("/"); // end mark
    marked_.push_back(0);
    descriptorOf_.push_back(-1);
    // With last set, scanning and cleaning run to the end without waiting.
    Advance(true);
    lines_.Truncate(kept_);
    descriptorOf_.resize(kept_);
    r.sourceNames = std::move(sourceNames_);
    r.lines = std::move(lines_);
    r.descriptorOf = std::move(descriptorOf_);
    marked_ = {};

    // Sections: first line and line count; a title alone is no section.
    const int m = static_cast<int>(r.lines.size());
    std::vector<int> starts;
    for (int i = 0; i < m; ++i)
        if (r.descriptorOf[static_cast<size_t>(i)] >= 0) starts.push_back(i);
    for (size_t s = 0; s < starts.size(); ++s) {
        const int at = starts[s];
        const int next = s + 1 < starts.size() ? starts[s + 1] : m;
        TSpecsObjDescriptor d = found_[static_cast<size_t>(r.descriptorOf[static_cast<size_t>(at)])];
        d.firstLine = at;
        d.lineCount = next - at;
        if (d.lineCount < 2) {
            r.descriptorOf[static_cast<size_t>(at)] = -1;
            continue;
        }
        r.descriptorOf[static_cast<size_t>(at)] = static_cast<int>(r.descriptors.size());
        r.descriptors.push_back(d);
    }
    return r;
}

TTreeLines SpecsObjSectionTree(const TSpecsObjListing& listing) {
    std::vector<TSectionRef> sections;
    for (const TSpecsObjDescriptor& d : listing.descriptors) sections.push_back({d.sourceIndex, d.kind});
    // SourceSectionTree groups the sections under their sources and labels them with the kind's
    // display name.
    return SourceSectionTree(sections, listing.sourceNames,
                             [](int kind) { return SpecsSectionKind(kind).displayName; });
}

std::vector<std::string> SpecsObjSectionMemo(const TSpecsObjListing& listing, int descriptor) {
    std::vector<std::string> memo;
    if (descriptor < 0 || descriptor >= static_cast<int>(listing.descriptors.size())) return memo;
    const TSpecsObjDescriptor& d = listing.descriptors[static_cast<size_t>(descriptor)];
    memo.reserve(static_cast<size_t>(d.lineCount));
    // Each memo line is the listing line with every "|" turned into a blank and trailing blanks
    // cut.
    for (int i = d.firstLine; i < d.firstLine + d.lineCount && i < static_cast<int>(listing.lines.size()); ++i) {
        std::string line(listing.lines[static_cast<size_t>(i)]);
        for (char& c : line)
            if (c == '|') c = ' ';
        line.resize(TrimRightView(line).size());
        memo.push_back(std::move(line));
    }
    return memo;
}

// The name is the memo line from offset 7 with its whitespace collapsed.
std::string SpecsEntryName(std::string_view memoLine) { return CollapseWhitespace(LineFrom(memoLine, 7)); }

// A separator is followed by its group line (level 0); each line after it up to the next separator
// is a reference (level 1). Lines before the first separator make no nodes, and each node's data
// is its memo index.
TTreeLines FunctionReferenceNodes(const std::vector<std::string>& memo) {
    TTreeLines nodes;
    bool group = false;
    const int n = static_cast<int>(memo.size());
    for (int i = 0; i + 1 < n; ++i) {
        if (Starts(memo[static_cast<size_t>(i)], kSpecsSeparator)) {
            ++i; // the group line is no reference of its own
            nodes.push_back({0, SpecsEntryName(memo[static_cast<size_t>(i)]), 9, 9, i});
            group = true;
        } else if (group) {
            nodes.push_back({1, SpecsEntryName(memo[static_cast<size_t>(i)]), 10, 10, i});
        }
    }
    return nodes;
}

TTreeLines SectionEntryNodes(const std::vector<std::string>& memo, int kind) {
    TTreeLines nodes;
    if (kind != 4 && kind != 6 && kind != 7 && kind != 10) return nodes;
    const int n = static_cast<int>(memo.size());
    for (int i = 0; i + 1 < n; ++i) {
        const std::string& line = memo[static_cast<size_t>(i)];
        // For test cases the separator may also stand at offset 7; each separator makes an entry
        // of the line after it.
        if (Starts(line, kSpecsSeparator) || (kind == 10 && Starts(LineFrom(line, 7), kSpecsSeparator)))
            nodes.push_back({0, SpecsEntryName(memo[static_cast<size_t>(i + 1)]), 11, 11, i + 1});
    }
    return nodes;
}

// Returns nullopt when those characters do not parse as an integer.
std::optional<int> MemoSourceLine(std::string_view memoLine) { return ParseInteger(LineRange(memoLine, 1, 5)); }

std::optional<TTextHit> FindReferenceInLine(std::string_view sourceLine, std::string_view memoLine) {
    std::string_view name = LineFrom(memoLine, 7);
    name = name.substr(0, name.find("\r\n"));
    if (name.empty()) return std::nullopt;
    // The name followed by "(" is tried first, with the hit covering the name alone. Otherwise the
    // name less its last character, trimmed, is searched: "Draw" in "p = Draw (x);" misses "Draw("
    // and finds "Dra" at 4, length 3.
    const size_t at = sourceLine.find(std::string(name) + "(");
    if (at != std::string_view::npos) return TTextHit{static_cast<int>(at), static_cast<int>(name.size())};
    const std::string_view shorter = TrimRightView(name.substr(0, name.size() - 1));
    if (shorter.empty()) return std::nullopt;
    const size_t at2 = sourceLine.find(shorter);
    if (at2 == std::string_view::npos) return std::nullopt;
    return TTextHit{static_cast<int>(at2), static_cast<int>(shorter.size())};
}

std::vector<TObjectEntry> PlainListingObjects(std::string_view text) {
    std::vector<TObjectEntry> entries;
    std::unordered_set<std::string> seen;
    int number = 0;
    // number counts every line from 1, so an entry keeps its line number in the text.
    ForEachListingLine(text, [&](std::string_view line) {
        ++number;
        if (!Starts(line, kObjectPrefix)) return;
        const size_t bar = line.rfind('|');
        std::string_view body = bar == std::string_view::npos ? line : line.substr(0, bar);
        body = body.size() > kObjectPrefix.size() ? body.substr(kObjectPrefix.size()) : std::string_view();
        std::string name(TrimRightView(body));
        // Names are compared in lower case, so only the first of names differing in letter case is
        // kept.
        if (!seen.insert(AnsiLowerCase(name)).second) return;
        entries.push_back({std::move(name), number});
    });
    return entries;
}

} // namespace pem
