// The XML document model: nodes, cursor, searches, the clean pass and
// subtree extraction. The parser and writer live in TessalyXMLParser.cpp.
#include "TessalyXML.h"

#include <sys/mman.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <unordered_map>

#include "CharSet1252.h"
#include "Exceptions.h"
#include "TessalyXMLInternal.h"

namespace pem {

using xmlutil::IsBlank;

namespace {

// Compares letter by letter through AsciiUpper, so "Id" equals "ID". Strings of different length
// are never equal.
bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

// Gives, for example, "List index out of bounds (7)" for NodeAt(7) on a list of five nodes.
std::string IndexError(int i) { return "List index out of bounds (" + std::to_string(i) + ")"; }

// The value with every character 0 to 32 removed, as the numeric reads want it.
std::string StripControls(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s)
        if (static_cast<unsigned char>(c) > 32) r += c;
    return r;
}

// Takes an optional sign, then "$" or "0x"/"0X" for hex, and the whole rest must be digits of that
// base. For example, "-$1F" gives -31 and "0x" alone is rejected. The range test comes after the
// negation, so "-2147483648" fits.
bool ParseInt32(const std::string& s, int& out) {
    if (s.empty()) return false;
    size_t p = 0;
    bool neg = false;
    if (s[p] == '+' || s[p] == '-') neg = s[p++] == '-';
    int base = 10;
    if (p < s.size() && s[p] == '$') {
        base = 16;
        ++p;
    } else if (p + 1 < s.size() && s[p] == '0' && (s[p + 1] == 'x' || s[p + 1] == 'X')) {
        base = 16;
        p += 2;
    }
    if (p >= s.size()) return false;
    long long v = 0;
    auto r = std::from_chars(s.data() + p, s.data() + s.size(), v, base);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    if (neg) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    size_t p = 0;
    // from_chars does not take a leading "+", so it is skipped here.
    if (s[0] == '+') p = 1;
    if (p >= s.size()) return false;
    char c = s[p];
    if (!(c == '-' || c == '.' || (c >= '0' && c <= '9'))) return false;  // no "inf", "nan"
    // A "-" must be followed by a digit or ".", so "-inf" and "-nan" are rejected as well as "inf"
    // and "nan".
    if (c == '-' && p + 1 < s.size() && !(s[p + 1] == '.' || (s[p + 1] >= '0' && s[p + 1] <= '9')))
        return false;
    // Succeeds only when the whole string was consumed. For example, "+1.5e3" gives 1500, while
    // "1.5x" fails.
    auto r = std::from_chars(s.data() + p, s.data() + s.size(), out, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Shortest general form with up to 15 significant digits, "." as separator,
// exponent form "1E20" / "1E-7" outside 1E-5 .. 1E15.
std::string FloatText(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
    if (v == 0) return "0";
    char buf[64];
    // Fourteen digits after the point give 15 significant digits. The digits and the exponent are
    // then taken apart and rebuilt in plain or "E" form.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    std::string s(buf, r.ptr);
    bool neg = s[0] == '-';
    if (neg) s.erase(0, 1);
    size_t e = s.find('e');
    int exp = std::stoi(s.substr(e + 1));
    std::string digits;
    for (size_t k = 0; k < e; ++k)
        if (s[k] != '.') digits += s[k];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out;
    if (exp < -5 || exp >= 15) {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "E" + std::to_string(exp);
    } else if (exp < 0) {
        // Worked example: 0.000123 has digits "123" and exponent -4, so it becomes "0." plus three
        // zeros plus "123", which is "0.000123".
        out = "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
    } else {
        // Worked example: 1234.5 has digits "12345" and exponent 3, so intLen is 4 and the result
        // is "1234.5". For 1200, the digits are "12" and zeros pad it to "1200".
        size_t intLen = static_cast<size_t>(exp) + 1;
        if (digits.size() <= intLen) {
            out = digits + std::string(intLen - digits.size(), '0');
        } else {
            out = digits.substr(0, intLen) + "." + digits.substr(intLen);
        }
    }
    return neg ? "-" + out : out;
}

} // namespace

// ------------------------------------------------------------------- XmlText

void XmlText::assign(std::string_view s) {
    // An empty input goes through clear() instead of allocating a zero-length buffer.
    if (s.empty()) {
        clear();
        return;
    }
    // A copy first: s may be a part of this text.
    char* p = new char[s.size()];
    std::memcpy(p, s.data(), s.size());
    Release();
    p_ = p;
    // The length is kept shifted left by one, with the low bit set, for text this call copied.
    n_ = (s.size() << 1) | 1;
}

XmlText& XmlText::operator+=(std::string_view s) {
    if (s.empty()) return *this;
    // Each append builds the joined string and copies it again through assign, so it costs the
    // whole length every time.
    std::string joined(view());
    joined.append(s);
    assign(joined);
    return *this;
}

std::ostream& operator<<(std::ostream& os, const XmlText& t) { return os << t.view(); }

// --------------------------------------------------------------- node blocks

namespace {

// 2 MiB: the size blocks stop doubling at, and the only size MapBlock is asked for.
constexpr size_t kLargeBlock = size_t{2} << 20;

// A mapping of its own for a large block, its pages made at once: one call
// instead of a fault per page on first touch. It is not marked for huge
// pages: fresh huge pages cost from almost nothing to several times more
// than the small ones from run to run (measured on a virtual machine, where
// a clear 2 MiB page often has to be backed by the host first), so the
// blocks take whatever the system gives any memory. Null when the system
// refuses the mapping.
std::byte* MapBlock() {
    // The mapping is private and anonymous; the destructor gives it back with munmap of the same
    // size.
    void* m = ::mmap(nullptr, kLargeBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return nullptr;
#ifdef MADV_POPULATE_WRITE
    // Older systems do not know the advice; the pages then come on first touch.
    ::madvise(m, kLargeBlock, MADV_POPULATE_WRITE);
#endif
    return static_cast<std::byte*>(m);
}

} // namespace

TMyXMLNodeList::NodeArena::~NodeArena() {
    // Each block is released the way Grow obtained it: mapped blocks through munmap, others
    // through delete[].
    for (const Block& b : blocks_) {
        if (b.mapped) ::munmap(b.p, b.bytes);
        else delete[] b.p;
    }
}

void* TMyXMLNodeList::NodeArena::Grow(size_t bytes, size_t align) {
    // Blocks double from 4 KiB to 2 MiB; small documents stay small. A text
    // too long for a quarter of the next block gets a block of its own, and
    // the current block stays in use.
    const size_t size = blockBytes_ == 0 ? size_t{4096} : std::min(blockBytes_ * 2, kLargeBlock);
    // Worked example: the first call has size 4096, so a 100-byte node with align 8 (108 ≤ 1024)
    // gets a shared block. A 2000-byte text (2008 > 1024) gets its own 2008-byte block, and
    // next_/end_ keep pointing into the earlier shared block.
    const bool own = bytes + align > size / 4;
    const size_t want = own ? bytes + align : size;
    std::byte* p = nullptr;
    bool mapped = false;
    // Only a request of exactly 2 MiB is mapped. When mmap fails, the same size comes from new,
    // and mapped stays false so the destructor uses delete[].
    if (want == kLargeBlock) {
        p = MapBlock();
        mapped = p != nullptr;
    }
    if (!p) p = new std::byte[want];
    // If recording the block throws, the block is freed here; otherwise it would belong to nobody.
    try {
        blocks_.push_back({p, want, mapped});
    } catch (...) {
        if (mapped) ::munmap(p, want);
        else delete[] p;
        throw;
    }
    // Rounds p up to the next multiple of align, which the mask needs to be a power of two.
    // Reserving bytes + align keeps the aligned result inside the block.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(p) + align - 1) & ~(uintptr_t{align} - 1);
    auto* result = reinterpret_cast<std::byte*>(at);
    if (!own) {
        blockBytes_ = size;
        next_ = result + bytes;
        end_ = p + want;
    }
    return result;
}

// ---------------------------------------------------------------- TMyXMLNode

TMyXMLNode::TMyXMLNode(int level, const std::string& raw) : Level(level) { ParseRawTag(raw); }

// A node not attached to a list notifies no one.
void TMyXMLNode::Touch() {
    if (Owner) Owner->Changed();
}

void TMyXMLNode::ParseRawTag(const std::string& raw) {
    ParseRaw(raw);
    Touch();
}

void TMyXMLNode::ParseRaw(std::string_view raw) {
    size_t n = raw.size();
    // "<a/>" is kept as "<a>" with IsEmpty set; an end tag is never empty.
    if (n >= 3 && raw[0] == '<' && raw[1] != '/' && raw[n - 2] == '/' && raw[n - 1] == '>') {
        IsEmpty = true;
        std::string r(raw.substr(0, n - 2));
        r += '>';
        RawText.assign(r);
    } else {
        RawText.assign(raw);
    }
    ReadRawText(false);
}

void TMyXMLNode::ReadRawText(bool view, size_t nameLength) {
    const std::string_view r = RawText.view();
    TagName.clear();
    HasNamespace = false;
    // Comments, end tags, declarations, processing instructions and text lines get no TagName. For
    // them, HasAttributes only says whether a "=" appears anywhere.
    if (r.size() < 2 || r[0] != '<' || r[1] == '!' || r[1] == '/' || r[1] == '?') {
        HasAttributes = r.find('=') != std::string_view::npos;
        return;
    }
    // The name length from the parser is used only when the character after it is a blank or ">",
    // which confirms it; otherwise the name is scanned again below.
    if (nameLength > 0 && nameLength + 1 < r.size() && (r[nameLength + 1] == ' ' || r[nameLength + 1] == '>')) {
        // The parser read the name: it holds neither a blank nor ">".
        const std::string_view name = r.substr(1, nameLength);
        bool colon = false, equals = false;
        for (const char c : name) {
            colon |= c == ':';
            equals |= c == '=';
        }
        HasAttributes = equals || (nameLength + 2 < r.size() && r.find('=', nameLength + 1) != std::string_view::npos);
        // With view set, TagName refers to that part of RawText instead of holding a copy.
        if (view) TagName.SetView(name);
        else TagName.assign(name);
        HasNamespace = colon;
        return;
    }
    // One look at the name's characters; the rest of the tag is searched for
    // "=" only when there is more than the closing ">".
    size_t e = 1;
    bool colon = false, equals = false;
    for (; e < r.size(); ++e) {
        const char c = r[e];
        if (c == ' ' || c == '>') break;
        colon |= c == ':';
        equals |= c == '=';
    }
    // Worked example: for "<a b=\"1\">" the scan stops at the blank (e = 2) and finds "="; for
    // "<a>", e + 1 equals the size, so no search is made.
    HasAttributes = equals || (e + 1 < r.size() && r.find('=', e) != std::string_view::npos);
    const std::string_view name = r.substr(1, e - 1);
    if (view) TagName.SetView(name);
    else TagName.assign(name);
    HasNamespace = colon;
}

void XmlNodeDeleter::operator()(TMyXMLNode* n) const {
    if (!n) return;
    // A node built in an arena block only has its destructor run; its memory belongs to the block
    // and is freed with the arena.
    if (n->inArena_.on) n->~TMyXMLNode();
    else delete n;
}

bool TMyXMLNode::OwnerNamespaceMode() const { return Owner && Owner->NamespaceMode; }

bool TMyXMLNode::AttrUpperMode() const {
    return UpperCaseNames || UpperCaseMode || (Owner && Owner->UpperCaseMode);
}

std::string_view TMyXMLNode::NameView() const {
    std::string_view n = TagName.view();
    // In namespace mode, a prefixed name is given without its prefix, so "soap:Body" becomes
    // "Body".
    if (OwnerNamespaceMode() && HasNamespace) {
        size_t c = n.find(':');
        if (c != std::string_view::npos) return n.substr(c + 1);
    }
    return n;
}

std::string TMyXMLNode::Text() const {
    // Text lines and other non-tag nodes give their raw text decoded; elements give the Value the
    // clean pass or a setter put there.
    if (RawText.empty() || RawText[0] != '<') return xmlutil::DecodeEntities(RawText);
    return Value.str();
}

int TMyXMLNode::AsInteger() const {
    // Every control character and blank goes first, so "4 2\n" reads as 42 and "$10" reads as 16.
    std::string s = StripControls(Value);
    int v = 0;
    if (!ParseInt32(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
    return v;
}

double TMyXMLNode::AsFloat() const {
    std::string s = StripControls(Value);
    double v = 0;
    if (!ParseDouble(s, v)) throw EConvertError("'" + s + "' is not a valid floating point value");
    return v;
}

void TMyXMLNode::SetAsInteger(int v) {
    Value = std::to_string(v);
    // A node that has a value is no longer written as an empty element.
    IsEmpty = false;
}

void TMyXMLNode::SetAsFloat(double v) {
    Value = FloatText(v);
    IsEmpty = false;
}

std::string TMyXMLNode::AttributePart() const {
    if (!HasAttributes) return {};
    const std::string_view r = RawText.view();
    // The attributes run from after the first blank to before the closing ">". For example, "<a
    // b=\"1\">" gives "b=\"1\"", and "<a>" gives nothing because it has no blank.
    size_t b = r.find(' ');
    if (b == std::string_view::npos) return {};
    size_t end = r.size();
    if (end > 0 && r[end - 1] == '>') --end;
    if (end <= b + 1) return {};
    return std::string(r.substr(b + 1, end - b - 1));
}

// Walks the name="value" items after the tag name the way the parser writes
// them (a name part ending in "=", then a quoted value), skipping quoted
// values whole, so that text inside a value is never taken for a name.
// fn(namePart, valueFirst, valueLast) returns true to stop the walk; the name
// part includes its "=". Returns the position after the last closing quote
// (npos when there is no quoted value).
template <class Fn>
static size_t ForEachAttribute(std::string_view r, Fn&& fn) {
    size_t lastClose = std::string_view::npos;
    if (r.size() < 2 || r[0] != '<') return lastClose;
    size_t p = r.find(' ');
    if (p == std::string_view::npos) return lastClose;
    const size_t n = r.size();
    while (p < n) {
        while (p < n && IsBlank(r[p])) ++p;
        const size_t ns = p;
        while (p < n && !IsBlank(r[p]) && r[p] != '"' && r[p] != '\'') ++p;
        if (p >= n) break;
        // A name part that ends at a blank has no value. The walk goes on from that blank, and the
        // next word is read as a new name part.
        if (IsBlank(r[p])) continue;  // a word without a value
        const char q = r[p];
        const size_t vs = p + 1;
        size_t ve = r.find(q, vs);
        const bool closed = ve != std::string_view::npos;
        if (!closed) ve = n;
        // An unclosed quote makes the value run to the end of the tag; lastClose then stays at the
        // previous closed value.
        if (closed) lastClose = ve + 1;
        if (fn(r.substr(ns, p - ns), vs, ve)) break;
        p = closed ? ve + 1 : n;
    }
    return lastClose;
}

// prefixed: also accept "prefix:name" when the plain form is absent.
static bool ScanAttribute(std::string_view r, std::string_view name, bool prefixed, size_t& first, size_t& last) {
    // The first pass wants the exact name; the second, in namespace mode only, accepts any
    // "prefix:" before it. For example, "id" finds "xml:id=" only when no "id=" exists.
    for (int pass = 0; pass < (prefixed ? 2 : 1); ++pass) {
        bool found = false;
        ForEachAttribute(r, [&](std::string_view part, size_t vs, size_t ve) {
            if (part.size() < name.size() + 1 || part.back() != '=') return false;
            std::string_view nm = part.substr(0, part.size() - 1);
            bool match = pass == 0 ? nm == name
                                   : (nm.size() > name.size() && nm.substr(nm.size() - name.size()) == name &&
                                      nm[nm.size() - name.size() - 1] == ':');
            if (match) {
                first = vs;
                last = ve;
                found = true;
            }
            return match;
        });
        if (found) return true;
    }
    return false;
}

bool TMyXMLNode::FindAttribute(std::string_view name, size_t& first, size_t& last) const {
    return ScanAttribute(RawText.view(), name, OwnerNamespaceMode(), first, last);
}

std::string TMyXMLNode::GetAttribute(std::string_view name) const {
    std::string n(name);
    // The name is upper-cased in upper-case mode, because names stored under that mode were
    // upper-cased. In namespace mode, a prefix in the query is dropped before the search.
    if (AttrUpperMode()) n = AsciiUpperCase(n);
    std::string_view look = n;
    if (OwnerNamespaceMode()) {
        size_t c = look.find(':');
        if (c != std::string_view::npos) look = look.substr(c + 1);
    }
    size_t f = 0, l = 0;
    // An attribute that is missing and one that has an empty value both give an empty string.
    if (!FindAttribute(look, f, l)) return {};
    return xmlutil::DecodeEntities(RawText.view().substr(f, l - f));
}

void TMyXMLNode::SetAttribute(std::string_view name, std::string_view value) {
    std::string n(name);
    if (AttrUpperMode()) n = AsciiUpperCase(n);
    std::string v = xmlutil::EscapeAttribute(value);
    std::string r = RawText;
    size_t f = 0, l = 0;
    // An existing value is replaced in place between its quotes, so the other attributes keep
    // their order.
    if (HasAttributes && FindAttribute(n, f, l)) {
        r.replace(f, l - f, v);
    } else if (size_t after = HasAttributes ? ForEachAttribute(r, [](auto, auto, auto) { return false; })
                                             : std::string::npos;
               after != std::string::npos) {
        // Otherwise, when there are quoted values, the new pair goes right after the last closing
        // quote.
        r.insert(after, " " + n + "=\"" + v + "\"");
    } else {
        // Otherwise the pair goes before the first blank or ">". For example, "<a>" becomes "<a
        // x=\"1\" >".
        size_t e = r.find_first_of(" >", 1);
        if (e == std::string::npos) e = r.size();
        r.insert(e, " " + n + "=\"" + v + "\" ");
    }
    RawText.assign(r);
    HasAttributes = true;
    Touch();
}

std::unique_ptr<TStringList> TMyXMLNode::AttributeValues() const {
    // A node without attributes gives null, not an empty list.
    if (!HasAttributes) return nullptr;
    auto list = std::make_unique<TStringList>();
    ForEachAttribute(RawText.view(), [&](std::string_view part, size_t vs, size_t ve) {
        if (!part.empty() && part.back() == '=') part.remove_suffix(1);
        // Each entry is "name=value" with entities decoded. For example, "<a x=\"&amp;\">" gives
        // "x=&".
        list->Add(std::string(part) + "=" + xmlutil::DecodeEntities(RawText.view().substr(vs, ve - vs)));
        return false;
    });
    return list;
}

void TMyXMLNode::SetUpperCaseMode(bool on) {
    UpperCaseMode = on;
    // Turning the mode off leaves the text as it is; only turning it on rewrites it.
    if (!on) return;
    std::string r = RawText.str();
    bool quoted = false;
    for (char& c : r) {
        if (c == '"') quoted = !quoted;
        else if (!quoted) c = AsciiUpper(c);
    }
    // Letters outside double-quoted stretches are upper-cased. Then the tag is parsed again, so
    // TagName and the flags match the new text and the owner is notified.
    ParseRawTag(r);
}

// A node needs an owner and an index to have children; a loose node has none.
bool TMyXMLNode::HasChildren() const { return Owner && Index >= 0 && Owner->HasChildren(Index); }

bool TMyXMLNode::FindChild(std::string_view tag) {
    if (!HasChildren()) return false;
    // The search starts at the first child, so the group searched is this node's children; on
    // success the owner's cursor moves to the match.
    return Owner->FindChildFrom(tag, Index + 1);
}

bool TMyXMLNode::Locate(std::string_view tag, const std::vector<std::string>& keys) {
    // keys alternate attribute name and value, so their count must be even.
    if (keys.size() % 2 != 0) throw Exception("Number of keys for TMyXMLNodeList.Locate is not even!");
    if (!HasChildren()) return false;
    return Owner->LocateFrom(tag, keys, Index + 1);
}

// ------------------------------------------------------------ TMyXMLNodeList

struct TMyXMLNodeList::LocateIndex {
    // The modCount_ at which the index was last set up; UINT64_MAX means it never was.
    uint64_t stamp = UINT64_MAX;
    std::string shape;  // group, flags, tag and key names of the last query
    bool built = false;
    // Maps the encoded key values to the first node in the group that has them.
    std::unordered_map<std::string, int> first;  // key values -> first node
};

TMyXMLNodeList::TMyXMLNodeList() : locate_(std::make_unique<LocateIndex>()) {}
TMyXMLNodeList::~TMyXMLNodeList() = default;

std::unique_ptr<TMyXMLNodeList> TMyXMLNodeList::Create() { return std::make_unique<TMyXMLNodeList>(); }

std::unique_ptr<TMyXMLNodeList> TMyXMLNodeList::CreateFromText(std::string_view text) {
    return CreateFromTextEx(text, true);
}

std::unique_ptr<TMyXMLNodeList> TMyXMLNodeList::CreateFromTextEx(std::string_view text, bool clean) {
    auto l = Create();
    l->Parse(text, clean);
    return l;
}

std::unique_ptr<TMyXMLNodeList> TMyXMLNodeList::CreateFromFile(const std::string& fileName) {
    auto l = Create();
    l->LoadFromFile(fileName);
    return l;
}

void TMyXMLNodeList::Clear() {
    // The nodes go before the arenas, because nodes built in arena blocks need their blocks while
    // they are destroyed.
    nodes_.clear();
    arenas_.clear();
    IsClean = false;
    CurrentLevel = 0;
    CursorIndex = 0;
    CaseInsensitiveValues = false;
    UpperCaseMode = false;
    Changed();
}

void TMyXMLNodeList::Clean(bool on) {
    // Runs at most once per list: clearing is the only thing here that resets IsClean.
    if (!on || IsClean) return;
    CursorIndex = 0;
    CurrentLevel = 0;
    CleanPass();
    IsClean = true;
}

void TMyXMLNodeList::CleanPass() {
    const int n = Count();
    auto level = [&](int k) { return nodes_[static_cast<size_t>(k)]->Level; };
    int i = 0;
    while (i < n) {
        TMyXMLNode& a = *nodes_[static_cast<size_t>(i)];
        // An element, one deeper node and a node back at its level. For example, "<a>", "text",
        // "</a>" at levels 0, 1, 0: a takes "text" as its Value and the two nodes after it are
        // skipped.
        if (i + 2 < n && level(i) == level(i + 2) && level(i) < level(i + 1)) {
            a.Value = nodes_[static_cast<size_t>(i) + 1]->Text();
            a.Folded = true;
            i += 3;
            continue;
        }
        // "<a>" followed directly by "</a>" at the same level becomes an empty element.
        if (i + 1 < n && level(i) == level(i + 1)) {
            // An element directly followed by its own end tag.
            const std::string_view r = nodes_[static_cast<size_t>(i) + 1]->RawText.view();
            std::string_view name = a.NameView();
            if (!name.empty() && r.size() >= 3 && r[0] == '<' && r[1] == '/' && r.substr(2, r.size() - 3) == name) {
                a.Folded = false;
                a.IsEmpty = true;
                i += 2;
                continue;
            }
        }
        if (!a.TagName.empty()) {
            // An element whose text is split by comments (or that was left
            // open at the end of the document): its content is text lines and
            // comments only, up to its end tag or the end of the list. The
            // value is the text lines joined, so no text is lost.
            int j = i + 1;
            while (j < n && level(j) == level(i) + 1 && xmlutil::IsContentNode(*nodes_[static_cast<size_t>(j)])) ++j;
            // j == n covers an element left open at the end; the content must hold at least one
            // node.
            if (j > i + 1 && (j == n || level(j) == level(i))) {
                std::string value;
                for (int k = i + 1; k < j; ++k) {
                    const TMyXMLNode& c = *nodes_[static_cast<size_t>(k)];
                    if (xmlutil::IsTextNode(c)) xmlutil::AppendDecoded(value, c.RawText);
                }
                a.Value = value;
                a.Folded = true;
                // j + 1 steps over the element's end tag.
                i = j < n ? j + 1 : n;
                continue;
            }
        }
        ++i;
    }
    // Every node without a name is dropped: end tags, text lines, comments and declarations. Only
    // elements remain, and Renumber makes each Index match its new place.
    nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(), [](const NodePtr& p) { return p->NameView().empty(); }),
                 nodes_.end());
    Renumber(0);
    Changed();
}

void TMyXMLNodeList::Renumber(int from) {
    // A negative from counts as 0.
    for (size_t k = static_cast<size_t>(std::max(from, 0)); k < nodes_.size(); ++k) nodes_[k]->Index = static_cast<int>(k);
}

void TMyXMLNodeList::AppendNode(NodePtr node) {
    node->Owner = this;
    // Index is the position the node is about to take.
    node->Index = Count();
    nodes_.push_back(std::move(node));
}

void TMyXMLNodeList::SetUpperCaseMode(bool on) {
    UpperCaseMode = on;
    for (auto& n : nodes_) n->SetUpperCaseMode(on);
    Changed();
}

TMyXMLNode* TMyXMLNodeList::AddNode(std::unique_ptr<TMyXMLNode> node, int mode) {
    // Mode 0 puts the node at the last node's level, 1 one level up, and 2 one level down. Any
    // other mode, or an empty list, keeps the node's own level.
    if (!node) throw Exception("Cannot add a missing node");
    if (!nodes_.empty()) {
        int prev = nodes_.back()->Level;
        switch (mode) {
        case 0: node->Level = prev; break;
        case 1: node->Level = prev - 1; break;
        case 2: node->Level = prev + 1; break;
        default: break;
        }
    }
    TMyXMLNode* p = node.release();
    AppendNode(NodePtr(p));
    Changed();
    return p;
}

std::unique_ptr<TMyXMLNodeList> TMyXMLNodeList::ExtractSubtree(int start) {
    // Before the clean pass, end tags are still in the list, so a subtree could not be cut by
    // levels alone.
    if (!IsClean) throw Exception("Only clean nodes can be moved!");
    const int s = std::max(start, 0);
    if (s > Count() - 1)
        throw Exception("Start index (" + std::to_string(s) + ") greater then Count (" + std::to_string(Count()) + ")!");
    const int base = nodes_[static_cast<size_t>(s)]->Level;
    // Worked example: with levels 0, 1, 2, 1, 0 and start 1, the base is 1 and e stops at index 3.
    // Nodes 1 and 2 move out with levels 0 and 1.
    int e = s + 1;
    while (e < Count() && nodes_[static_cast<size_t>(e)]->Level > base) ++e;

    auto out = Create();
    out->IsClean = true;
    out->arenas_ = arenas_;  // the moved nodes may live in this list's blocks
    for (int k = s; k < e; ++k) {
        auto& p = nodes_[static_cast<size_t>(k)];
        p->Level -= base;
        out->AppendNode(std::move(p));
    }
    nodes_.erase(nodes_.begin() + s, nodes_.begin() + e);
    Renumber(s);

    // Keep the cursor on a node that still exists: a node after the subtree
    // keeps its place, a cursor inside the subtree goes to what now stands there.
    const int removed = e - s;
    // Continuing the example: a cursor at 4 becomes 2, and a cursor at 2 becomes 1, the node that
    // now stands where the subtree began.
    int c = CursorIndex;
    if (c >= e) c -= removed;
    else if (c >= s) c = s;
    SetCursor(c);
    Changed();
    return out;
}

// The extracted list is dropped at once, which destroys the moved nodes.
void TMyXMLNodeList::DeleteSubtreeAt(int start) { ExtractSubtree(start); }

void TMyXMLNodeList::DeleteSubtree(TMyXMLNode* node) {
    // A null node or a node of another list throws an index error; the message shows -1 for null.
    if (!node || node->Owner != this) throw Exception(IndexError(node ? node->Index : -1));
    DeleteSubtreeAt(node->Index);
}

void TMyXMLNodeList::SetNodeValue(int i, const std::string& value) {
    TMyXMLNode* n = NodeAt(i);
    n->Value = value;
    // An empty value leaves IsEmpty as it was.
    if (!value.empty()) n->IsEmpty = false;
}

TMyXMLNode* TMyXMLNodeList::NodeAt(int i) const {
    if (i < 0 || i >= Count()) throw Exception(IndexError(i));
    return nodes_[static_cast<size_t>(i)].get();
}

std::string TMyXMLNodeList::NodeAttributes(int i) const {
    std::string a = NodeAt(i)->AttributePart();
    return a.empty() ? a : " " + a;
}

std::string TMyXMLNodeList::NodeRawTag(int i) const {
    const TMyXMLNode* n = NodeAt(i);
    // Before the clean pass, an empty element is written back in its "<a/>" form. After the clean
    // pass, the raw text is returned as stored.
    if (!IsClean && n->IsEmpty && !n->RawText.empty() && n->RawText.back() == '>')
        return n->RawText.substr(0, n->RawText.size() - 1) + "/>";
    return n->RawText;
}

TMyXMLNode* TMyXMLNodeList::CurrentNode() const { return NodeAt(CursorIndex); }

void TMyXMLNodeList::SetCursor(int index) {
    if (nodes_.empty()) {
        CursorIndex = 0;
        CurrentLevel = 0;
        return;
    }
    // The index is clamped into range. For example, 9 on five nodes gives 4. CurrentLevel always
    // follows the chosen node.
    CursorIndex = std::clamp(index, 0, Count() - 1);
    CurrentLevel = nodes_[static_cast<size_t>(CursorIndex)]->Level;
}

bool TMyXMLNodeList::Next() {
    if (CursorIndex + 1 >= Count()) return false;
    SetCursor(CursorIndex + 1);
    return true;
}

bool TMyXMLNodeList::NextSibling() {
    for (int j = CursorIndex + 1; j < Count(); ++j) {
        int l = nodes_[static_cast<size_t>(j)]->Level;
        // A shallower node means the parent has ended, so there is no further sibling; deeper
        // nodes are skipped.
        if (l < CurrentLevel) return false;
        if (l == CurrentLevel) {
            SetCursor(j);
            return true;
        }
    }
    return false;
}

bool TMyXMLNodeList::HasChildren(int index) const {
    // -1 asks about the cursor's node. The last node never has children, because no node follows
    // it.
    int i = index < 0 ? CursorIndex : index;
    if (i < 0 || i >= Count() - 1) return false;
    return nodes_[static_cast<size_t>(i) + 1]->Level > nodes_[static_cast<size_t>(i)]->Level;
}

bool TMyXMLNodeList::NameMatches(const TMyXMLNode& n, std::string_view tag) const {
    // "*" matches any node. Names are compared without case when either case flag is on, and in
    // namespace mode the name without its prefix may match too.
    if (tag == "*") return true;
    const bool ci = CaseInsensitiveValues || UpperCaseMode;
    auto eq = [ci](std::string_view a, std::string_view b) { return ci ? SameAscii(a, b) : a == b; };
    if (eq(n.TagName, tag)) return true;
    return NamespaceMode && n.HasNamespace && eq(n.NameView(), tag);
}

void TMyXMLNodeList::ParentsUpToDate() const {
    // The parent table is rebuilt only when modCount_ has moved or the node count differs.
    if (parentsStamp_ == modCount_ && parents_.size() == nodes_.size()) return;
    parents_.assign(nodes_.size(), -1);
    std::vector<int> stack;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        int l = nodes_[i]->Level;
        while (!stack.empty() && nodes_[static_cast<size_t>(stack.back())]->Level >= l) stack.pop_back();
        parents_[i] = stack.empty() ? -1 : stack.back();
        stack.push_back(static_cast<int>(i));
    }
    parentsStamp_ = modCount_;
}

int TMyXMLNodeList::GroupStart() const {
    // The group is the run of nodes at CurrentLevel under one parent, together with their
    // descendants; it starts just after the parent. At level 0 it starts at the first node.
    if (nodes_.empty() || CurrentLevel <= 0) return 0;
    const int c = std::clamp(CursorIndex, 0, Count() - 1);
    if (nodes_[static_cast<size_t>(c)]->Level == CurrentLevel) {
        ParentsUpToDate();
        int p = parents_[static_cast<size_t>(c)];
        // Fast path: the parent is known, so the group starts right after it. For example, with
        // levels 0, 1, 2, 1 and the cursor at 3, the group starts at 1.
        if (p < 0 || nodes_[static_cast<size_t>(p)]->Level < CurrentLevel) return p + 1;
    }
    // Otherwise the code walks back to the nearest shallower node.
    for (int j = c - 1; j >= 0; --j)
        if (nodes_[static_cast<size_t>(j)]->Level < CurrentLevel) return j + 1;
    return 0;
}

int TMyXMLNodeList::SearchGroup(std::string_view tag) const {
    for (int j = GroupStart(); j < Count(); ++j) {
        const TMyXMLNode& n = *nodes_[static_cast<size_t>(j)];
        // The search ends at the first node shallower than CurrentLevel. Descendants in between
        // are searched too, so the match may lie deeper than the cursor's level.
        if (n.Level < CurrentLevel) break;
        if (NameMatches(n, tag)) return j;
    }
    return -1;
}

bool TMyXMLNodeList::FindChildFrom(std::string_view tag, int start) {
    const int c = CursorIndex, l = CurrentLevel;
    // When a start is given, the cursor moves there first, so the group searched is the one that
    // holds start.
    if (start >= 0) SetCursor(start);
    int j = SearchGroup(tag);
    if (j >= 0) {
        SetCursor(j);
        return true;
    }
    // On failure, the cursor and level go back to what they were before the call.
    CursorIndex = c;
    CurrentLevel = l;
    return false;
}

bool TMyXMLNodeList::HasTagFrom(std::string_view tag, int start) {
    const int c = CursorIndex, l = CurrentLevel;
    if (start >= 0) SetCursor(start);
    // A pure test: the cursor is always restored, found or not.
    bool found = SearchGroup(tag) >= 0;
    CursorIndex = c;
    CurrentLevel = l;
    return found;
}

TMyXMLNode* TMyXMLNodeList::NodeByTagFrom(std::string_view tag, int start) {
    const int c = CursorIndex, l = CurrentLevel;
    if (start >= 0) SetCursor(start);
    int j = SearchGroup(tag);
    // The cursor is restored before the throw, so a missing tag leaves the list as it was.
    CursorIndex = c;
    CurrentLevel = l;
    if (j < 0) throw Exception("Tag \"" + std::string(tag) + "\" doesn't exist");
    return nodes_[static_cast<size_t>(j)].get();
}

namespace {

void AppendKeyPart(std::string& key, std::string_view v) {
    // The length prefix keeps parts from running together: ("ab", "c") gives "2:ab1:c", while
    // ("a", "bc") gives "1:a2:bc".
    key += std::to_string(v.size());
    key += ':';
    key.append(v);
}

} // namespace

bool TMyXMLNodeList::LocateFrom(std::string_view tag, const std::vector<std::string>& keys, int start) {
    if (keys.size() % 2 != 0) throw Exception("Number of keys for TMyXMLNodeList.Locate is not even!");
    const int c = CursorIndex, l = CurrentLevel;
    if (start >= 0) SetCursor(start);
    if (nodes_.empty()) {
        CursorIndex = c;
        CurrentLevel = l;
        return false;
    }
    // The flag covers only the attribute values; the tag names follow NameMatches and its own
    // flags.
    const bool ci = CaseInsensitiveValues;
    const int gs = GroupStart();
    const int n = Count();

    auto matches = [&](const TMyXMLNode& node) {
        if (!NameMatches(node, tag)) return false;
        for (size_t k = 0; k + 1 < keys.size(); k += 2) {
            std::string v = node.GetAttribute(keys[k]);
            if (ci ? !SameAscii(v, keys[k + 1]) : v != keys[k + 1]) return false;
        }
        return true;
    };
    auto keyOf = [&](auto valueAt) {
        std::string key;
        for (size_t k = 0; k + 1 < keys.size(); k += 2) {
            std::string v = valueAt(k);
            AppendKeyPart(key, ci ? AsciiUpperCase(v) : v);
        }
        return key;
    };

    // The shape of the query: the same shape asked again (entity after
    // entity) is answered from an index of the group instead of a new scan.
    std::string shape;
    // The group start, the level and the modes are part of the shape, so a query in another group
    // or mode never uses an index built for a different one.
    AppendKeyPart(shape, std::to_string(gs) + "/" + std::to_string(CurrentLevel) + "/" + (ci ? "c" : "") +
                             (UpperCaseMode ? "u" : "") + (NamespaceMode ? "n" : ""));
    AppendKeyPart(shape, tag);
    for (size_t k = 0; k < keys.size(); k += 2) AppendKeyPart(shape, keys[k]);

    LocateIndex& ix = *locate_;
    int found = -1;
    bool answered = false;
    // The index is built only when the same shape comes a second time with nothing changed; the
    // first query of a shape records it and falls through to a plain scan.
    if (ix.stamp == modCount_ && ix.shape == shape) {
        if (!ix.built) {
            ix.first.clear();
            for (int j = gs; j < n; ++j) {
                const TMyXMLNode& node = *nodes_[static_cast<size_t>(j)];
                if (node.Level < CurrentLevel) break;
                if (!NameMatches(node, tag)) continue;
                // emplace keeps the first node seen for each key, matching the scan's first-match
                // result.
                ix.first.emplace(keyOf([&](size_t k) { return node.GetAttribute(keys[k]); }), j);
            }
            ix.built = true;
        }
        // A key missing from the index means no node in the group matches, so the call answers
        // without scanning.
        auto it = ix.first.find(keyOf([&](size_t k) { return keys[k + 1]; }));
        if (it == ix.first.end()) {
            answered = true;
        } else if (it->second < n && nodes_[static_cast<size_t>(it->second)]->Level >= CurrentLevel &&
                   matches(*nodes_[static_cast<size_t>(it->second)])) {
            found = it->second;
            answered = true;
        } else {
            ix.built = false;  // a node changed behind our back: scan afresh
        }
    } else {
        // A new shape or a changed list restarts the index, empty and not built.
        ix.stamp = modCount_;
        ix.shape = shape;
        ix.built = false;
        ix.first.clear();
    }
    if (!answered) {
        // The linear scan stops at the first node shallower than CurrentLevel, the same bound the
        // index was built with.
        for (int j = gs; j < n; ++j) {
            const TMyXMLNode& node = *nodes_[static_cast<size_t>(j)];
            if (node.Level < CurrentLevel) break;
            if (matches(node)) {
                found = j;
                break;
            }
        }
    }
    if (found >= 0) {
        SetCursor(found);
        return true;
    }
    // On failure, the cursor and level are restored, as in the other searches.
    CursorIndex = c;
    CurrentLevel = l;
    return false;
}

} // namespace pem
