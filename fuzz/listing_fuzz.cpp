// Fuzz target for the listing readers of the tree viewers: any text read as
// a module specification listing, a post-documentation listing, a
// deficiency listing (both duplicate rules) and a plain listing, with every
// section's and structure's entries and every grouping derived; its lines
// cut from blocks, as a file is read, against the lines of the whole text;
// and the module specification and post-documentation listings read line
// by line, as the tabs read them, against the listings of all lines at
// once. Any input must end normally with the same lines and listings both
// ways; a crash, a hang, a sanitizer report or a difference is a finding.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "DefiListing.h"
#include "PostDocListing.h"
#include "SpecsListing.h"

namespace {

template <class L> std::vector<std::string> Lines(const L& listing) {
    return std::vector<std::string>(listing.lines.begin(), listing.lines.end());
}

bool Same(const pem::TSpecsObjListing& a, const pem::TSpecsObjListing& b) {
    if (a.sourceNames != b.sourceNames || Lines(a) != Lines(b) || a.descriptorOf != b.descriptorOf ||
        a.descriptors.size() != b.descriptors.size())
        return false;
    for (size_t d = 0; d < a.descriptors.size(); ++d) {
        const auto &x = a.descriptors[d], &y = b.descriptors[d];
        if (x.sourceIndex != y.sourceIndex || x.kind != y.kind || x.firstLine != y.firstLine ||
            x.lineCount != y.lineCount)
            return false;
    }
    return true;
}

bool Same(const pem::TPostDocListing& a, const pem::TPostDocListing& b) {
    if (a.sourceNames != b.sourceNames || Lines(a) != Lines(b) || a.descriptorOf != b.descriptorOf ||
        a.descriptors.size() != b.descriptors.size())
        return false;
    for (size_t d = 0; d < a.descriptors.size(); ++d) {
        const auto &x = a.descriptors[d], &y = b.descriptors[d];
        if (x.sourceIndex != y.sourceIndex || x.kind != y.kind || x.description != y.description ||
            x.columnHeader != y.columnHeader || x.firstLine != y.firstLine || x.lineCount != y.lineCount)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = pem::SplitListingLines(text);

    // Blocks of 1 to 11 bytes, their lengths taken from the input, so that
    // a line or a CR LF is split at every place.
    std::vector<std::string> cut;
    const pem::TLineProc keep = [&cut](std::string_view line) { cut.emplace_back(line); };
    pem::TListingLineSplitter splitter;
    size_t step = size ? data[0] % 11 + 1 : 1;
    for (size_t at = 0; at < text.size(); at += step, step = step * 7 % 11 + 1)
        splitter.Feed(std::string_view(text).substr(at, std::min(step, text.size() - at)), keep);
    splitter.Finish(keep);
    if (cut != lines) __builtin_trap();

    const pem::TSpecsObjListing specs = pem::ReadSpecsObjListing(lines);
    pem::TSpecsObjReader specsReader;
    for (const std::string& line : lines) specsReader.Line(line);
    if (!Same(specsReader.Finish(), specs)) __builtin_trap();
    (void)pem::SpecsObjSectionTree(specs);
    for (size_t d = 0; d < specs.descriptors.size(); ++d) {
        const auto memo = pem::SpecsObjSectionMemo(specs, static_cast<int>(d));
        (void)pem::FunctionReferenceNodes(memo);
        (void)pem::SectionEntryNodes(memo, specs.descriptors[d].kind);
        for (const auto& line : memo) {
            (void)pem::MemoSourceLine(line);
            (void)pem::FindReferenceInLine(line, line);
        }
    }
    (void)pem::PlainListingObjects(text);

    const pem::TPostDocListing post = pem::ReadPostDocListing(lines);
    pem::TPostDocReader postReader;
    for (const std::string& line : lines) postReader.Line(line);
    if (!Same(postReader.Finish(), post)) __builtin_trap();
    (void)pem::PostDocStructureTree(post);
    for (size_t d = 0; d < post.descriptors.size(); ++d) {
        const auto memo = pem::PostDocStructureMemo(post, static_cast<int>(d));
        for (bool compressed : {false, true}) (void)pem::PostDocEntryNodes(memo, post.descriptors[d].kind, compressed);
        for (const auto& line : memo) (void)pem::PostDocEntrySourceLine(line, post.descriptors[d].kind);
    }

    for (bool refuse : {false, true}) {
        pem::TDefiListing defi = pem::ReadDefiListing(text, refuse);
        for (auto g : {pem::TDefiGrouping::BySource, pem::TDefiGrouping::ByLevel, pem::TDefiGrouping::ByRuleName})
            (void)pem::GroupDefis(defi, g);
        std::string stats;
        for (size_t s = 0; s < defi.sourceNames.size(); ++s)
            (void)pem::DefiStatistics(defi, static_cast<int>(s), stats);
    }
    return 0;
}
