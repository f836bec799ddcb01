#include "PostDocListing.h"

#include "BaseFileUtils.h"
#include "CharSet1252.h"
#include "SharedRoutinesCommon.h"

namespace pem {

namespace {

const char* const kTitles[] = {"",
                               "Interface  Structure",
                               "Procedural Structure",
                               "Decisional Structure",
                               "Data Flow  Structure",
                               "Used Data  Structure"};
const char* const kNativeExtensions[] = {".inf", ".prc", ".dec", ".dat", ".use"};
constexpr std::string_view kHeader = "/ Post Documentation of Program:";

bool Starts(std::string_view s, std::string_view prefix) { return LineStarts(s, prefix); }

std::string ReplaceBars(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c == '|') c = ' ';
    return s;
}

std::string Capitalized(std::string_view s) { return CapitalizeFirst(TrimView(s)); }

// Where a data-flow row's columns go.
enum TFlowGroup { kInputs, kPredicates, kOutputs };
const char* const kGroupNames[] = {"Inputs/Arguments", "Predicates", "Outputs/Results"};
const int kGroupImages[] = {1, 3, 2};

} // namespace

const char* const kPostDocHeader = kHeader.data();

const char* PostDocStructureTitle(int kind) { return kTitles[kind >= 1 && kind <= 5 ? kind : 0]; }

std::vector<std::string> PostDocListingFiles(const std::string& fileName, const std::string& languageCode,
                                             const TResolveFile& resolve) {
    if (SameText(ExtractFileExt(fileName), "." + languageCode)) return {fileName};
    std::vector<std::string> files;
    for (const char* ext : kNativeExtensions) {
        const std::string f = resolve(ChangeFileExt(fileName, ext));
        if (!f.empty()) files.push_back(f);
    }
    return files;
}

namespace {

bool BoxLine(std::string_view line) { return Starts(line, "+--"); }

// The source a structure header names.
std::string HeaderSourceName(std::string_view line) {
    const std::string_view rest = line.substr(kHeader.size());
    return ListedSourceName(TrimView(rest.substr(0, rest.find("Date:"))));
}

// The structure kind of a header: its third line cut before the source
// name and ":", from the 2nd character, trimmed, against the titles.
int StructureKind(std::string_view third, const std::string& name) {
    if (!name.empty()) third = third.substr(0, third.find(name));
    third = third.substr(0, third.find(':'));
    const std::string_view title = TrimView(LineFrom(third, 2));
    int found = 0;
    for (int kind = 1; kind <= 5; ++kind)
        if (title == kTitles[kind]) found = kind;
    return found;
}

} // namespace

TPostDocListing ReadPostDocListing(TListingLines lines) { return TPostDocReader(std::move(lines)).Finish(); }

TPostDocReader::TPostDocReader(TListingLines lines)
    : lines_(std::move(lines)), marked_(lines_.size(), 0), descriptorOf_(lines_.size(), -1) {}

void TPostDocReader::Line(std::string_view line) {
    lines_.push_back(line);
    marked_.push_back(0);
    descriptorOf_.push_back(-1);
    Advance(false);
}

// A structure header is read once every line its block reads has come; a
// line is settled by the first cleaning step once the scan has passed it
// (a header marks only lines after itself), and by the second once the
// line after it is settled by the first. The steps rewrite and move only
// lines the scan has left behind, so their order makes no difference.
void TPostDocReader::Advance(bool last) {
    const size_t n = lines_.size();
    while (scan_ < n) {
        if (!last && Starts(lines_[scan_], kHeader) && !HeaderReady()) break;
        ScanLine();
    }
    while (drop_ < scan_) DropLine();
    while (join_ < left_ && (last || join_ + 1 < left_)) JoinLine();
}

bool TPostDocReader::HeaderReady() {
    const size_t n = lines_.size();
    const size_t i = scan_;
    if (i + 2 >= n) return false;
    if (waitFor_ != i) {
        waitFor_ = i;
        waitAt_ = i + 3;
        waitStep_ = 0;
        waitFlow_ = StructureKind(lines_[i + 2], HeaderSourceName(lines_[i])) == 4;
    }
    if (waitStep_ == 0) {
        while (waitAt_ < n && !BoxLine(lines_[waitAt_]) && !Starts(lines_[waitAt_], kHeader)) ++waitAt_;
        if (waitAt_ >= n) return false;
        // A header without a box ends its description at the next header.
        if (waitFlow_ || !BoxLine(lines_[waitAt_])) return true;
        waitStep_ = 1;
    }
    if (waitStep_ == 1) {
        while (waitAt_ < n && BoxLine(lines_[waitAt_])) ++waitAt_;
        if (waitAt_ >= n) return false;
        waitStep_ = 2;
    }
    return waitAt_ + 1 < n;
}

void TPostDocReader::ScanLine() {
    const int n = static_cast<int>(lines_.size());
    const int i = static_cast<int>(scan_++);
    const auto at = [this, n](int k) -> std::string_view {
        return k >= 0 && k < n ? lines_[static_cast<size_t>(k)] : std::string_view();
    };
    const std::string_view line = lines_[static_cast<size_t>(i)];
    if (!Starts(line, kHeader)) return;
    const std::string name = HeaderSourceName(line);
    if (sourceNames_.empty() || sourceNames_.back() != name) sourceNames_.push_back(name);
    TSpecsDescriptor d;
    d.sourceIndex = static_cast<int>(sourceNames_.size()) - 1;
    // The title: the third header line before the source name and ":".
    d.kind = StructureKind(at(i + 2), name);
    if (i + 2 < n) marked_[static_cast<size_t>(i + 2)] = 1;
    // The description, up to the first box. A header whose box is missing
    // ends its description at the next header: running on to the next box
    // would give every such header the rest of the listing, which for a
    // listing of many of them outgrows the memory.
    int k = i + 3;
    for (bool first = true; k < n && !BoxLine(at(k)) && !Starts(at(k), kHeader); ++k, first = false) {
        const std::string_view l = at(k);
        const int len = static_cast<int>(l.size());
        if (!first) d.description += "\r\n";
        d.description += std::string(TrimView(LineRange(l, 2, len - 2)));
        marked_[static_cast<size_t>(k)] = 1;
    }
    // The column header between the box lines.
    if (d.kind != 4 && k < n && BoxLine(at(k))) {
        while (k < n && BoxLine(at(k))) marked_[static_cast<size_t>(k++)] = 1;
        if (k < n) {
            d.columnHeader = ReplaceBars(at(k));
            marked_[static_cast<size_t>(k)] = 1;
            if (BoxLine(at(k + 1))) marked_[static_cast<size_t>(k + 1)] = 1;
        }
    }
    descriptorOf_[static_cast<size_t>(i)] = static_cast<int>(found_.size());
    found_.push_back(std::move(d));
}

// Both steps keep the lines within the lines read (a listing of hundreds of
// megabytes is not copied).
void TPostDocReader::DropLine() {
    static const std::string dashes(37, '-');
    const size_t i = drop_++;
    const std::string_view line = lines_[i];
    const int d = descriptorOf_[i];
    if (d < 0 && (marked_[i] || line.empty())) return;
    if (d < 0 && BoxLine(line)) lines_.Set(i, dashes);
    if (left_ != i) lines_.MoveUp(left_, i);
    descriptorOf_[left_] = d;
    ++left_;
}

void TPostDocReader::JoinLine() {
    const size_t i = join_++;
    const int d = descriptorOf_[i];
    if (d < 0 && i + 1 < left_ && SameLine(lines_[i], lines_[i + 1])) return;
    if (d < 0 && kept_ == 0) return;
    if (kept_ != i) lines_.MoveUp(kept_, i);
    descriptorOf_[kept_] = d;
    ++kept_;
}

TPostDocListing TPostDocReader::Finish() {
    TPostDocListing r;
    Advance(true);
    lines_.Truncate(kept_);
    descriptorOf_.resize(kept_);
    r.sourceNames = std::move(sourceNames_);
    r.lines = std::move(lines_);
    r.descriptorOf = std::move(descriptorOf_);
    marked_ = {};

    // Each structure runs from the line after its header to the next one.
    const int total = static_cast<int>(r.lines.size());
    int last = -1;
    for (int i = 0; i <= total; ++i) {
        if (i < total && r.descriptorOf[static_cast<size_t>(i)] < 0) continue;
        if (last >= 0) r.descriptors.back().lineCount = i - last - 1;
        if (i == total) break;
        TSpecsDescriptor d = std::move(found_[static_cast<size_t>(r.descriptorOf[static_cast<size_t>(i)])]);
        d.firstLine = i + 1;
        r.descriptorOf[static_cast<size_t>(i)] = static_cast<int>(r.descriptors.size());
        r.descriptors.push_back(std::move(d));
        last = i;
    }
    return r;
}

TTreeLines PostDocStructureTree(const TPostDocListing& listing) {
    std::vector<TSectionRef> sections;
    for (const TSpecsDescriptor& d : listing.descriptors) sections.push_back({d.sourceIndex, d.kind});
    return SourceSectionTree(sections, listing.sourceNames, [](int kind) { return PostDocStructureTitle(kind); });
}

std::vector<std::string> PostDocStructureMemo(const TPostDocListing& listing, int descriptor) {
    std::vector<std::string> memo;
    if (descriptor < 0 || descriptor >= static_cast<int>(listing.descriptors.size())) return memo;
    const TSpecsDescriptor& d = listing.descriptors[static_cast<size_t>(descriptor)];
    for (int i = d.firstLine; i < d.firstLine + d.lineCount && i < static_cast<int>(listing.lines.size()); ++i)
        memo.push_back(ReplaceBars(listing.lines[static_cast<size_t>(i)]));
    return memo;
}

std::string PostDocHeaderText(const TSpecsDescriptor& d) { return std::string(44, '-') + "\r\n" + d.columnHeader; }

namespace {

// Kind 3: the nesting level in characters 1 to 3 places each decision.
void DecisionNodes(const std::vector<std::string>& memo, TTreeLines& nodes) {
    int prevLevel = -1, prevDepth = -1;
    for (size_t i = 0; i + 1 < memo.size(); ++i) {
        if (!Starts(memo[i], "-")) continue;
        const std::string& l = memo[i + 1];
        const std::optional<int> level = ParseInteger(LineRange(l, 1, 3));
        if (!level) continue;
        const std::string_view name8 = TrimView(LineRange(l, 11, 18));
        const std::string name =
            name8.empty() ? "<..Sequence ..>" : Capitalized(name8) + ":" + Capitalized(LineFrom(l, 19));
        int depth;
        if (*level > prevLevel) {
            depth = prevDepth + 1;
            // A "?" for each level skipped.
            for (int skip = prevLevel + 1; skip < *level; ++skip) nodes.push_back({depth++, "?", 11, 11, -1});
        } else if (*level == prevLevel) {
            depth = prevDepth;
        } else {
            // A sibling of the previous entry's parent; never beside the
            // structure node itself.
            depth = prevDepth > 0 ? prevDepth - 1 : 0;
        }
        nodes.push_back({depth, name, 11, 11, static_cast<int>(i + 1)});
        prevLevel = *level;
        prevDepth = depth;
    }
}

// Kind 4: each entry with the inputs, predicates and outputs of its rows.
void DataFlowNodes(const std::vector<std::string>& memo, bool compressed, TTreeLines& nodes) {
    const int n = static_cast<int>(memo.size());
    int i = 0;
    while (i <= n - 6) {
        if (!Starts(memo[static_cast<size_t>(i)], "-")) {
            ++i;
            continue;
        }
        const std::string& first = memo[static_cast<size_t>(i + 1)];
        nodes.push_back({0, std::string(TrimView(StrAfterFirst(first, ":"))), 0, 0, i + 1});
        std::vector<TTreeLines> groups(3);
        std::vector<int> order; // groups in the order of their first use
        int k = i + 5;
        for (; k < n && !Starts(memo[static_cast<size_t>(k)], "-"); ++k) {
            const std::string& row = memo[static_cast<size_t>(k)];
            const std::string_view columns[] = {TrimView(LineRange(row, 1, 32)), TrimView(LineRange(row, 33, 61)),
                                                TrimView(LineRange(row, 62, 93))};
            for (int g : {kInputs, kPredicates, kOutputs}) {
                if (columns[g].empty()) continue;
                if (groups[static_cast<size_t>(g)].empty()) order.push_back(g);
                groups[static_cast<size_t>(g)].push_back(
                    {compressed ? 1 : 2, std::string(columns[g]), kGroupImages[g], kGroupImages[g], k});
            }
        }
        for (int g : order) {
            if (!compressed) nodes.push_back({1, kGroupNames[g], kGroupImages[g], kGroupImages[g], -1});
            for (auto& node : groups[static_cast<size_t>(g)]) nodes.push_back(std::move(node));
        }
        // The scan goes on at the line that ended the rows.
        i = k;
    }
}

} // namespace

TTreeLines PostDocEntryNodes(const std::vector<std::string>& memo, int kind, bool compressed) {
    TTreeLines nodes;
    switch (kind) {
    case 1:
    case 2:
        for (size_t i = 0; i + 1 < memo.size(); ++i) {
            if (!Starts(memo[i], "-")) continue;
            const std::string& l = memo[i + 1];
            const std::string name = kind == 1 ? Capitalized(LineFrom(l, 24))
                                               : Capitalized(LineRange(l, 11, 19)) + ":" + Capitalized(LineFrom(l, 20));
            nodes.push_back({0, name, 0, 0, static_cast<int>(i + 1)});
        }
        break;
    case 3: DecisionNodes(memo, nodes); break;
    case 4: DataFlowNodes(memo, compressed, nodes); break;
    default: break;
    }
    return nodes;
}

std::optional<int> PostDocEntrySourceLine(std::string_view memoLine, int kind) {
    if (kind == 1 || kind == 2) return ParseInteger(LineRange(memoLine, 2, 6));
    if (kind == 3) return ParseInteger(LineRange(memoLine, 5, 9));
    return std::nullopt;
}

} // namespace pem
