/*
 * Keeps an application's INI settings in memory and writes the whole file back whenever a value
 * changes. Read and Write each call Load first; Load compares the file's stat stamp with the one
 * last loaded and reparses only when they differ, dropping every section. Parsed keys and values
 * are views into text_ or into strings of owned_, so both must live as long as the entries. Each
 * section keeps its entries in insertion order plus an open-addressing slot table hashed on the
 * ASCII-folded key, and sections are found by folded name through sectionIndex_. Save rebuilds the
 * text from sections_ alone and refreshes the stamp, so the program's own write does not trigger a
 * reparse.
 */
#include "IniSettingsFile.h"

#include "BaseStrings.h"
#include "BaseUtils.h"
#include "CharSet1252.h"
#include "Exceptions.h"
#include "SafeFiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace pem {

namespace {

// Backslashes are escaped, and so were line ends in files of earlier
// versions: a value read back is the value written.
void AppendEscaped(std::string& r, std::string_view v) {
    // A value with no backslash and no line end is appended unchanged, without a per-byte loop.
    if (v.find_first_of("\\\n\r") == std::string_view::npos) {
        r += v;
        return;
    }
    // Example: the value C:\x is written as C:\\x, and a line feed inside a value becomes the two
    // characters \n.
    for (char c : v) {
        if (c == '\\') r += "\\\\";
        else if (c == '\n') r += "\\n";
        else if (c == '\r') r += "\\r";
        else r += c;
    }
}
std::string Unescape(std::string_view v) {
    if (v.find('\\') == std::string_view::npos) return std::string(v);
    std::string r;
    r.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            char n = v[i + 1];
            if (n == 'n') { r += '\n'; ++i; continue; }
            if (n == 'r') { r += '\r'; ++i; continue; }
            if (n == '\\') { r += '\\'; ++i; continue; }
        }
        r += v[i];
    }
    return r;
}

std::string Folded(std::string_view s) { return AsciiLowerCase(s); }

// Only A to Z are folded; bytes from 128 up are compared as they are. HashOf and SameFolded both
// go through this, so keys equal under folding always hash alike.
unsigned char FoldedChar(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// Folds byte by byte without building a lowered copy, unlike Folded, since it runs on every probe
// hit.
bool SameFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldedChar(static_cast<unsigned char>(a[i])) != FoldedChar(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

bool HoldsControl(const std::string& s) { return PosCharSetFrom(csControl, s) > 0; }

} // namespace

IniSettingsFile::IniSettingsFile(std::string path) : path_(std::move(path)) {}

// Example: with XDG_CONFIG_HOME unset and HOME=/home/u, application Foo gives
// /home/u/.config/Valtmoor/Foo.ini; an empty variable counts as unset.
std::string IniSettingsFile::PathFor(const std::string& application) {
    std::string base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) base = x;
    else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.config";
    else base = "/tmp";
    return base + "/Valtmoor/" + Cp1252ToUtf8(application) + ".ini";
}

// A failed stat leaves the default stamp with exists false, so a file deleted after loading reads
// as changed. mtime is kept in nanoseconds.
IniSettingsFile::Stamp IniSettingsFile::StampOf(const std::string& path) {
    Stamp s;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.size = static_cast<long long>(st.st_size);
    s.inode = static_cast<long long>(st.st_ino);
    return s;
}

void IniSettingsFile::Warn(const std::string& text) {
    if (OnWarning) OnWarning(text);
}

void IniSettingsFile::Load() {
    const Stamp stamp = StampOf(path_);
    // A missing file yields the same all-default stamp as the initial loaded_, so everLoaded_ is
    // what makes the first call load at all.
    if (everLoaded_ && stamp == loaded_) return;
    everLoaded_ = true;
    loaded_ = stamp;
    // Every view into text_ and owned_ is dropped here, before text_ is refilled and would leave
    // them dangling.
    sections_.clear();
    sectionIndex_.clear();
    owned_.clear();
    text_.clear();
    // Cleared on each reload, so a file that becomes readable again is used from then on.
    refused_ = false;
    const TReadStatus status = TryReadRegularFile(path_, text_, kMaxSize);
    const std::string shown = Utf8ToCp1252(path_);
    const char* why = nullptr;
    switch (status) {
    case TReadStatus::Ok: Parse(); return;
    // A missing file is not refused: the settings start empty and a later Write may create it.
    case TReadStatus::Missing: return;
    case TReadStatus::NotRegular: why = " is not a regular file"; break;
    case TReadStatus::TooLarge: why = " is larger than 64 MB and taken as corrupt"; break;
    case TReadStatus::Unreadable: why = " cannot be read"; break;
    }
    refused_ = true;
    Warn("Settings file " + shown + why + ": defaults are used and the file is left as it is");
}

// A deque keeps earlier strings at their addresses as it grows, so views returned before stay
// valid.
std::string_view IniSettingsFile::Own(std::string_view text) { return owned_.emplace_back(text); }

void IniSettingsFile::Parse() {
    const std::string_view text(text_);
    // Room for every key at once, so that neither the index nor the entries
    // grow key by key: no more keys than lines, nor than "=" signs.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    const auto signs = static_cast<std::size_t>(std::count(text.begin(), text.end(), '='));
    // Example: a file of 100 lines holding 30 "=" signs reserves room for 30 keys.
    const std::size_t keys = std::min(lines, signs);
    bool reserved = false; // the first section with entries gets the room
    bool inSection = false;
    std::size_t cur = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            const auto close = line.rfind(']');
            // The name runs from after '[' to the last ']', untrimmed, or to the line's end
            // without one; "[Main] ;x" gives Main.
            cur = SectionFor(std::string(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
            inSection = true;
            continue;
        }
        const auto eq = line.find('=');
        // Keys are not trimmed either: "a = b" stores key "a " and value " b".
        if (eq == std::string_view::npos || !inSection) continue; // corrupt line: skipped
        if (!reserved) {
            sections_[cur].entries.reserve(keys);
            ReserveIndex(sections_[cur], keys);
            reserved = true;
        }
        // The last of equal keys counts.
        const std::string_view raw = line.substr(eq + 1);
        // A value without a backslash stays a view into text_ and costs no allocation; an escaped
        // one is decoded into owned_.
        if (raw.find('\\') == std::string_view::npos) Put(cur, line.substr(0, eq), raw, false, false);
        else Put(cur, line.substr(0, eq), Unescape(raw), false, true);
    }
}

std::uint32_t IniSettingsFile::HashOf(std::string_view key) {
    // FNV-1a over the folded bytes.
    std::uint64_t h = 14695981039346656037ull;
    for (char c : key) {
        h ^= FoldedChar(static_cast<unsigned char>(c));
        h *= 1099511628211ull;
    }
    // Mixed down, so that keys that differ in their last digits spread
    // over the whole table.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    // Truncated to 32 bits, the width a Slot stores.
    return static_cast<std::uint32_t>(h);
}

// Linear probing from hash & mask until an empty slot or a matching key. The loop ends only
// because ReserveIndex keeps the table at most three quarters full, and callers never probe an
// empty table.
std::size_t IniSettingsFile::SlotOf(const Section& s, std::string_view key, std::uint32_t hash) {
    const std::size_t mask = s.keySlots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = s.keySlots[i];
        if (slot.entry == kNoEntry) return i;
        // The stored hash is compared first, so most mismatches skip the byte compare.
        if (slot.hash == hash && SameFolded(s.entries[slot.entry].key, key)) return i;
    }
}

// The size is the smallest power of two, at least 16, with keys at most three quarters of it: 12
// keys fit 16, 13 need 32. The table only grows, and old slots are reinserted by their stored hash
// without rehashing keys; entry indices stay unchanged.
void IniSettingsFile::ReserveIndex(Section& s, std::size_t keys) {
    std::size_t size = 16;
    while (size * 3 < keys * 4) size *= 2;
    if (size <= s.keySlots.size()) return;
    std::vector<Slot> old = std::move(s.keySlots);
    s.keySlots.assign(size, Slot{});
    const std::size_t mask = size - 1;
    for (const Slot& slot : old) {
        if (slot.entry == kNoEntry) continue;
        std::size_t i = slot.hash & mask;
        while (s.keySlots[i].entry != kNoEntry) i = (i + 1) & mask;
        s.keySlots[i] = slot;
    }
}

bool IniSettingsFile::Put(std::size_t section, std::string_view key, std::string_view value, bool ownKey,
                          bool ownValue) {
    Section& s = sections_[section];
    // Growing before probing matters: the slot reference taken next would dangle if the table were
    // reallocated after it.
    ReserveIndex(s, s.entries.size() + 1);
    const std::uint32_t hash = HashOf(key);
    Slot& slot = s.keySlots[SlotOf(s, key, hash)];
    const bool added = slot.entry == kNoEntry;
    if (added) {
        slot = {hash, static_cast<std::uint32_t>(s.entries.size())};
        // The key is copied into owned_ only when asked; keys from Parse already point into text_.
        s.entries.push_back({ownKey ? Own(key) : key, {}, kNotOwned});
    }
    Entry& e = s.entries[slot.entry];
    if (!ownValue) {
        e.value = value;
    } else if (e.ownedValue != kNotOwned) {
        // A value changed again reuses its string.
        std::string& own = owned_[e.ownedValue];
        own.assign(value);
        e.value = own;
    } else {
        // The index is taken before Own appends, so it is the position of the string about to be
        // added.
        e.ownedValue = static_cast<std::uint32_t>(owned_.size());
        e.value = Own(value);
    }
    return added;
}

bool IniSettingsFile::Save() {
    // A refused file is never written over.
    if (refused_) return false;
    std::string text;
    std::size_t size = 0;
    for (const auto& s : sections_) {
        // Four bytes cover "[", "]\n" and the blank line after the section; each entry adds "="
        // and "\n". Comment lines and lines Parse skipped are not written back.
        size += s.name.size() + 4;
        for (const auto& e : s.entries) size += e.key.size() + e.value.size() + 2;
    }
    text.reserve(size + size / 8); // escapes are rare
    for (const auto& s : sections_) {
        text += '[';
        text += s.name;
        text += "]\n";
        for (const auto& e : s.entries) {
            text += e.key;
            text += '=';
            AppendEscaped(text, e.value);
            text += '\n';
        }
        text += '\n';
    }
    std::error_code ec;
    // The error code keeps a failure from throwing here; success is decided by the write below.
    fs::create_directories(fs::path(path_).parent_path(), ec);
    try {
        ReplaceFileText(path_, text, Utf8ToCp1252(path_));
    } catch (const EFileError& e) {
        // Told once, not at every value that follows; the file stays as it
        // was and the values live on in memory, saved with the next change
        // that can be written.
        if (!unsaved_)
            Warn(e.Message() + ": changed settings are kept only until the program ends");
        unsaved_ = true;
        return false;
    }
    unsaved_ = false;
    // Taking the stamp of the file just written keeps the next Load from reparsing it.
    loaded_ = StampOf(path_);
    return true;
}

std::size_t IniSettingsFile::SectionFor(const std::string& name) {
    // A new section gets the next index; the spelling first seen is the one written to the file.
    const auto [it, added] = sectionIndex_.try_emplace(Folded(name), sections_.size());
    if (added) sections_.push_back({name, {}});
    return it->second;
}

IniSettingsFile::Entry* IniSettingsFile::FindEntry(const std::string& section, const std::string& key) {
    const auto s = sectionIndex_.find(Folded(section));
    if (s == sectionIndex_.end()) return nullptr;
    Section& sec = sections_[s->second];
    // A section with a header but no key has no table yet, and probing it would mask with size
    // minus one.
    if (sec.keySlots.empty()) return nullptr;
    const Slot& slot = sec.keySlots[SlotOf(sec, key, HashOf(key))];
    return slot.entry == kNoEntry ? nullptr : &sec.entries[slot.entry];
}

bool IniSettingsFile::Read(const std::string& section, const std::string& key, std::string& value) {
    Load();
    const Entry* e = FindEntry(section, key);
    if (!e) return false;
    // Copied, since the view may not survive the next Load.
    value.assign(e->value);
    return true;
}

bool IniSettingsFile::Write(const std::string& section, const std::string& key, const std::string& value) {
    if (HoldsControl(key) || HoldsControl(value)) {
        // A line end would break the file; other controls have no place in
        // a setting either.
        Warn("Setting " + RemoveCharSet(key, csControl) + " not saved: its value holds control characters");
        return false;
    }
    Load();
    // An unchanged value is not saved again, except after a failed save, when it retries the
    // write; a refused file still answers false.
    if (const Entry* e = FindEntry(section, key); e && e->value == value && !unsaved_) return !refused_;
    // Key and value are owned because the caller's strings do not outlive this call.
    Put(SectionFor(section), key, value, true, true);
    return Save();
}

} // namespace pem
