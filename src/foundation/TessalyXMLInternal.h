#pragma once
// Text helpers shared by the XML model, parser and writer, and the node
// blocks the parser makes its nodes in.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TessalyXML.h"

namespace pem::xmlutil {

inline bool IsBlank(char c) { return c == 9 || c == 10 || c == 13 || c == 32; }

// Decodes &lt; &gt; &amp; &quot; &apos; and numeric references to the
// 8-bit code page; anything else (a lone "&", an unknown entity, a reference
// to a character the code page cannot hold) stays as written.
std::string DecodeEntities(std::string_view s);
void AppendDecoded(std::string& out, std::string_view s);
// Writes s decoded to out (room for s.size() bytes) and returns how many
// bytes it wrote; never more than s.size().
size_t DecodeTo(char* out, std::string_view s);

// Element text: "&" and "<" escaped. An "&" that begins a character
// reference the code page cannot hold is written as it is, so that such a
// reference, kept undecoded on reading, survives a read and a write.
std::string EscapeText(std::string_view s);
void AppendEscapedText(std::string& out, std::string_view s);
// Attribute value inside double quotes: "&", "<" and '"' escaped, the same
// references kept.
std::string EscapeAttribute(std::string_view s);

// A text line of a raw list.
inline bool IsTextNode(const TMyXMLNode& n) { return n.RawText.empty() || n.RawText[0] != '<'; }
// What may stand inside an element besides child elements without making it
// a parent: text lines, comments and processing instructions.
inline bool IsContentNode(const TMyXMLNode& n) {
    const std::string_view r = n.RawText;
    return IsTextNode(n) || (r.size() >= 2 && (r[1] == '!' || r[1] == '?'));
}

} // namespace pem::xmlutil

namespace pem {

// Memory for the nodes the parser makes and for their text, in blocks that
// grow with the document: the list constructs nodes in it, XmlNodeDeleter
// destroys them in place, and the nodes' text views the copies kept here.
// Nothing is freed before the whole arena goes.
struct TMyXMLNodeList::NodeArena {
    NodeArena() = default;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;
    ~NodeArena();

    void* AllocateNode() { return Take(sizeof(TMyXMLNode), alignof(TMyXMLNode)); }
    // A copy of s, followed by tail when it is not 0.
    std::string_view CopyText(std::string_view s, char tail = '\0') {
        const size_t n = s.size() + (tail != '\0' ? 1 : 0);
        char* p = static_cast<char*>(Take(n, 1));
        if (!s.empty()) std::memcpy(p, s.data(), s.size());
        if (tail != '\0') p[s.size()] = tail;
        return {p, n};
    }
    // Room for n bytes of text; Keep then keeps the first k of them.
    char* TextRoom(size_t n) { return static_cast<char*>(Take(n, 1)); }
    void Keep(char* room, size_t n, size_t k) {
        if (reinterpret_cast<std::byte*>(room + n) == next_) next_ = reinterpret_cast<std::byte*>(room + k);
    }

private:
    void* Take(size_t bytes, size_t align) {
        const uintptr_t at = (reinterpret_cast<uintptr_t>(next_) + align - 1) & ~(uintptr_t{align} - 1);
        if (at + bytes > reinterpret_cast<uintptr_t>(end_)) return Grow(bytes, align);
        next_ = reinterpret_cast<std::byte*>(at + bytes);
        return reinterpret_cast<std::byte*>(at);
    }
    void* Grow(size_t bytes, size_t align);
    struct Block {
        std::byte* p;
        size_t bytes;
        bool mapped;  // a page mapping of its own, else from the heap
    };
    std::vector<Block> blocks_;
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
    size_t blockBytes_ = 0;  // of the last block in the row, which doubles
};

} // namespace pem
