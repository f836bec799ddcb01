/*
 * Keeps name=value lines sorted by name with letter case ignored, and finds names through a
 * lower-cased index that each change drops and the next look-up rebuilds. Assign sorts only when
 * needed; SetValue rewrites a line in place through the index or inserts one at its sorted place;
 * SetValues applies all pairs to a copy and hands it to Assign for a single sort.
 */
#include "NewFileNames.h"

#include "CharSet1252.h"

#include <algorithm>

namespace pem {

namespace {
// A line without "=" is all name; for "a=b=c" the name is "a".
std::string_view NameOf(std::string_view line) {
    const auto eq = line.find('=');
    return eq == std::string_view::npos ? line : line.substr(0, eq);
}
} // namespace

void TNewFileNames::Assign(TStringList lines) {
    lines_ = TStringList();
    auto& items = lines_.Items();
    items = std::move(lines.Items());
    const auto byName = [](const TStringList::Item& a, const TStringList::Item& b) {
        return AnsiCompareText(NameOf(a.s), NameOf(b.s)) < 0;
    };
    // The run's entries come sorted already; a stable sort would leave them
    // as they are.
    if (!std::is_sorted(items.begin(), items.end(), byName)) std::stable_sort(items.begin(), items.end(), byName);
    Changed();
}

void TNewFileNames::Clear() {
    lines_.Clear();
    Changed();
}

void TNewFileNames::Changed() {
    index_.clear();
    indexed_ = false;
}

void TNewFileNames::BuildIndex() const {
    if (indexed_) return;
    index_.clear();
    index_.reserve(static_cast<std::size_t>(lines_.Count()));
    // emplace keeps an existing key, so a name listed twice maps to its first line.
    for (int i = 0; i < lines_.Count(); ++i) index_.emplace(AnsiLowerCase(NameOf(lines_[i])), i);
    indexed_ = true;
}

void TNewFileNames::SetValue(const std::string& name, const std::string& value) {
    BuildIndex();
    const auto it = index_.find(AnsiLowerCase(name));
    if (it != index_.end()) {
        // Replacing keeps the line's position and name, so the index stays valid without Changed.
        lines_.Put(it->second, name + "=" + value);
        return;
    }
    auto& items = lines_.Items();
    const std::string line = name + "=" + value;
    // upper_bound puts the new line after any equal names, so equal names keep their order.
    auto at = std::upper_bound(items.begin(), items.end(), name, [](const std::string& n, const TStringList::Item& it) {
        return AnsiCompareText(n, NameOf(it.s)) < 0;
    });
    items.insert(at, {line, nullptr});
    Changed();
}

void TNewFileNames::SetValues(const std::vector<std::pair<std::string, std::string>>& pairs) {
    BuildIndex();
    TStringList merged = lines_;
    std::unordered_map<std::string, int> at = index_;
    for (const auto& [name, value] : pairs) {
        const std::string key = AnsiLowerCase(name);
        if (auto it = at.find(key); it != at.end()) {
            merged.Put(it->second, name + "=" + value);
        } else {
            // A new name is indexed at once, so a later pair with the same name replaces this line
            // instead of adding another.
            at.emplace(key, merged.Count());
            merged.Add(name + "=" + value);
        }
    }
    Assign(std::move(merged));
}

std::string TNewFileNames::Lookup(std::string_view text) const {
    BuildIndex();
    const auto it = index_.find(AnsiLowerCase(NameOf(text)));
    if (it == index_.end()) return {};
    const std::string& line = lines_[it->second];
    const auto eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

} // namespace pem
