#include "DefiListing.h"

#include "CharSet1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <unordered_map>

namespace pem {

namespace {

constexpr std::string_view kSourcePrefix = "|   SOURCE: ";
constexpr std::string_view kStatisticsPrefix = "|   Number of major Rule Violations =";
constexpr int kStatisticsLines = 10; // the line itself and the nine after it

bool Starts(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// 1 problem, 2 deficiency, 3 warning; 0 for any other line.
int ItemKind(std::string_view line) {
    if (line.size() < 6 || line[0] != '|' || line[1] != ' ') return 0;
    const std::string_view tag = line.substr(2, 4);
    if (tag == "PROB") return 1;
    if (tag == "DEFI") return 2;
    if (tag == "WARN") return 3;
    return 0;
}

// The text after the first "|" from `from` on and before the next "|",
// trimmed.
std::string_view BetweenBars(std::string_view s) {
    const size_t bar = s.find('|');
    if (bar == std::string_view::npos) return {};
    s = s.substr(bar + 1);
    return TrimView(s.substr(0, s.find('|')));
}

std::string_view RuleName(std::string_view line) { return BetweenBars(line.substr(6)); }

// The code page's case folding as a table, so that a name is folded a
// byte at a time without a call per byte.
const std::array<unsigned char, 256>& FoldTable() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (size_t c = 0; c < t.size(); ++c) t[c] = static_cast<unsigned char>(AnsiLowerChar(static_cast<char>(c)));
        return t;
    }();
    return table;
}

// Names that differ only in letter case are one name: hashed and compared
// folded, without making the folded text.
struct TFoldedHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const {
        const auto& fold = FoldTable();
        uint64_t h = 14695981039346656037ull; // FNV-1a
        for (const char c : s) h = (h ^ fold[static_cast<unsigned char>(c)]) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};
struct TFoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        if (a.size() != b.size()) return false;
        const auto& fold = FoldTable();
        for (size_t i = 0; i < a.size(); ++i)
            if (fold[static_cast<unsigned char>(a[i])] != fold[static_cast<unsigned char>(b[i])]) return false;
        return true;
    }
};

struct TSpellingHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// A list of distinct names (ignoring case, the first spelling kept), sorted
// once at the end. A name met again costs a lookup of its spelling, no copy;
// only a spelling not met before is looked up folded.
class TNameCollector {
public:
    // The name's index in collection order; added tells whether it is new.
    int Add(std::string_view name, bool& added) {
        added = false;
        if (const auto it = spellings_.find(name); it != spellings_.end()) return it->second;
        int i;
        if (const auto it = index_.find(name); it != index_.end()) {
            i = it->second;
        } else {
            i = static_cast<int>(names_.size());
            index_.emplace(std::string(name), i);
            names_.emplace_back(name);
            added = true;
        }
        spellings_.emplace(std::string(name), i);
        return i;
    }
    // The names sorted; order[k] is the collection index of sorted name k.
    std::vector<std::string> Sorted(std::vector<int>* order = nullptr) {
        std::vector<int> o(names_.size());
        std::iota(o.begin(), o.end(), 0);
        std::sort(o.begin(), o.end(), [this](int a, int b) {
            return AnsiCompareText(names_[static_cast<size_t>(a)], names_[static_cast<size_t>(b)]) < 0;
        });
        std::vector<std::string> sorted;
        sorted.reserve(o.size());
        for (int i : o) sorted.push_back(std::move(names_[static_cast<size_t>(i)]));
        if (order) *order = std::move(o);
        return sorted;
    }

private:
    std::vector<std::string> names_;
    std::unordered_map<std::string, int, TFoldedHash, TFoldedEqual> index_;
    std::unordered_map<std::string, int, TSpellingHash, std::equal_to<>> spellings_;
};

} // namespace

const char* const kDefiStatisticsMissing =
    "Statistical data is not available.\r\nThe DEFI listing was incomplete\r\nProbably embedded binary zeros can be "
    "found\r\nin a source program literal\r\n";
const char* const kDefiStatisticsWarning = "Probably embedded binary zeros can be found in a source program literal";

void TDefiDescriptor::SetLastLine(int line) {
    lastLine = line;
    if (firstLine == -1) firstLine = line;
}

std::string DefiSourceName(std::string_view line) {
    std::string_view name = line.substr(std::min(line.size(), kSourcePrefix.size()));
    name = name.substr(0, name.find("PAGE:"));
    name = TrimView(name.substr(0, name.find('|')));
    if (const size_t bs = name.find('\\'); bs != std::string_view::npos) return std::string(name.substr(bs + 1));
    if (const size_t sl = name.find('/'); sl != std::string_view::npos) return std::string(name.substr(sl + 1));
    return std::string(name);
}

int IndexOfSortedName(const std::vector<std::string>& names, std::string_view name) {
    size_t lo = 0, hi = names.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const int c = AnsiCompareText(names[mid], name);
        if (c == 0) return static_cast<int>(mid);
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

const char* DefiKindName(int kind) {
    switch (kind) {
    case 1: return "Problems";
    case 2: return "Defi's";
    case 3: return "Warnings";
    default: return "";
    }
}

namespace {

// Reads the listing line by line in one pass: sources and rules are
// collected as they come and sorted at the end, the items' indexes then
// mapped to the sorted lists.
class TDefiReader {
public:
    explicit TDefiReader(bool refuseDuplicates) : refuse_(refuseDuplicates) {}

    void Line(std::string_view line) {
        if (first_) {
            first_ = false;
            if (Starts(line, "/")) return; // a first line beginning with "/" is not read
        }
        if (collect_ > 0) {
            --collect_;
            Collect(line);
        }
        if (Starts(line, kSourcePrefix)) {
            open_ = false;
            const std::string name = DefiSourceName(line);
            bool added = false;
            const int index = sources_.Add(name, added);
            if (added) statisticsOf_.push_back(-1);
            // Items belong to the source named; statistics to the source
            // taken up, which a refused name leaves as it was.
            itemSource_ = index;
            if (added || !refuse_) {
                statisticsSource_ = index;
                pending_ = false;
            } else if (pending_) {
                pending_ = false;
                r_.duplicateSources.push_back(name);
            }
        } else if (const int kind = ItemKind(line); kind != 0) {
            latest_ = -1;
            bool added = false;
            const int rule = rules_.Add(RuleName(line), added);
            if (itemSource_ < 0) return; // an item before any source
            TDefiDescriptor d;
            d.kind = static_cast<unsigned char>(kind);
            d.sourceIndex = itemSource_;
            d.ruleIndex = rule;
            r_.items.push_back(d);
            latest_ = static_cast<int>(r_.items.size()) - 1;
        } else if (Starts(line, kStatisticsPrefix)) {
            r_.statistics.emplace_back();
            pending_ = false;
            open_ = true;
            collect_ = kStatisticsLines - 1;
            Collect(line);
            if (statisticsSource_ >= 0)
                statisticsOf_[static_cast<size_t>(statisticsSource_)] = static_cast<int>(r_.statistics.size()) - 1;
        } else if (latest_ >= 0) {
            if (const std::optional<int> number = ParseInteger(LineRange(line, 2, 8)))
                r_.items[static_cast<size_t>(latest_)].SetLastLine(*number);
        }
    }

    TDefiListing Finish() {
        std::vector<int> sourceOrder, ruleOrder;
        r_.sourceNames = sources_.Sorted(&sourceOrder);
        r_.ruleNames = rules_.Sorted(&ruleOrder);
        const std::vector<int> sourceAt = Positions(sourceOrder), ruleAt = Positions(ruleOrder);
        r_.sourceStatistics.reserve(sourceOrder.size());
        for (int collected : sourceOrder) r_.sourceStatistics.push_back(statisticsOf_[static_cast<size_t>(collected)]);
        // One pass from the last item back: the indexes into the sorted
        // lists, and items without a line number show the lines of the item
        // after them.
        for (size_t i = r_.items.size(); i-- > 0;) {
            TDefiDescriptor& d = r_.items[i];
            d.sourceIndex = sourceAt[static_cast<size_t>(d.sourceIndex)];
            d.ruleIndex = ruleAt[static_cast<size_t>(d.ruleIndex)];
            if (d.firstLine == -1 && i + 1 < r_.items.size()) d.firstLine = d.lastLine = r_.items[i + 1].lastLine;
        }
        return std::move(r_);
    }

private:
    // The statistics text's part of a line: between its first two bars.
    void Collect(std::string_view line) {
        const std::string_view part = BetweenBars(line);
        if (part.empty()) return;
        std::string& text = r_.statistics.back();
        if (!text.empty()) text += "\r\n";
        text += part;
        // The block counts as the text a header clears until a header came.
        if (open_) pending_ = true;
    }
    // For each collected index, its place in the sorted order.
    static std::vector<int> Positions(const std::vector<int>& order) {
        std::vector<int> at(order.size());
        for (size_t k = 0; k < order.size(); ++k) at[static_cast<size_t>(order[k])] = static_cast<int>(k);
        return at;
    }

    bool refuse_;
    bool first_ = true;
    TDefiListing r_;
    TNameCollector sources_, rules_;
    std::vector<int> statisticsOf_; // per collected source
    int itemSource_ = -1, statisticsSource_ = -1;
    int latest_ = -1;      // the item source line numbers go to
    int collect_ = 0;      // lines still to collect into the statistics
    bool pending_ = false; // statistics text collected since the last source taken up
    bool open_ = false;    // no source header since the statistics line
};

} // namespace

struct TDefiListingReader::TImpl : TDefiReader {
    using TDefiReader::TDefiReader;
};

TDefiListingReader::TDefiListingReader(bool refuseDuplicateSources)
    : impl_(std::make_unique<TImpl>(refuseDuplicateSources)) {}
TDefiListingReader::~TDefiListingReader() = default;
void TDefiListingReader::Line(std::string_view line) { impl_->Line(line); }
TDefiListing TDefiListingReader::Finish() { return impl_->Finish(); }

TDefiListing ReadDefiListing(std::string_view text, bool refuseDuplicateSources) {
    TDefiReader reader(refuseDuplicateSources);
    ForEachListingLine(text, [&reader](std::string_view line) { reader.Line(line); });
    return reader.Finish();
}

TDefiListing ReadDefiListingFile(const std::string& fileName, bool refuseDuplicateSources) {
    TDefiReader reader(refuseDuplicateSources);
    ForEachFileLine(fileName, [&reader](std::string_view line) { reader.Line(line); });
    return reader.Finish();
}

bool DefiStatistics(const TDefiListing& listing, int sourceIndex, std::string& text) {
    const int s = sourceIndex >= 0 && sourceIndex < static_cast<int>(listing.sourceStatistics.size())
                      ? listing.sourceStatistics[static_cast<size_t>(sourceIndex)]
                      : -1;
    if (s < 0 || s >= static_cast<int>(listing.statistics.size())) {
        text = kDefiStatisticsMissing;
        return false;
    }
    text = listing.statistics[static_cast<size_t>(s)];
    return true;
}

std::string DefiItemName(const TDefiDescriptor& item) {
    std::string name = std::to_string(item.firstLine);
    if (item.lastLine != item.firstLine) name += "-" + std::to_string(item.lastLine);
    return name;
}

int TDefiTree::Image(size_t i) const {
    switch (Nodes[i].what) {
    case TDefiTreeNode::Source: return 7;
    case TDefiTreeNode::Kind: return 5;
    case TDefiTreeNode::Rule: return 9;
    default: return 11;
    }
}

int TDefiTree::SelectedImage(size_t i) const {
    switch (Nodes[i].what) {
    case TDefiTreeNode::Source: return 8;
    case TDefiTreeNode::Kind: return 6;
    default: return Image(i);
    }
}

std::string TDefiTree::Text(size_t i) const {
    const TDefiTreeNode& n = Nodes[i];
    const auto name = [](const std::vector<std::string>& names, int k) {
        return k >= 0 && k < static_cast<int>(names.size()) ? names[static_cast<size_t>(k)] : std::string();
    };
    switch (n.what) {
    case TDefiTreeNode::Source: return name(listing_->sourceNames, n.value);
    case TDefiTreeNode::Kind: return DefiKindName(n.value);
    case TDefiTreeNode::Rule: return name(listing_->ruleNames, n.value);
    default: return DefiItemName(listing_->items[static_cast<size_t>(n.value)]);
    }
}

namespace {

using TItems = std::vector<TDefiDescriptor>;
constexpr size_t kKinds = 4; // the range of an item's kind

// Stable counting sort of from into to by key (each in [0, range), range
// itself for an item outside it); false, to undefined, when an item's key
// is outside.
template <class Key> bool DistributeItems(const TItems& from, TItems& to, size_t range, Key key) {
    std::vector<size_t> next(range + 1, 0);
    for (const TDefiDescriptor& d : from) {
        const size_t k = key(d);
        if (k >= range) return false;
        ++next[k + 1];
    }
    for (size_t k = 1; k < range; ++k) next[k] += next[k - 1];
    to.resize(from.size());
    for (const TDefiDescriptor& d : from) to[next[key(d)]++] = d;
    return true;
}

// The run of items from first on that SortItems left equal in all keys but
// the first line, sorted by its first lines; returns its end.
TItems::iterator SortRun(TItems::iterator first, TItems::iterator end, TDefiGrouping grouping) {
    const bool bySource = grouping == TDefiGrouping::BySource;
    auto last = first + 1;
    while (last != end && last->sourceIndex == first->sourceIndex && last->kind == first->kind &&
           (bySource || last->ruleIndex == first->ruleIndex))
        ++last;
    const auto byFirstLine = [](const TDefiDescriptor& a, const TDefiDescriptor& b) {
        return a.firstLine < b.firstLine;
    };
    if (!std::is_sorted(first, last, byFirstLine)) std::stable_sort(first, last, byFirstLine);
    return last;
}

// Sorts the items stably by the grouping's keys (source, kind and first
// line; kind, rule, source and first line; rule, kind, source and first
// line). All keys but the first line have the small ranges of the kinds,
// the sources and the rules: the items are distributed by them, the least
// significant first, and then each run of items equal in them is sorted by
// its first lines (SortRun), a run already in order (as a listing gives its
// items) costing one look. An item whose index lies outside the name lists
// is sorted whole here, by comparing the keys.
void SortItems(TDefiListing& listing, TDefiGrouping grouping) {
    TItems& items = listing.items;
    const size_t sources = listing.sourceNames.size(), rules = listing.ruleNames.size();
    const auto bounded = [](int v, size_t range) {
        return v >= 0 && static_cast<size_t>(v) < range ? static_cast<size_t>(v) : range;
    };
    const auto source = [&](const TDefiDescriptor& d) { return bounded(d.sourceIndex, sources); };
    const auto rule = [&](const TDefiDescriptor& d) { return bounded(d.ruleIndex, rules); };
    const auto kind = [](const TDefiDescriptor& d) { return std::min<size_t>(d.kind, kKinds); };
    // Two small keys as one: outer * inner range + inner, the whole range
    // for either outside its own.
    const auto pair = [](size_t outer, size_t outerRange, size_t inner, size_t innerRange) {
        return outer < outerRange && inner < innerRange ? outer * innerRange + inner : outerRange * innerRange;
    };

    TItems sorted, spare;
    bool distributed = false;
    switch (grouping) {
    case TDefiGrouping::BySource:
        distributed = DistributeItems(items, sorted, sources * kKinds, [&](const TDefiDescriptor& d) {
            return pair(source(d), sources, kind(d), kKinds);
        });
        break;
    case TDefiGrouping::ByLevel:
        distributed = DistributeItems(items, spare, sources, source) &&
                      DistributeItems(spare, sorted, kKinds * rules, [&](const TDefiDescriptor& d) {
                          return pair(kind(d), kKinds, rule(d), rules);
                      });
        break;
    case TDefiGrouping::ByRuleName:
        distributed = DistributeItems(items, spare, sources, source) &&
                      DistributeItems(spare, sorted, rules * kKinds, [&](const TDefiDescriptor& d) {
                          return pair(rule(d), rules, kind(d), kKinds);
                      });
        break;
    }
    spare = {};
    if (!distributed) {
        const auto key = [grouping](const TDefiDescriptor& d) {
            switch (grouping) {
            case TDefiGrouping::BySource: return std::array<int, 4>{d.sourceIndex, d.kind, d.firstLine, 0};
            case TDefiGrouping::ByLevel: return std::array<int, 4>{d.kind, d.ruleIndex, d.sourceIndex, d.firstLine};
            case TDefiGrouping::ByRuleName:
                return std::array<int, 4>{d.ruleIndex, d.kind, d.sourceIndex, d.firstLine};
            }
            return std::array<int, 4>{};
        };
        std::stable_sort(items.begin(), items.end(),
                         [&key](const TDefiDescriptor& a, const TDefiDescriptor& b) { return key(a) < key(b); });
        return;
    }
    items = std::move(sorted);
}

} // namespace

void GroupDefis(TDefiListing& listing, TDefiGrouping grouping, TDefiTree& tree) {
    SortItems(listing, grouping);
    auto& items = listing.items;

    using W = TDefiTreeNode::TWhat;
    std::vector<W> levels;
    switch (grouping) {
    case TDefiGrouping::BySource: levels = {W::Source, W::Kind, W::Rule}; break;
    case TDefiGrouping::ByLevel: levels = {W::Kind, W::Rule, W::Source}; break;
    case TDefiGrouping::ByRuleName: levels = {W::Rule, W::Source}; break;
    }
    const auto value = [](W w, const TDefiDescriptor& d) {
        return w == W::Source ? d.sourceIndex : w == W::Kind ? int(d.kind) : d.ruleIndex;
    };

    tree.Nodes.clear();
    // At most a node per level and one for each item; pages never written
    // cost nothing, a vector grown on the way would be copied.
    tree.Nodes.reserve(items.size() * (levels.size() + 1));
    int lastItem = -1; // the item node added last under the current group
    std::array<int, 3> previous{};
    // Each run is put in order just before its nodes are made, while its
    // items are still at hand.
    size_t runEnd = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i == runEnd) {
            const auto at = items.begin() + static_cast<std::ptrdiff_t>(i);
            runEnd = static_cast<size_t>(SortRun(at, items.end(), grouping) - items.begin());
        }
        const TDefiDescriptor& d = items[i];
        bool fresh = i == 0;
        for (size_t l = 0; l < levels.size(); ++l) {
            const W w = levels[l];
            const int v = value(w, d);
            fresh = fresh || v != previous[l];
            previous[l] = v;
            if (!fresh) continue;
            tree.Nodes.push_back({w, static_cast<unsigned char>(l), v, w == W::Source ? static_cast<int>(i) : -1});
            lastItem = -1;
        }
        // An item named as the item node before it under the same group (the
        // same first and last lines) makes no node.
        if (lastItem >= 0 && items[static_cast<size_t>(lastItem)].firstLine == d.firstLine &&
            items[static_cast<size_t>(lastItem)].lastLine == d.lastLine)
            continue;
        tree.Nodes.push_back(
            {W::Item, static_cast<unsigned char>(levels.size()), static_cast<int>(i), static_cast<int>(i)});
        lastItem = static_cast<int>(i);
    }
}

TTreeLines GroupDefis(TDefiListing& listing, TDefiGrouping grouping) {
    TDefiTree tree(listing);
    GroupDefis(listing, grouping, tree);
    return TreeLinesOf(tree);
}

} // namespace pem
