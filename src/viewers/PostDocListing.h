#pragma once
// Post-documentation listings as the viewer reads them, free of widgets:
// the native listings of a program read together, structure headers with
// their title, description and column header, the listing cleaned of them,
// boxes turned into dashes and equal neighbours joined; the structures
// become a tree of sources and structure kinds, and each structure's
// entries (interfaces, procedures, the nested decisions, data flows with
// their inputs, predicates and outputs) are derived from its memo lines.
#include "ListingSource.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pem {

// The structure titles of kinds 1 to 5 ("" for any other).
const char* PostDocStructureTitle(int kind);

extern const char* const kPostDocHeader;

// The files whose lines a post-documentation tab shows: a native listing
// (any extension but "." and the language code) brings every native listing
// of the program that exists beside it, in the order ".inf", ".prc", ".dec",
// ".dat", ".use"; the joined listing comes alone. resolve gives the
// existing file for a name (its letter case may differ), "" for none.
using TResolveFile = std::function<std::string(const std::string&)>;
std::vector<std::string> PostDocListingFiles(const std::string& fileName, const std::string& languageCode,
                                             const TResolveFile& resolve);

// The structure that a header line opens.
struct TSpecsDescriptor {
    int sourceIndex = 0;      // into the source names
    int kind = 0;             // 1 to 5, 0 when no title matched
    std::string description;  // the header block, lines joined by CR LF
    std::string columnHeader; // "" none
    int firstLine = 0;        // the line after the header line
    int lineCount = 0;        // lines up to the next structure
};

struct TPostDocListing {
    std::vector<std::string> sourceNames;
    TListingLines lines;            // cleaned
    std::vector<int> descriptorOf;  // per line: its structure, -1 none
    std::vector<TSpecsDescriptor> descriptors;
};

TPostDocListing ReadPostDocListing(TListingLines lines);

// The same, given the lines one by one as files are read: each line is
// looked at and cleaned soon after it came, while its text is still at
// hand, rather than in further passes over hundreds of megabytes once the
// whole listing is in.
class TPostDocReader {
public:
    TPostDocReader() = default;
    // Lines read already; Finish does all the work.
    explicit TPostDocReader(TListingLines lines);
    void Line(std::string_view line);
    // The listing of the lines given (once).
    TPostDocListing Finish();

private:
    // Scans and cleans as far as the lines come so far decide; at the last
    // line, to the end.
    void Advance(bool last);
    // Every line the structure header at scan_ reads has come: its title
    // line, its description up to the box, and for all kinds but data flows
    // the box lines, the column header and the line after it. The lines
    // looked at are not looked at again while more come.
    bool HeaderReady();
    // The line at scan_, a structure header with its block.
    void ScanLine();
    // The first cleaning step of the line at drop_: a marked or empty line
    // goes, a box line becomes dashes.
    void DropLine();
    // The second, of the line at join_ of those left: a line equal to the
    // one after it goes, and so do lines before the first structure.
    void JoinLine();

    TListingLines lines_;
    std::vector<char> marked_;
    std::vector<int> descriptorOf_; // per line read; then per line left by each step
    std::vector<TSpecsDescriptor> found_;
    std::vector<std::string> sourceNames_;
    size_t scan_ = 0;             // the next line to scan
    size_t drop_ = 0, left_ = 0;  // the next line of the first step, and the lines it left
    size_t join_ = 0, kept_ = 0;  // the next line of the second step, and the lines it kept
    size_t waitFor_ = size_t(-1); // the header HeaderReady looked at
    size_t waitAt_ = 0;           // the next line it looks at
    int waitStep_ = 0;            // 0 the description, 1 the box lines, 2 the column header's next line
    bool waitFlow_ = false;       // that header opens a data flow (no column header)
};

// Sources (images 7/8) with their structures (images 5/6); data: the
// descriptor index.
TTreeLines PostDocStructureTree(const TPostDocListing& listing);

// The structure's lines as the memo shows them: every "|" a blank.
std::vector<std::string> PostDocStructureMemo(const TPostDocListing& listing, int descriptor);
// The column header label: 44 dashes, CR LF and the column header.
std::string PostDocHeaderText(const TSpecsDescriptor& d);

// The entries of a structure from its memo lines, as children of the
// structure node (level 0 below it). Data: the entry's first memo line
// (the line of a data-flow row for its inputs, predicates and outputs);
// fillers and groups carry none. compressed: data-flow rows hang directly
// below their entry.
TTreeLines PostDocEntryNodes(const std::vector<std::string>& memo, int kind, bool compressed);

// The source line number of an entry's memo line: characters 2 to 6 for
// kinds 1 and 2, 5 to 9 for kind 3.
std::optional<int> PostDocEntrySourceLine(std::string_view memoLine, int kind);

} // namespace pem
