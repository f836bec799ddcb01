#pragma once
// The program's XML document model: a flat list of nodes in document order,
// each with its nesting level and raw text, a cursor for walking, searches by
// tag and by attribute values, a clean pass that folds an element's text into
// the element, subtree extraction, and the text parser and writer.
//
// Attributes are not parsed into a table: they stay inside the raw start tag
// (name="value", single blanks) and are read and written there. Attribute
// values set through SetAttribute are stored escaped (&quot; &amp; &lt;) and
// GetAttribute decodes them; element values are decoded on parse and written
// escaped, so every document the program writes reads back the same. A
// character reference to a character outside the 8-bit code page stays as
// written ("&#x4E2D;") in values and is written back unchanged.
//
// The parser refuses elements nested deeper than kMaxXMLDepth levels and
// attribute values without quotes, naming the line and column.
//
// Standard library only: this unit must stay free of Qt.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "StringList.h"

namespace pem {

class TMyXMLNodeList;
namespace xmlutil {
struct TextSource;
}

// Elements may be nested this many levels deep (levels 0 to kMaxXMLDepth - 1).
inline constexpr int kMaxXMLDepth = 1000;

// The text of a node (its TagName, Value and RawText). It reads like a
// std::string and converts to one. Behind it is either a copy of its own or,
// for a node the parser made, a view of the text blocks its list keeps (and
// shares with a list that receives an extracted subtree), so that loading a
// document costs no allocation per node. Every change gives the text a copy
// of its own, and copying a node copies its text.
class XmlText {
public:
    static constexpr size_t npos = std::string_view::npos;

    XmlText() noexcept = default;
    explicit XmlText(std::string_view s) { assign(s); }
    XmlText(const XmlText& o) { assign(o.view()); }
    // A copy of its own is handed over; a view is copied, since the node
    // moved to may outlive the list whose blocks it views.
    XmlText(XmlText&& o) {
        if (o.Owned()) Take(o);
        else assign(o.view());
    }
    XmlText& operator=(const XmlText& o) {
        if (this != &o) assign(o.view());
        return *this;
    }
    XmlText& operator=(XmlText&& o) {
        if (this == &o) return *this;
        if (o.Owned()) {
            Release();
            Take(o);
        } else {
            assign(o.view());
        }
        return *this;
    }
    XmlText& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    ~XmlText() { Release(); }

    // s may be a part of this text.
    void assign(std::string_view s);
    void clear() noexcept {
        Release();
        p_ = nullptr;
        n_ = 0;
    }
    XmlText& operator+=(std::string_view s);

    std::string_view view() const noexcept { return {p_, size()}; }
    operator std::string_view() const noexcept { return view(); }
    operator std::string() const { return std::string(view()); }
    std::string str() const { return std::string(view()); }

    size_t size() const noexcept { return n_ >> 1; }
    size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    const char* data() const noexcept { return p_; }
    const char* begin() const noexcept { return p_; }
    const char* end() const noexcept { return p_ + size(); }
    char operator[](size_t i) const noexcept { return p_[i]; }
    char front() const noexcept { return p_[0]; }
    char back() const noexcept { return p_[size() - 1]; }

    size_t find(std::string_view s, size_t pos = 0) const noexcept { return view().find(s, pos); }
    size_t find(char c, size_t pos = 0) const noexcept { return view().find(c, pos); }
    size_t rfind(std::string_view s, size_t pos = npos) const noexcept { return view().rfind(s, pos); }
    size_t rfind(char c, size_t pos = npos) const noexcept { return view().rfind(c, pos); }
    size_t find_first_of(std::string_view s, size_t pos = 0) const noexcept { return view().find_first_of(s, pos); }
    size_t find_last_of(std::string_view s, size_t pos = npos) const noexcept { return view().find_last_of(s, pos); }
    bool starts_with(std::string_view s) const noexcept { return view().starts_with(s); }
    bool ends_with(std::string_view s) const noexcept { return view().ends_with(s); }
    int compare(std::string_view s) const noexcept { return view().compare(s); }
    std::string substr(size_t pos = 0, size_t n = npos) const { return std::string(view().substr(pos, n)); }

    friend bool operator==(const XmlText& a, const XmlText& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const XmlText& a, std::string_view b) noexcept { return a.view() == b; }
    friend std::strong_ordering operator<=>(const XmlText& a, const XmlText& b) noexcept {
        return a.view() <=> b.view();
    }
    friend std::strong_ordering operator<=>(const XmlText& a, std::string_view b) noexcept { return a.view() <=> b; }
    friend std::string operator+(const XmlText& a, const XmlText& b) { return a.str().append(b.view()); }
    friend std::string operator+(const XmlText& a, std::string_view b) { return a.str().append(b); }
    friend std::string operator+(std::string_view a, const XmlText& b) { return std::string(a).append(b.view()); }
    friend std::string operator+(const XmlText& a, char b) { return a.str() + b; }
    friend std::string operator+(char a, const XmlText& b) { return std::string(1, a).append(b.view()); }

private:
    friend class TMyXMLNode;
    friend class TMyXMLNodeList;
    // Views text that stays unchanged for as long as this text lives.
    void SetView(std::string_view s) noexcept {
        Release();
        p_ = s.data();
        n_ = s.size() << 1;
    }
    bool Owned() const noexcept { return (n_ & 1) != 0; }
    void Take(XmlText& o) noexcept {
        p_ = o.p_;
        n_ = o.n_;
        o.p_ = nullptr;
        o.n_ = 0;
    }
    void Release() noexcept {
        if (Owned()) delete[] p_;
    }

    const char* p_ = nullptr;
    size_t n_ = 0;  // size << 1; the low bit is set when p_ is a copy of our own
};

std::ostream& operator<<(std::ostream& os, const XmlText& t);

class TMyXMLNode {
    // Made by the parser in its list's node blocks; a copy of such a node is
    // a node of its own, with its own text.
    struct ArenaFlag {
        bool on = false;
        ArenaFlag() = default;
        explicit ArenaFlag(bool b) : on(b) {}
        ArenaFlag(const ArenaFlag&) {}
        ArenaFlag& operator=(const ArenaFlag&) { return *this; }
    };

public:
    // A node of that level; ParseRawTag fills the other fields.
    TMyXMLNode(int level, const std::string& raw);
    static std::unique_ptr<TMyXMLNode> Create(int level, const std::string& raw) {
        return std::make_unique<TMyXMLNode>(level, raw);
    }

    bool UpperCaseNames = false;   // attribute names are compared in upper case
    bool HasAttributes = false;    // the raw start tag holds an "="
    bool Folded = false;           // the clean pass folded a text into this node
    bool UpperCaseMode = false;    // RawText was upper-cased outside quoted values
    int Level = 0;                 // nesting depth, 0 for the root
    TMyXMLNodeList* Owner = nullptr;
    int Index = -1;                // position in the owner list
    bool IsEmpty = false;          // "<a/>" or "<a></a>"
    // The flags go before the strings, so that they fill the gap
    // before the first string instead of one after the last.
    bool HasNamespace = false;     // TagName holds a ":"

private:
    ArenaFlag inArena_;

public:
    XmlText TagName;               // empty for end tags, text, comments, declarations
    XmlText Value;                 // the element's text after the clean pass
    XmlText RawText;               // start tag ("/>" stored as ">"), end tag, text line, comment

    // Writing Level, RawText or TagName directly (not through these
    // operations) must be followed by Owner->Changed().

    void ParseRawTag(const std::string& raw);

    // TagName, or its part after ":" when the owner is in namespace mode.
    std::string Name() const { return std::string(NameView()); }
    std::string_view NameView() const;
    // RawText (entities decoded) for a text line, Value for a tag.
    std::string Text() const;

    // Value without characters 0 to 32, converted; EConvertError otherwise.
    int AsInteger() const;
    double AsFloat() const;
    void SetAsInteger(int v);
    void SetAsFloat(double v);

    // The raw tag between its name and the closing ">"; empty without attributes.
    std::string AttributePart() const;
    // The decoded value of the attribute; empty when it is not there.
    std::string GetAttribute(std::string_view name) const;
    // Replaces or adds the attribute; the value is stored escaped.
    void SetAttribute(std::string_view name, std::string_view value);
    // One name=value line per attribute (values decoded); null without attributes.
    std::unique_ptr<TStringList> AttributeValues() const;

    void SetUpperCaseMode(bool on);

    bool HasChildren() const;
    // Search below this node; the owner's cursor moves to the node found.
    bool FindChild(std::string_view tag);
    bool Locate(std::string_view tag, const std::vector<std::string>& keys);

private:
    friend class TMyXMLNodeList;
    friend struct XmlNodeDeleter;
    // A node the parser makes on its own, with text of its own.
    struct OnItsOwn {};
    TMyXMLNode(OnItsOwn, int level, std::string_view raw) {
        Level = level;
        ParseRaw(raw);
    }
    // A node the parser makes in its list's blocks: stored is the raw text
    // as kept ("/>" already stored as ">"), in the same blocks; nameLength
    // is the length of the name the parser read after the "<", if any.
    struct InBlocks {};
    TMyXMLNode(InBlocks, int level, std::string_view stored, bool isEmpty, size_t nameLength) : inArena_(true) {
        Level = level;
        IsEmpty = isEmpty;
        RawText.SetView(stored);
        ReadRawText(true, nameLength);
    }
    void ParseRaw(std::string_view raw);
    // HasAttributes, TagName and HasNamespace from RawText; the name a view
    // of RawText when it is one itself. nameLength: the name's length when
    // known (a blank or ">" follows it), else 0.
    void ReadRawText(bool view, size_t nameLength = 0);
    bool AttrUpperMode() const;
    bool OwnerNamespaceMode() const;
    // Range [first, last) of the named attribute's raw value in RawText.
    bool FindAttribute(std::string_view name, size_t& first, size_t& last) const;
    void Touch();
};

// Frees a node the way it was made: a parser-made node lives in its list's
// node blocks and is only destroyed, a node made on its own is deleted.
struct XmlNodeDeleter {
    void operator()(TMyXMLNode* n) const;
};

class TMyXMLNodeList {
public:
    TMyXMLNodeList();
    ~TMyXMLNodeList();
    TMyXMLNodeList(const TMyXMLNodeList&) = delete;
    TMyXMLNodeList& operator=(const TMyXMLNodeList&) = delete;

    static std::unique_ptr<TMyXMLNodeList> Create();
    static std::unique_ptr<TMyXMLNodeList> CreateFromText(std::string_view text);
    static std::unique_ptr<TMyXMLNodeList> CreateFromTextEx(std::string_view text, bool clean);
    static std::unique_ptr<TMyXMLNodeList> CreateFromFile(const std::string& fileName);

    bool IsClean = false;
    int CurrentLevel = 0;
    int CursorIndex = 0;
    bool CaseInsensitiveValues = false;  // attribute values and tags compare in upper case
    bool UpperCaseMode = false;
    std::string DocTypeHeader;     // DOCTYPE lines, each ended by CR LF
    std::string ProcessingHeader;  // processing instructions, each ended by CR LF
    bool NamespaceMode = false;    // names also match on their part after ":"
    int WrapColumn = 100;          // wrap column of the tab layout

    int Count() const { return static_cast<int>(nodes_.size()); }
    TMyXMLNode* operator[](int i) const { return NodeAt(i); }

    // Frees the nodes, resets IsClean, the cursor and the two case flags
    // (the headers stay).
    void Clear();

    // Reads the file in one read, byte for byte (CR LF, LF and lone CR line
    // ends stay as they are), and parses it, cleaned.
    void LoadFromFile(const std::string& fileName);
    // Clears the list and both headers, scans the text, then cleans when asked.
    // A mismatched end tag raises "No matching tag found for %s>!"; nesting
    // deeper than kMaxXMLDepth and an attribute without a quoted value raise
    // their own messages with the line and column. On an error the raw nodes
    // read so far stay in the list. Elements left open at the end of the text
    // are accepted and keep their text.
    void Parse(std::string_view text, bool clean = true);
    void Clean(bool on);
    void CleanNow() { Clean(true); }
    void CleanPass();

    // The nodes as text with CR LF line ends; start < 0 writes the whole list,
    // otherwise the subtree at start. Tab layout: TAB indents and wrapping at
    // WrapColumn; otherwise two blanks per level.
    std::string AsText(int start = -1, bool tabLayout = false) const;
    // Clean list: ProcessingHeader, DocTypeHeader, then AsText(start, blanks).
    // The file is replaced in one step: the old one stays whole until the new
    // text is complete. Raises EFileError "Can not create file %s" when the
    // file cannot be made, "Can not write file %s" when the text cannot.
    void SaveToFile(const std::string& fileName, int start = -1) const;

    void SetUpperCaseMode(bool on);

    // Appends the node; mode 0 gives it the previous node's level, 1 that
    // level - 1, 2 that level + 1, 3 keeps its own level.
    TMyXMLNode* AddNode(std::unique_ptr<TMyXMLNode> node, int mode);

    // Moves the node at start and its descendants into a new clean list whose
    // root has level 0. Raises "Only clean nodes can be moved!" and
    // "Start index (%d) greater then Count (%d)!".
    std::unique_ptr<TMyXMLNodeList> ExtractSubtree(int start);
    void DeleteSubtreeAt(int start);
    void DeleteSubtree(TMyXMLNode* node);

    // Node access by index; an index outside the list raises
    // "List index out of bounds (%d)".
    TMyXMLNode* NodeAt(int i) const;
    std::string NodeText(int i) const { return NodeAt(i)->Text(); }
    // An element given a value is no longer written as an empty element.
    void SetNodeValue(int i, const std::string& value);
    int NodeLevel(int i) const { return NodeAt(i)->Level; }
    std::string NodeName(int i) const { return NodeAt(i)->Name(); }
    // The attribute part with one blank in front, or empty.
    std::string NodeAttributes(int i) const;
    // The raw text; an empty element of a raw list ends in "/>".
    std::string NodeRawTag(int i) const;
    TMyXMLNode* CurrentNode() const;

    // Cursor.
    void SetCursor(int index);
    void First() { SetCursor(0); }
    bool Next();
    bool NextSibling();
    // index < 0: the cursor node.
    bool HasChildren(int index = -1) const;

    // Searches of the cursor's group (the nodes from the first node after the
    // nearest node before the cursor whose level is below CurrentLevel, while
    // levels stay at least CurrentLevel, descendants included).
    bool FindChildFrom(std::string_view tag, int start);
    bool FindChild(std::string_view tag) { return FindChildFrom(tag, -1); }
    bool HasTagFrom(std::string_view tag, int start);
    bool HasTag(std::string_view tag) { return HasTagFrom(tag, -1); }
    // Raises "Tag "%s" doesn't exist" when the tag is not in the group.
    TMyXMLNode* NodeByTagFrom(std::string_view tag, int start);
    TMyXMLNode* NodeByTag(std::string_view tag) { return NodeByTagFrom(tag, -1); }
    // keys: attribute name, value, name, value ...; tag "*" matches any node.
    // Raises "Number of keys for TMyXMLNodeList.Locate is not even!".
    bool LocateFrom(std::string_view tag, const std::vector<std::string>& keys, int start);
    bool Locate(std::string_view tag, const std::vector<std::string>& keys) {
        return LocateFrom(tag, keys, -1);
    }

    // Drops the search caches; needed only after writing a node's Level,
    // RawText or TagName directly.
    void Changed() { ++modCount_; }

private:
    friend class TMyXMLNode;
    bool NameMatches(const TMyXMLNode& n, std::string_view tag) const;
    int GroupStart() const;
    int SearchGroup(std::string_view tag) const;
    void Renumber(int from);
    using NodePtr = std::unique_ptr<TMyXMLNode, XmlNodeDeleter>;
    void AppendNode(NodePtr node);
    struct NodeArena;
    // In the blocks, text and all, when arena is given, else on its own.
    TMyXMLNode* NewNode(NodeArena* arena, int level, std::string_view raw, size_t nameLength = 0);
    void ScanText(xmlutil::TextSource& source, bool clean);
    void ParentsUpToDate() const;

    // Blocks the parser makes its nodes and their text in: a few large
    // allocations instead of one or more per node. Shared with lists that
    // received extracted subtrees; declared before nodes_ so that the nodes
    // are destroyed first.
    std::vector<std::shared_ptr<NodeArena>> arenas_;
    std::vector<NodePtr> nodes_;
    uint64_t modCount_ = 0;

    // Nearest earlier node of lower level, per node (rebuilt after changes).
    mutable std::vector<int> parents_;
    mutable uint64_t parentsStamp_ = UINT64_MAX;

    // Index of the cursor group's attribute values for repeated Locate calls
    // of the same shape, so walking many entities one after another is linear.
    struct LocateIndex;
    mutable std::unique_ptr<LocateIndex> locate_;
};

} // namespace pem
