/*
 * Reads the first lines of metric XML files for their type, product and system, turns them into
 * tab-separated list entries and parses such entries back. TMetricImport::Check joins these steps:
 * it reads a file's header, builds its entry text and looks its type up in the code-to-label
 * table, recording an accepted file in added_ and a rejected one in invalid_, while listed_ keeps
 * entries already listed from being taken twice. CommonRootOf finds the folder shared by a set of
 * paths, and the list-file functions write and read paths one per line.
 */
#include "MetricFileList.h"

#include "BaseFileUtils.h"
#include "FileDescriptor.h"
#include "SafeFiles.h"
#include "SharedRoutinesCommon.h"

#include <algorithm>
#include <unistd.h>

namespace pem {

namespace {

// Bounds both how many lines ReadMetricFileHeader keeps and how many ParseMetricFileHeader looks
// at.
constexpr int kHeadLines = 10;

std::string Trimmed(std::string_view s) { return TrimCharSet(s, csControlAndBlank); }

// The text between the first "<" that opens a tag (not a comment or a
// declaration) and the ">" after it.
std::string RootTagText(const std::string& line) {
    // Example: "<!-- c --> <METRICS>" skips the comment's "<" and yields METRICS.
    size_t open = line.find('<');
    while (open != std::string::npos && open + 1 < line.size() && (line[open + 1] == '!' || line[open + 1] == '?'))
        open = line.find('<', open + 1);
    if (open == std::string::npos) return {};
    const size_t close = line.find('>', open + 1);
    return Trimmed(line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
}

// The quoted value after " Product" or " System", "=" and a double quote.
std::string AttributeText(const std::string& line, const std::string& key) {
    // Example: a line holding Product="Abc " yields Abc, trimmed.
    std::string rest = StrAfterFirst(line, key);
    rest = StrAfterFirst(rest, "=");
    rest = StrAfterFirst(rest, "\"");
    return Trimmed(StrBeforeFirst(rest, "\""));
}

// True when every part occurs somewhere in the line, in any order.
bool Holds(const std::string& line, std::initializer_list<const char*> parts) {
    for (const char* p : parts)
        if (line.find(p) == std::string::npos) return false;
    return true;
}

// Lower-cased so that drives compare without regard to case; a path without a drive gives "".
std::string DriveOf(const std::string& path) { return PathHasDrive(path) ? AsciiLowerCase(path.substr(0, 2)) : ""; }

std::vector<std::string> FolderNames(const std::string& path) {
    std::string folder = ExtractFilePath(path);
    if (PathHasDrive(folder)) folder.erase(0, 2);
    // Empty parts from a leading or doubled "/" are dropped, so only real folder names are
    // compared.
    std::vector<std::string> names;
    for (const auto& part : SplitByChar(folder, '/'))
        if (!part.empty()) names.push_back(part);
    return names;
}

} // namespace

// A later match overwrites an earlier one, so a METRICS or METRIC root tag replaces a type taken
// from DOCTYPE. Reading stops at the line holding System, which must therefore come after the
// others.
TMetricFileHeader ParseMetricFileHeader(const std::vector<std::string>& lines) {
    TMetricFileHeader h;
    int read = 0;
    for (const std::string& line : lines) {
        if (read++ >= kHeadLines) break;
        if (Holds(line, {"<!--", "DOCTYPE", "SYSTEM"}))
            h.Type = Trimmed(StrBeforeFirst(StrAfterFirst(line, "DOCTYPE"), "SYSTEM"));
        if (Holds(line, {"<", "METRICS>"})) h.Type = RootTagText(line);
        if (Holds(line, {"<", "METRIC>"})) h.Type = RootTagText(line);
        if (Holds(line, {" Product", "=", "\""})) h.Product = AttributeText(line, " Product");
        if (Holds(line, {" System", "=", "\""})) {
            h.System = AttributeText(line, " System");
            break;
        }
    }
    return h;
}

TMetricFileHeader ReadMetricFileHeader(const std::string& fileName) {
    // Only a regular file is read (a FIFO would wait), and only as far as
    // its first lines.
    TReadStatus status = TReadStatus::Ok;
    // A file that cannot be opened gives an empty header, whose type then fails Check.
    const TFileDescriptor fd(OpenRegularFile(Cp1252ToUtf8(fileName), status));
    if (!fd.ok()) return {};
    std::string head;
    char buf[8192];
    // Blocks of 8192 bytes are read until ten line feeds are held or the read ends; a read error
    // simply ends the header.
    while (std::count(head.begin(), head.end(), '\n') < kHeadLines) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n <= 0) break;
        head.append(buf, static_cast<size_t>(n));
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < head.size() && static_cast<int>(lines.size()) < kHeadLines) {
        size_t end = head.find('\n', start);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return ParseMetricFileHeader(lines);
}

std::string MetricEntryText(const TMetricFileHeader& header, const std::string& path) {
    // Example: product P, system S, type METRICS and path /x/a.xml give "P\tS\tMETRICS\t -
    // /x/a.xml".
    return header.Product + "\t" + header.System + "\t" + header.Type + "\t - " + path;
}

TMetricEntry SplitMetricEntry(const std::string& entry) {
    TMetricEntry e;
    const auto fields = SplitByChar(entry, '\t');
    // With fewer than four fields, product, system and type stay empty, while the path is still
    // recovered.
    if (fields.size() >= 4) {
        e.Product = fields[0];
        e.System = fields[1];
        e.Type = fields[2];
    }
    e.Path = MetricEntryPath(entry);
    return e;
}

std::string MetricEntryPath(const std::string& entry) {
    // The path field follows the third TAB, so that a " - " inside a
    // product or system name cannot cut it.
    size_t at = 0;
    // Example: "P\tS\tT\t - /a - b.xml" puts at after the third TAB, and the first " - " of the
    // field is cut, leaving /a - b.xml. Without three TABs the text after the first " - " is
    // taken.
    for (int i = 0; i < 3 && at != std::string::npos; ++i) {
        at = entry.find('\t', at);
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return Trimmed(StrAfterFirst(entry, " - "));
    const std::string field = entry.substr(at);
    return Trimmed(field.find(" - ") == std::string::npos ? field : StrAfterFirst(field, " - "));
}

std::string KindLabelOf(const TStringList& kodToLabel, const std::string& type) { return kodToLabel.Values(type); }

std::string DisabledLabelOf(const TStringList& kodToLabel, const std::string& type) {
    // The label of a disabled type is looked up under the type with ";" before it.
    return kodToLabel.Values(";" + type);
}

TMetricImport::TMetricImport(const TStringList& kodToLabel, std::string productName,
                             const std::vector<std::string>& listedEntries)
    : table_(kodToLabel), product_(std::move(productName)), listed_(listedEntries.begin(), listedEntries.end()) {}

bool TMetricImport::Check(const std::string& fileName) {
    if (AsciiLowerCase(ExtractFileExt(fileName)) != ".xml") return false;
    const TMetricFileHeader h = ReadMetricFileHeader(fileName);
    const std::string text = MetricEntryText(h, fileName);
    // Accepted only when the type contains METRIC and the table has a label for it; a duplicate
    // returns false without being reported as invalid.
    if (h.Type.find("METRIC") != std::string::npos && !KindLabelOf(table_, h.Type).empty()) {
        if (!listed_.insert(text).second) return false;
        added_.push_back({text, SameText(h.Product, product_)});
        return true;
    }
    if (listed_.count(text)) return false;
    // Example: a.xml of type FOO with disabled label Old adds ",a.xml - FOO(Old)".
    invalid_ += "," + ExtractFileName(fileName) + " - " + h.Type;
    const std::string disabled = DisabledLabelOf(table_, h.Type);
    if (!disabled.empty()) invalid_ += "(" + disabled + ")";
    return false;
}

std::string CommonRootOf(const std::vector<std::string>& paths, bool& ok) {
    ok = true;
    // An empty list gives "/" with ok true; paths on different drives give "" with ok false.
    if (paths.empty()) return "/";
    const std::string drive = DriveOf(paths.front());
    std::vector<std::vector<std::string>> names;
    names.reserve(paths.size());
    size_t most = 0, fewest = 0;
    for (const std::string& p : paths) {
        if (DriveOf(p) != drive) {
            ok = false;
            return {};
        }
        names.push_back(FolderNames(p));
        most = std::max(most, names.back().size());
        if (names.back().size() < names[fewest].size()) fewest = names.size() - 1;
    }
    size_t shared = 0;
    for (; shared < names[fewest].size(); ++shared) {
        const std::string& n = names[fewest][shared];
        // Every entry is compared against the shortest name list, so v[shared] never runs past any
        // list.
        if (!std::all_of(names.begin(), names.end(), [&](const auto& v) { return v[shared] == n; })) break;
    }
    // Of the shared names, only those before the deepest path's last one.
    const size_t kept = most >= 1 ? std::min(shared, most - 1) : 0;
    std::string root = drive + "/";
    for (size_t i = 0; i < kept; ++i) root += names[fewest][i] + "/";
    return root;
}

std::string MetricsFileListText(const std::vector<std::string>& paths) {
    std::string text;
    // Each path ends with a line feed, the last one too.
    for (const auto& p : paths) text += p + "\n";
    return text;
}

std::vector<std::string> ReadMetricsFileList(const std::string& fileName) {
    const std::string text = ReadRegularFile(Cp1252ToUtf8(fileName));
    std::vector<std::string> lines;
    size_t start = 0;
    // A final line feed adds no empty last line; blank lines in between are kept as "".
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace pem
