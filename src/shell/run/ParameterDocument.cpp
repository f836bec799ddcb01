/*
 * Turns a parameter job into a parameter document: XML text kept as a list of indented lines, plus
 * input-tree entries, long-extension pairs, batch lines and messages for sources left out.
 * ComposeParameterDocument runs a one-shot TComposer. It first refuses texts that cannot be
 * written unescaped, then writes the Names, Parameters, MaxLimits and Directories parts through
 * TDocumentWriter. It then walks the source list in one of three ways to write the Files part and
 * fill the entries. The entries are sorted once at the end, before the root element is closed.
 */
#include "ParameterDocument.h"

#include "BaseFileUtils.h"
#include "BaseStrings.h"
#include "BaseUtils.h"
#include "CharSet1252.h"
#include "FileFilter.h"
#include "ModularStructure.h"
#include "SourceFileList.h"

#include <cstdio>
#include <optional>

namespace pem {

// ------------------------------------------------------------ sub-processors

void TSubProcessorMap::AddFilter(const std::string& name, const std::string& filter) {
    // A filter alternates descriptions and patterns separated by "|", so the odd-indexed parts are
    // patterns. For example, "C files|*.c;*.h" yields ".c" and ".h" once the stars are removed and
    // each piece is trimmed.
    const TStringArray parts = SplitByChar(filter, '|');
    for (std::size_t i = 1; i < parts.size(); i += 2)
        for (const std::string& ext : SplitByChar(RemoveChar(parts[i], '*'), ';')) {
            const std::string e = TrimCharSet(ext, csControlAndBlank);
            if (!e.empty()) Add(e, name);
        }
}

void TSubProcessorMap::Add(const std::string& extension, const std::string& name) {
    auto [it, added] = byExtension_.emplace(AnsiLowerCase(extension), name);
    // Extensions are keyed lower-cased. When two names claim one extension, the name
    // AnsiCompareText orders first is kept, so the result does not depend on the order of the
    // calls.
    if (!added && AnsiCompareText(name, it->second) < 0) it->second = name;
}

std::string TSubProcessorMap::Lookup(const std::string& extension) const {
    const auto it = byExtension_.find(AnsiLowerCase(extension));
    return it == byExtension_.end() ? std::string() : it->second;
}

// ------------------------------------------------------------ extensions

std::string ShortenExtension(const std::string& extension) {
    // The dot counts as one of the four characters, so ".cobol" becomes ".COB".
    return AnsiUpperCase(extension.size() > 4 ? extension.substr(0, 4) : extension);
}

bool RestoreLongExtension(const TStringList& longExtensions, const std::string& extension,
                          std::string& longExtension) {
    // When Values gives an empty text, the extension comes back unchanged and the result is false.
    // The result is true only when a different stored form was found.
    const std::string stored = longExtensions.Values(extension);
    longExtension = stored.empty() ? extension : stored;
    return longExtension != extension;
}

void SetExtensionPairs(TStringList& longExtensions, const std::vector<std::pair<std::string, std::string>>& pairs) {
    for (const auto& [name, value] : pairs) longExtensions.SetValue(name, value);
}

// ------------------------------------------------------------ entry levels

namespace {

std::string KeyOf(const std::string& text) {
    const auto eq = text.find('=');
    return eq == std::string::npos ? text : text.substr(0, eq);
}

// The text after its n-th "/" (n = 1 or 2); the text after the last one
// found when it has fewer, the whole text when it has none.
std::string AfterSlash(const std::string& text, int n) {
    std::size_t from = 0;
    for (int i = 0; i < n; ++i) {
        const auto p = text.find('/', from);
        if (p == std::string::npos) break;
        from = p + 1;
    }
    // For example, "A/B/c.x" with n = 2 gives "c.x", and with n = 1 gives "B/c.x".
    return text.substr(from);
}

} // namespace

std::string CollapseEntryLevels(std::string&& text, int level) {
    // The levels that keep both leave the text as it is.
    if (level != 0 && level != 1) return std::move(text);
    return CollapseEntryLevels(static_cast<const std::string&>(text), level);
}

std::string CollapseEntryLevels(const std::string& text, int level) {
    // Level 1 drops the component layer. "MOD0003=Comp/Mod" becomes "MOD0003=/Mod",
    // "SRC0012=Comp/Mod/a.c" becomes "SRC0012=Mod/a.c", and a tree path loses its "COMP0001/".
    if (level == 1) {
        if (HasPrefix(text, "COMP0001=", false)) return "COMP0001=";
        if (HasPrefix(text, "MOD", false)) return KeyOf(text) + "=/" + AfterSlash(text, 1);
        if (HasPrefix(text, "SRC", false)) return KeyOf(text) + "=" + AfterSlash(text, 1);
        return ReplaceStr("COMP0001/", "", text);
    }
    // Level 0 drops both layers. "SRC0012=Comp/Mod/a.c" becomes "SRC0012=a.c", and
    // "COMP0001/MOD0001/SRC0012.C" becomes "SRC0012.C".
    if (level == 0) {
        if (HasPrefix(text, "COMP0001=", false)) return "COMP0001=";
        if (HasPrefix(text, "MOD0001=", false)) return "MOD0001=";
        if (HasPrefix(text, "SRC", false)) return KeyOf(text) + "=" + AfterSlash(text, 2);
        return ReplaceStr("MOD0001/", "", ReplaceStr("COMP0001/", "", text));
    }
    return text;
}

// ------------------------------------------------------------ composing

namespace {

// "%4.4d": at least four digits, zero-filled.
std::string Num4(int n) {
    char buf[16];
    if (n < 0) {
        // A precision of four zero-fills the digits after the sign, so -7 becomes "-0007".
        std::snprintf(buf, sizeof buf, "%4.4d", n);
        return buf;
    }
    char* end = buf + sizeof buf;
    char* p = end;
    // Digits are written backwards from the buffer end, then zeros are prepended up to four. So 7
    // gives "0007", while 12345 stays "12345".
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (end - p < 4) *--p = '0';
    return std::string(p, end);
}

std::string Padded(std::string text, std::size_t width) {
    // Pads with blanks up to the width; a longer text is never cut.
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string Quoted(const std::string& name, const std::string& value, const char* tail = "") {
    return name + " = \"" + value + "\"" + tail;
}

// The line writers: every line indented by one blank per level.
class TDocumentWriter {
public:
    explicit TDocumentWriter(TStringList& lines) : lines_(lines) {}

    void AddLine(const std::string& text) {
        std::string line;
        line.reserve(Indent() + text.size());
        line.append(Indent(), ' ').append(text);
        Append(std::move(line));
    }
    void OpenElement(const std::string& name) {
        AddLine("<" + name + ">");
        element_ = name;
        ++level_;
    }
    // Only the most recently opened name is remembered, so only the innermost element closes
    // correctly. This is why Compose closes the root with its own line at level 0.
    void CloseElement() {
        --level_;
        AddLine("</" + element_ + ">");
    }
    void WriteElement(const std::string& name, const std::string& value) {
        std::string line;
        line.reserve(Indent() + 2 * name.size() + value.size() + 5);
        line.append(Indent(), ' ').append(1, '<').append(name).append(1, '>').append(value);
        line.append("</").append(name).append(1, '>');
        Append(std::move(line));
    }
    // An opening line of attributes; a tag that got none leaves no line.
    void OpenTag(const std::string& text) {
        AddLine(text);
        tagIndex_ = lines_.Count() - 1;
        ++level_;
    }
    void CloseTag(const std::string& text) {
        --level_;
        // If nothing was written since OpenTag, the tag line is still the last line and is
        // removed, so an empty "<Parameters" leaves no line. Otherwise the closing text is written
        // one level out.
        if (tagIndex_ == lines_.Count() - 1) lines_.Delete(tagIndex_);
        else AddLine(text);
    }
    void SetLevel(int level) { level_ = level; }

private:
    // A negative level indents by nothing.
    std::size_t Indent() const { return static_cast<std::size_t>(level_ > 0 ? level_ : 0); }
    // The document is a plain list in writing order.
    void Append(std::string line) { lines_.Items().push_back({std::move(line), nullptr}); }
    TStringList& lines_;
    int level_ = 0;
    std::string element_;
    int tagIndex_ = -1;
};

// The option attributes in their order; from "Exports" on they end in a blank.
struct TOptionLiteral {
    const char* name;
    const char* tail;
};
// Indexed by option number, so this order must match the option constants up to poCount.
constexpr TOptionLiteral kOptionLiterals[poCount] = {
    {"Audit", ""},      {"Redoc", ""},    {"Calc", ""},   {"Comments", ""}, {"Exports", " "},  {"Labels", " "},
    {"Branches", " "},  {"Calls", " "},   {"Macros", " "}, {"IOs", " "},     {"REPO_TAB", " "},
};

// Values are written unescaped: what would end an attribute or an element
// cannot be carried.
void RefuseUncarried(const char* what, const std::string& value, bool quoteToo) {
    // Attribute values also refuse a double quote, which would end the quoted value. Element texts
    // such as the output directory and the repository file refuse only angle brackets.
    const char* refused = quoteToo ? "<>\"" : "<>";
    if (value.find_first_of(refused) == std::string::npos) return;
    throw EParameterDocument(std::string(what) + (quoteToo ? " must not contain <, > or \": " : " must not contain < or >: ") +
                             value);
}

class TComposer {
public:
    explicit TComposer(const TParameterJob& job) : job_(job), w_(doc_.lines) {}

    TParameterDocument Compose() {
        // Option attributes are written only in modes 1, 3 and 5. Mode 4 writes an empty language
        // and no Files part.
        const int mode = job_.runMode;
        const bool options = mode == 1 || mode == 3 || mode == 5;
        const std::string language = mode == 4 ? std::string() : job_.languageVersion;
        // Every refusal happens before the first line is written, so an EParameterDocument leaves
        // nothing half composed.
        RefuseUncarried("Language version", language, true);
        RefuseUncarried("Product name", job_.productName, true);
        RefuseUncarried("System name", job_.systemName, true);
        RefuseUncarried("Version", job_.version, true);
        RefuseUncarried("Output directory", job_.outputDirectory, false);
        const std::string searchName = SearchName();
        if (mode == 6) {
            RefuseUncarried("Search type", job_.searchType, true);
            RefuseUncarried("Search text", searchName, true);
        }
        // The repository table counts only in mode 1, and only when its option is both visible and
        // checked; only then is its file name checked.
        const bool repoTab = mode == 1 && job_.options[poRepo_Tab].visible && job_.options[poRepo_Tab].checked;
        if (repoTab) RefuseUncarried("Repository table", job_.repoTabFile, false);
        subProcessorRun_ = SameText(job_.languageCode, "WAA");
        doc_.batchRun = subProcessorRun_ || job_.nameByDirectory;
        inputTree_ = IncludeTrailingSeparator(job_.outputDirectory, '/') + "workinp";
        rootPrefix_ = job_.commonRoot;
        // rootPrefix_ always ends in "/", so Relative strips "root/" without leaving a leading
        // separator. An empty common root becomes "/".
        if (rootPrefix_.empty() || rootPrefix_.back() != '/') rootPrefix_ += '/';

        w_.AddLine(Padded("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", 56));
        w_.AddLine(Padded("<!--DOCTYPE PEMARIS SYSTEM \"Pemaris.dtd\"-->", 56));
        const std::string root = AnsiUpperCase(job_.programName);
        w_.OpenElement(root);

        // Names always gets four attribute lines and keeps its tag. Parameters and MaxLimits may
        // get none and then vanish.
        w_.OpenTag(Padded("<Names", 55));
        w_.AddLine(Quoted("Language", language));
        w_.AddLine(Quoted("ProductName", job_.productName));
        w_.AddLine(Quoted("SystemName ", job_.systemName));
        w_.AddLine(Quoted("Version", job_.version));
        w_.CloseTag("/>");

        w_.OpenTag("<Parameters");
        if (options) {
            // Only visible options are written, each as "Y" or "N" by its check mark.
            for (int i = 0; i < poCount; ++i)
                if (job_.options[static_cast<std::size_t>(i)].visible)
                    w_.AddLine(Quoted(kOptionLiterals[i].name, job_.options[static_cast<std::size_t>(i)].checked ? "Y" : "N",
                                      kOptionLiterals[i].tail));
            if (job_.metricsTab) w_.AddLine(Quoted("Metrics", MetricWeights(), " "));
            if (job_.specsTab) w_.AddLine(Quoted("Specs", Flags(job_.specs), " "));
            if (job_.rulesTab) w_.AddLine(Quoted("Rules", Flags(job_.rules), " "));
        }
        if (mode == 6) {
            w_.AddLine(Quoted("SearchType", job_.searchType, " "));
            w_.AddLine(Quoted("SearchName", searchName, " "));
        }
        w_.CloseTag("/> ");

        w_.OpenTag("<MaxLimits");
        if (options && job_.limitsTab)
            for (const TLimitAttribute& row : job_.limits)
                w_.AddLine(Quoted(TrimCharSet(row.name, csControlAndBlank), TrimCharSet(row.value, csControlAndBlank), " "));
        w_.CloseTag("/> ");

        w_.OpenElement("Directories");
        w_.WriteElement("Orig_Input_Dir", job_.commonRoot);
        w_.WriteElement("Input_Dir", "workinp");
        w_.WriteElement("Orig_Output_Dir", job_.outputDirectory);
        w_.WriteElement("Output_Dir", ".");
        w_.WriteElement("Work_Dir", "./work");
        // The word-scan table takes precedence over a chosen function table, and only the file
        // name of the function table is written.
        if (options && job_.wordScanTab) w_.WriteElement("Func_Tab", "functab.wrl");
        else if (options && job_.functabTab) w_.WriteElement("Func_Tab", ExtractFileName(job_.functabFile));
        if (repoTab) {
            w_.WriteElement("Repo_Tab_Orig", job_.repoTabFile);
            w_.WriteElement("Repo_Tab", "Repo_Tab.csv");
        }
        w_.CloseElement();

        // Structure level 99 selects the test-tool or flat listing, and any other level selects
        // the structured one. The structured listing takes the structure's names unless the
        // product kind is 7 or 8.
        if (mode != 4 && job_.files && job_.files->Count() > 0) {
            w_.OpenElement("Files");
            if (job_.structureLevel == 99) {
                if (job_.testToolInputs) BuildTestToolFileEntries();
                else BuildFlatFileEntries();
            } else {
                BuildStructuredEntries(job_.productKind != 7 && job_.productKind != 8);
            }
            w_.CloseElement();
        }
        // Sorting last puts the entries in line order, whatever order the builders added them in.
        doc_.entries.Sort();
        w_.SetLevel(0);
        w_.AddLine("</" + root + ">");
        // doc_ is moved out, so a TComposer composes only once.
        return std::move(doc_);
    }

private:
    // The search field's first 60 characters, cut at a line break (which
    // would end the attribute).
    std::string SearchName() const {
        std::string s = job_.searchText.substr(0, std::min<std::size_t>(60, job_.searchText.size()));
        const auto br = s.find_first_of("\r\n");
        if (br != std::string::npos) s.resize(br);
        return s;
    }

    std::string MetricWeights() const {
        std::string out;
        // Missing weights default to "1", and weights past metricCount are ignored. The weights
        // are joined without separators.
        for (int i = 0; i < job_.metricCount; ++i)
            out += i < static_cast<int>(job_.metricWeights.size()) ? job_.metricWeights[static_cast<std::size_t>(i)]
                                                                    : std::string("1");
        return out;
    }

    static std::string Flags(const std::vector<bool>& ticks) {
        std::string out;
        out.reserve(ticks.size());
        for (bool t : ticks) out += t ? 'Y' : 'N';
        return out;
    }

    // The source's path below the common root.
    std::string Relative(const std::string& path) const {
        // A path outside the common root is kept whole.
        return HasPrefix(path, rootPrefix_) ? path.substr(rootPrefix_.size()) : path;
    }

    // The shortened extension; the long-extension pairs it makes are kept
    // once each.
    std::string Shorten(const std::string& extension) {
        // Both directions are recorded: ".cobol" stores ".cobol" to ".COB" and ".COB" to ".cobol".
        const std::string shortExt = ShortenExtension(extension);
        if (extension.size() > 4) {
            SetPair(extension, shortExt);
            SetPair(shortExt, extension);
        }
        return shortExt;
    }
    void SetPair(const std::string& name, const std::string& value) {
        // Names are compared ignoring case. A pair is appended again only when it differs from the
        // last one recorded under that name, so repeats of one long extension add nothing.
        auto [it, added] = pairsSet_.emplace(AnsiLowerCase(name), std::make_pair(name, value));
        if (!added) {
            if (it->second.first == name && it->second.second == value) return;
            it->second = {name, value};
        }
        doc_.extensionPairs.emplace_back(name, value);
    }

    // Whether an entry is left out for its name; one the run would have
    // taken is reported.
    bool LeftOut(const TSourceFile& f, bool taken) {
        // An empty reason means the name is usable. Unchecked sources with a bad name are still
        // skipped, but only checked ones are reported.
        const std::string reason = UnsafeSourceNameReason(f.path);
        if (reason.empty()) return false;
        if (taken) doc_.leftOut.push_back(LeftOutSourceMessage(f.path, reason));
        return true;
    }

    void AddEntry(const std::string& line) {
        const auto eq = line.find('=');
        // Splits at the first "="; a line without one adds nothing.
        if (eq != std::string::npos) doc_.entries.Add(line.substr(0, eq), line.substr(eq + 1));
    }
    // An entry whose value lies in the input tree; only the part below the
    // input tree takes the structure level, so an output directory whose
    // path holds "COMP0001/" or "MOD0001/" keeps its name.
    void AddTreeEntry(std::string key, const std::string& below) {
        std::string value;
        value.reserve(inputTree_.size() + 1 + below.size());
        // For example, "out/workinp" and "COMP0001/MOD0001/SRC0001.C" give
        // "out/workinp/COMP0001/MOD0001/SRC0001.C".
        value.append(inputTree_).append(1, '/').append(below);
        doc_.entries.Add(std::move(key), std::move(value));
    }

    void BuildStructuredEntries(bool documentBuilder) {
        const int level = job_.structureLevel;
        const TSourceFileList& files = *job_.files;
        static const TModularStructure kNone;
        const TModularStructure& s = job_.structure ? *job_.structure : kNone;
        std::string rootFolder = ExcludeTrailingSeparator(job_.commonRoot, '/');
        // Keeps the last folder name of the common root, which pads paths that are too short.
        rootFolder = rootFolder.substr(rootFolder.find_last_of('/') == std::string::npos ? 0 : rootFolder.find_last_of('/') + 1);
        const std::string toolFolder = ExcludeTrailingSeparator(ExtractFilePath(job_.toolExecutable), '/');

        // src advances for every list item, skipped or not, so source numbers follow list
        // positions from 1. comp and mod count only the groups actually opened.
        int comp = 0, mod = 0, src = 1;
        // Nothing matches the segments before the first item: it always
        // opens component 1 and module 1.
        std::optional<std::string> lastComp, lastMod;
        std::string marker;
        const std::vector<TSourceFile>& items = files.Items();
        for (std::size_t i = 0; i < items.size(); ++i, ++src) {
            if (job_.tick) job_.tick();
            const TSourceFile& f = items[i];
            // Not even its component and module: their names come from its path.
            if (LeftOut(f, f.checked)) continue;
            const std::string rel = Relative(f.path);
            std::string c, m, source, pathValue;
            if (documentBuilder) {
                const int at = static_cast<int>(i);
                c = TModularStructure::At(s.Components, at);
                m = TModularStructure::At(s.Modules, at);
                source = TModularStructure::At(s.Sources, at);
                // The path keeps the source's own folder but takes the structure's source name and
                // extension at that position.
                pathValue = ExcludeTrailingSeparator(ExtractFilePath(rel), '/') + "/" + source +
                            TModularStructure::At(s.Extensions, at);
            } else {
                // Short paths are padded at the front with the root folder name. "a.c" under root
                // "proj" gives component "proj", module "proj" and source "a.c".
                TStringArray seg = SplitByChar(rel, '/');
                while (seg.size() < 3) seg.insert(seg.begin(), rootFolder);
                c = seg[seg.size() - 3];
                m = seg[seg.size() - 2];
                source = seg.back();
                pathValue = rel;
            }
            // Groups open only when a name differs from that of the previous kept item, so items
            // of one module must be adjacent; a name that returns later opens a new number. A new
            // component always opens a new module too.
            if (!lastComp || c != *lastComp) {
                ++comp;
                ++mod;
                // The marker stays set through unchecked items until the next checked source uses
                // it. That source is then the only one whose batch line carries it.
                marker = "@" + Num4(mod);
                AddEntry(CollapseEntryLevels("COMP" + Num4(comp) + "=" + c, level));
                AddEntry(CollapseEntryLevels("MOD" + Num4(mod) + "=" + c + "/" + m, level));
                AddTreeEntry("FDR" + Num4(mod), CollapseEntryLevels("COMP" + Num4(comp) + "/MOD" + Num4(mod), level));
                lastComp = c;
                lastMod = m;
            } else if (m != *lastMod) {
                ++mod;
                marker = "@" + Num4(mod);
                AddEntry(CollapseEntryLevels("MOD" + Num4(mod) + "=" + c + "/" + m, level));
                AddTreeEntry("FDR" + Num4(mod), CollapseEntryLevels("COMP" + Num4(comp) + "/MOD" + Num4(mod), level));
                lastMod = m;
            }
            // Unchecked items still open their groups above, so module numbers follow the whole
            // list, but they write no file lines.
            if (!f.checked) continue;

            const std::string fileExt = ExtractFileExt(f.path);
            std::string ext = Shorten(fileExt);
            if (documentBuilder) {
                const std::string lower = AnsiLowerCase(ext);
                // For the document builder, .pdf and .doc sources, in any case, get ".TXT" in the
                // input tree.
                if (lower == ".pdf" || lower == ".doc") ext = ".TXT";
            }
            const std::string n = Num4(src);
            // Naming by directory prefixes the module number, for example "0003@Orig_File_0012".
            w_.WriteElement(job_.nameByDirectory ? Num4(mod) + "@Orig_File_" + n : "Orig_File_" + n, pathValue);
            AddBatchLine(ext, fileExt, rel, n, mod, marker, toolFolder);
            marker.clear();
            std::string below;
            below.reserve(32 + ext.size());
            below.append("COMP").append(Num4(comp)).append("/MOD").append(Num4(mod)).append("/SRC").append(n).append(ext);
            below = CollapseEntryLevels(std::move(below), level);
            w_.WriteElement("File_" + n, below);
            // At levels 0 and 1 the SRC value is collapsed like the other entries. At other levels
            // it keeps component, module and source.
            if (level == 0 || level == 1) {
                AddEntry(CollapseEntryLevels("SRC" + n + "=" + c + "/" + m + "/" + source, level));
            } else {
                std::string value;
                value.reserve(c.size() + m.size() + source.size() + 2);
                value.append(c).append(1, '/').append(m).append(1, '/').append(source);
                doc_.entries.Add("SRC" + n, std::move(value));
            }
            // XCPY is numbered by list position from 0, unlike SRC, which starts at 1.
            AddTreeEntry("XCPY" + Num4(static_cast<int>(i)), below);
        }
        doc_.moduleTotal = mod;
    }

    void AddBatchLine(const std::string& ext, const std::string& fileExt, const std::string& rel, const std::string& n,
                      int mod, const std::string& marker, const std::string& toolFolder) {
        if (subProcessorRun_) {
            const TSubProcessorMap none;
            const TSubProcessorMap& map = job_.subProcessors ? *job_.subProcessors : none;
            // The shortened extension is tried first, then the file's own. A source matching
            // neither stops composing.
            std::string name = map.Lookup(ext);
            if (name.empty()) name = map.Lookup(fileExt);
            if (name.empty())
                throw EParameterDocument("No sub-processor is defined for the extension " +
                                         (fileExt.empty() ? std::string("(none)") : fileExt) + " of " + rel);
            // For example, "tools/name.exe" is called with "last.xml;0012".
            TBatchLine line = TBatchLine::Call(toolFolder + "/" + name + ".exe", {"last.xml;" + n});
            // Drops the "@", so "@0003" becomes "0003".
            if (job_.nameByDirectory && !marker.empty()) line.moduleMarker = marker.substr(1);
            doc_.batchLines.push_back(std::move(line));
        } else if (job_.nameByDirectory && !marker.empty()) {
            doc_.batchLines.push_back(TBatchLine::Call(job_.toolExecutable, {"last" + Num4(mod) + ".xml"}));
        }
    }

    void BuildFlatFileEntries() {
        int src = 1, folder = 0;
        std::string lastFolder;
        const std::vector<TSourceFile>& items = job_.files->Items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (job_.tick) job_.tick();
            const TSourceFile& f = items[i];
            // Only checked, usable sources are numbered, so SRC numbers here are consecutive.
            if (!f.checked || LeftOut(f, true)) continue;
            const std::string rel = Relative(f.path);
            const std::string folderPart = ExtractFilePath(rel);
            // A new FCDR opens whenever the folder differs from the previous source's. Sources in
            // the root folder get none and leave lastFolder unchanged.
            if (!folderPart.empty() && folderPart != lastFolder) {
                ++folder;
                AddEntry("FCDR" + Num4(folder) + "=" + folderPart);
                lastFolder = folderPart;
            }
            const std::string ext = Shorten(ExtractFileExt(f.path));
            const std::string n = Num4(src);
            w_.WriteElement("Orig_File_" + n, rel);
            w_.WriteElement("File_" + n, "SRC" + n + ext);
            AddEntry("SRC" + n + "=" + rel);
            AddTreeEntry("XCPY" + Num4(static_cast<int>(i)), "SRC" + n + ext);
            ++src;
        }
    }

    void BuildTestToolFileEntries() {
        const std::vector<TSourceFile>& items = job_.files->Items();
        int src = 0;
        auto emit = [&](std::size_t i, const char* pathElement, const char* inputElement) {
            // A refused name is skipped before numbering, so the numbers stay consecutive.
            if (LeftOut(items[i], true)) return;
            ++src;
            const std::string& text = items[i].path;
            // Items hold "label=path", so the path is everything after the first "=". Without "="
            // the whole text is used, since npos + 1 wraps to 0.
            const std::string path = text.substr(text.find('=') + 1);
            const std::string ext = ExtractFileExt(path);
            const std::string n = Num4(src);
            w_.WriteElement(pathElement, path);
            w_.WriteElement(inputElement, "SRC" + n + ext);
            AddEntry("SRC" + n + "=" + path);
            AddTreeEntry("XCPY" + Num4(static_cast<int>(i)), "SRC" + n + ext);
        };
        // The single inputs by their label's value, ticked or not.
        const struct {
            const char* label;
            const char* pathElement;
            const char* inputElement;
        } single[] = {{"Test Cases:", "Orig_TestCases", "TestCases"},
                      {"Methods:", "Orig_Methods", "Methods"},
                      {"Problems:", "Orig_Problemfile", "ProblemFile"}};
        // For each label only the first matching item counts, ticked or not. An empty path after
        // "=" writes nothing for that label.
        for (const auto& s : single)
            for (std::size_t i = 0; i < items.size(); ++i) {
                const std::string& text = items[i].path;
                const auto eq = text.find('=');
                if (eq == std::string::npos || !SameText(std::string_view(text).substr(0, eq), s.label)) continue;
                if (eq + 1 < text.size()) emit(i, s.pathElement, s.inputElement);
                break;
            }
        // Logs and then traces follow in list order, each only when checked.
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].checked && HasPrefix(items[i].path, "Test execution log:"))
                emit(i, "Orig_Test_Exec_Log", "Test_Exec_Log");
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].checked && HasPrefix(items[i].path, "Trace file:")) emit(i, "Orig_Trace_File", "TraceFile");
    }

    const TParameterJob& job_;
    TParameterDocument doc_;
    TDocumentWriter w_;
    bool subProcessorRun_ = false;
    std::string inputTree_;
    std::string rootPrefix_; // the common root with its "/"
    std::unordered_map<std::string, std::pair<std::string, std::string>> pairsSet_;
};

} // namespace

TParameterDocument ComposeParameterDocument(const TParameterJob& job) { return TComposer(job).Compose(); }

} // namespace pem
