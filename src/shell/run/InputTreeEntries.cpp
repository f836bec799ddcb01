/*
 * Keeps key/value entries in their insertion order in a vector and answers look-ups through two
 * hash indexes, one on the upper-cased key and one on the exact value. Each index is built by its
 * first ValueOf or KeyOf call. Clear, Sort and SetLines go through Changed, which drops both
 * indexes so they are rebuilt on demand, while Add extends an index already built. Sort orders the
 * entries by their full "key=value" text without building those lines.
 */
#include "InputTreeEntries.h"

#include "CharSet1252.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pem {

void TInputTreeEntries::Clear() {
    entries_.clear();
    Changed();
}

// The stored positions would point at the wrong entries after a reorder or reload, so both indexes
// are emptied and marked unbuilt.
void TInputTreeEntries::Changed() {
    byKey_.clear();
    byValue_.clear();
    byKeyBuilt_ = byValueBuilt_ = false;
}

void TInputTreeEntries::Add(std::string key, std::string value) {
    entries_.push_back({std::move(key), std::move(value)});
    // An index already built takes the entry; emplace keeps the first of a key.
    const TInputTreeEntry& e = entries_.back();
    if (byKeyBuilt_) byKey_.emplace(AsciiUpperCase(e.key), static_cast<int>(entries_.size()) - 1);
    if (byValueBuilt_) byValue_.emplace(e.value, static_cast<int>(entries_.size()) - 1);
}

bool TInputTreeEntries::AddLine(const std::string& line) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) return false;
    // Only the first "=" splits: "A=B=C" gives key "A" and value "B=C".
    Add(line.substr(0, eq), line.substr(eq + 1));
    return true;
}

const std::string* TInputTreeEntries::ValueOf(const std::string& key) const {
    // The const look-up fills the mutable index on first use. Because emplace keeps the first
    // position of a key, duplicate keys resolve to the earliest entry.
    if (!byKeyBuilt_) {
        byKey_.reserve(entries_.size());
        for (size_t i = 0; i < entries_.size(); ++i) byKey_.emplace(AsciiUpperCase(entries_[i].key), static_cast<int>(i));
        byKeyBuilt_ = true;
    }
    const auto it = byKey_.find(AsciiUpperCase(key));
    // The pointer aims into entries_, so a later Add (vector growth), Sort, SetLines or Clear
    // invalidates it.
    return it == byKey_.end() ? nullptr : &entries_[static_cast<size_t>(it->second)].value;
}

const std::string* TInputTreeEntries::KeyOf(const std::string& value) const {
    if (!byValueBuilt_) {
        byValue_.reserve(entries_.size());
        for (size_t i = 0; i < entries_.size(); ++i) byValue_.emplace(entries_[i].value, static_cast<int>(i));
        byValueBuilt_ = true;
    }
    const auto it = byValue_.find(value);
    return it == byValue_.end() ? nullptr : &entries_[static_cast<size_t>(it->second)].key;
}

namespace {
// Byte order of "key=value" without building the line: the texts are
// compared piece by piece, key, "=" and value.
bool LineLess(const TInputTreeEntry& a, const TInputTreeEntry& b) {
    struct TLine {
        std::string_view parts[3];
    };
    const TLine la{{a.key, "=", a.value}}, lb{{b.key, "=", b.value}};
    size_t pa = 0, pb = 0; // the part
    size_t ia = 0, ib = 0; // the place in it
    for (;;) {
        while (pa < 3 && ia == la.parts[pa].size()) ++pa, ia = 0;
        while (pb < 3 && ib == lb.parts[pb].size()) ++pb, ib = 0;
        // A line whose parts run out first is a prefix of the other and sorts before it. Both
        // ending together means equal, which returns false. Example: "SRC1=a" against "SRC1=ab"
        // gives true.
        if (pa == 3 || pb == 3) return pa == 3 && pb != 3;
        // The comparison takes the longest stretch both current parts still share, so lines whose
        // parts end at different places still compare correctly, such as key "AB" against key "A"
        // followed by "=".
        const size_t n = std::min(la.parts[pa].size() - ia, lb.parts[pb].size() - ib);
        const int c = std::memcmp(la.parts[pa].data() + ia, lb.parts[pb].data() + ib, n);
        if (c != 0) return c < 0;
        ia += n;
        ib += n;
    }
}
} // namespace

void TInputTreeEntries::Sort() {
    // The places are sorted and the entries moved once into their order.
    std::vector<std::uint32_t> order(entries_.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    // stable_sort keeps equal lines in their input order, and only 32-bit positions are moved
    // while sorting.
    std::stable_sort(order.begin(), order.end(),
                     [this](std::uint32_t a, std::uint32_t b) { return LineLess(entries_[a], entries_[b]); });
    std::vector<TInputTreeEntry> sorted;
    sorted.reserve(entries_.size());
    for (const std::uint32_t i : order) sorted.push_back(std::move(entries_[i]));
    entries_ = std::move(sorted);
    Changed();
}

TStringList TInputTreeEntries::Lines() const {
    TStringList lines;
    lines.Items().reserve(entries_.size());
    for (const auto& e : entries_) lines.Items().push_back({e.Line(), nullptr});
    return lines;
}

void TInputTreeEntries::SetLines(const TStringList& lines) {
    entries_.clear();
    entries_.reserve(static_cast<size_t>(lines.Count()));
    for (const auto& item : lines) {
        const auto eq = item.s.find('=');
        if (eq != std::string::npos) entries_.push_back({item.s.substr(0, eq), item.s.substr(eq + 1)});
    }
    Changed();
}

bool TInputTreeEntries::SplitKey(const std::string& key, std::string& kind, std::string& number) {
    size_t i = 0;
    while (i < key.size() && ((key[i] >= 'A' && key[i] <= 'Z') || (key[i] >= 'a' && key[i] <= 'z'))) ++i;
    // At least one letter is needed, and at least one character after the letters. "SRC" and
    // "0012" both fail, while "SRC0012" gives "SRC" and "0012"; on failure kind and number are
    // left untouched.
    if (i == 0 || i == key.size()) return false;
    for (size_t j = i; j < key.size(); ++j)
        if (key[j] < '0' || key[j] > '9') return false;
    kind = key.substr(0, i);
    number = key.substr(i);
    return true;
}

} // namespace pem
