/*
 * Prepares an output directory for a tool run: it tells whether the directory was used before,
 * sweeps away old source copies and LAST/SRC/MOD/COMP files, makes the result folders and the
 * input tree, and writes the parameter document (whole or split per module) with its batch script.
 * Paths are carried in CP1252 and converted with Cp1252ToUtf8 only where a system call touches the
 * disk. Sweeps go through ProcessFilesByMask with a TMaskSweep whose onFile hook reports each
 * file. Folder creation raises EFileError at the first folder that fails, and folders made before
 * it stay.
 */
#include "RunPreparation.h"

#include "BaseFileUtils.h"
#include "BaseStrings.h"
#include "CharSet1252.h"
#include "FileDescriptor.h"
#include "ProcessFilesByMask.h"
#include "SafeFiles.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pem {

// A function-local static is built on first call, so a caller running during another file's static
// initialization still gets the filled list.
const std::vector<std::string>& ResultFolderNames() {
    static const std::vector<std::string> names = {"Metrics", "Defis",    "Requs",   "Quorra", "Tavrel", "Specs",
                                                   "Comments", "Exports", "Cases",   "Instru", "Tables"};
    return names;
}

const std::vector<std::string>& PBWorkSubfolders() {
    static const std::vector<std::string> names = {"ProcTabs", "InclTabs", "CommTabs",
                                                   "DataTabs", "MaskTabs", "StmtTabs"};
    return names;
}

namespace {

std::string In(const std::string& folder, const std::string& name) {
    return IncludeTrailingSeparator(folder, '/') + name;
}

} // namespace

// Checks its own nine folder names rather than ResultFolderNames, so a change to one list does not
// carry over to the other.
bool OutputDirectoryUsed(const std::string& outputDir) {
    if (FileExists(In(outputDir, "last.xml"))) return true;
    for (const char* name : {"Metrics", "Specs", "Defis", "Requs", "Comments", "Exports", "Cases", "Instru", "Tables"})
        if (DirectoryExists(In(outputDir, name))) return true;
    return false;
}

// The line breaks are CR LF.
std::string FirstUseQuestion(const std::string& outputDir) {
    return "Your current output directory \r\n" + outputDir + "\r\nhasn't been used yet\r\n"
           "do you really want to use this directory for output?";
}

std::string InputTreeFolder(const std::string& outputDir) { return In(outputDir, "workinp"); }

int SweepFolder(const std::string& folder, int depth, const std::string& mask, const std::function<void()>& onFile) {
    // The sweep removes every folder it empties, the one it starts from
    // included; that one is put back as it was.
    const std::string onDisk = Cp1252ToUtf8(folder);
    // The folder's mode is read before the sweep because the sweep may remove the folder once it
    // is emptied; the mode is needed to put it back.
    struct stat before {};
    const bool existed = ::stat(onDisk.c_str(), &before) == 0 && S_ISDIR(before.st_mode);
    TMaskSweep how;
    how.onFile = onFile;
    const int count = ProcessFilesByMask(folder, "", depth, mask, how);
    // Recreated only if it existed as a folder before and is gone now; 07777 keeps the permission,
    // setuid, setgid and sticky bits, and mkdir still applies the umask. A failed mkdir is not
    // reported; the count is returned either way.
    if (existed && !DirectoryExists(folder)) ::mkdir(onDisk.c_str(), before.st_mode & 07777);
    return count;
}

void MakeFolder(const std::string& folder) {
    if (!ForceDirectories(folder)) throw EFileError("Can not create folder " + folder);
}

void CleanInputTree(const std::string& outputDir, int structureLevel, const std::function<void()>& onFile) {
    const std::string tree = InputTreeFolder(outputDir);
    TMaskSweep how;
    how.onFile = onFile;
    // Unlike SweepFolder, the tree is not restored with its old mode: MakeFolder recreates it with
    // its parents and throws if it cannot.
    ProcessFilesByMask(tree, "", structureLevel + 1, "SRC####", how);
    MakeFolder(tree);
}

void CleanOutputDirectory(const std::string& outputDir, int structureLevel, const std::function<void()>& step,
                          const std::function<void()>& onFile) {
    // "LAST####" files are swept only in the directory itself (depth 1); the other masks reach
    // structureLevel + 1 levels, e.g. level 2 gives depth 3. step runs after each of the four
    // sweeps.
    SweepFolder(outputDir, 1, "LAST####", onFile);
    if (step) step();
    for (const char* mask : {"SRC####", "MOD####", "COMP####"}) {
        SweepFolder(outputDir, structureLevel + 1, mask, onFile);
        if (step) step();
    }
    MakeFolder(InputTreeFolder(outputDir));
}

void MakeResultFolders(const std::string& outputDir, const std::string& systemName, const std::string& workFolder,
                       bool pbLanguage) {
    for (const std::string& name : ResultFolderNames()) MakeFolder(In(outputDir, name));
    if (!systemName.empty()) MakeFolder(In(outputDir, systemName));
    if (workFolder.empty()) return;
    MakeFolder(workFolder);
    if (pbLanguage)
        for (const std::string& name : PBWorkSubfolders()) MakeFolder(In(workFolder, name));
}

TInputTreePlan PlanInputTree(const TInputTreeEntries& entries, const std::string& outputDir, int productKind) {
    TInputTreePlan plan;
    const std::string instru = In(outputDir, "Instru");
    std::string kind, number;
    for (const TInputTreeEntry& e : entries.Entries()) {
        // Keys that SplitKey cannot split into kind and number are skipped; the kind is
        // upper-cased, so "fdr" and "FDR" count alike.
        if (!TInputTreeEntries::SplitKey(e.key, kind, number)) continue;
        kind = AnsiUpperCase(kind);
        if (kind == "FDR") {
            plan.folders.push_back(e.value);
        } else if (kind == "FCDR") {
            if (productKind == 5 || productKind == 6) plan.folders.push_back(In(instru, e.value));
        } else if (kind == "XCPY") {
            // The number part of the key becomes the copy's position, and copies keep entry order.
            plan.copies.push_back({std::stoi(number), e.value});
        }
    }
    return plan;
}

void MakeInputTreeFolders(const TInputTreePlan& plan, const std::string& outputDir) {
    const std::string tree = InputTreeFolder(outputDir);
    const std::string treeOnDisk = Cp1252ToUtf8(tree);
    std::string below;
    TFileDescriptor base;
    for (const std::string& folder : plan.folders) {
        // Folders outside the input tree are made the ordinary way; for those inside it, below
        // receives their path relative to the tree.
        if (!PathBelow(treeOnDisk, Cp1252ToUtf8(folder), below)) {
            MakeFolder(folder);
            continue;
        }
        // The tree is made and opened once, at the first folder inside it; if the open fails, base
        // stays unset, made is -1 and the loop ends with EFileError for that folder.
        if (!base.ok()) {
            MakeFolder(tree);
            base.Reset(::open(treeOnDisk.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        }
        // Each folder is made relative to the tree's O_PATH descriptor, so the tree's own path is
        // not walked again per folder.
        const TFileDescriptor made(base.ok() ? MakeFolderBeneath(base.get(), below) : -1);
        if (!made.ok()) throw EFileError("Can not create folder " + folder);
    }
}

std::string BuildProgressCaption(int position, int count) {
    return "Building input structure, Processing " + std::to_string(position) + " of " + std::to_string(count);
}

// ------------------------------------------------------ per-module documents

namespace {

// The module number of an element line "  <0001@Orig_File_0001>...": the
// digits between "<" and "@"; "" for a line without one.
std::string ModuleOfLine(const std::string& line) {
    // Uses the first '<' and the first '@': "  <0001@Orig_File_0001>" gives "0001", while a line
    // whose '@' comes before its '<' gives "".
    const auto lt = line.find('<');
    const auto at = line.find('@');
    if (lt == std::string::npos || at == std::string::npos || at < lt) return {};
    const std::string digits = line.substr(lt + 1, at - lt - 1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return {};
    return digits;
}

std::string Trimmed(const std::string& line) { return TrimCharSet(line, csControlAndBlank); }

} // namespace

std::vector<TModuleDocument> SplitDocumentPerModule(const TStringList& document, const TInputTreeEntries& entries) {
    int filesOpen = -1, filesClose = -1;
    for (int i = 0; i < document.Count(); ++i) {
        const std::string t = Trimmed(document[i]);
        // The first "<Files>" opens the section, but each later "</Files>" overwrites filesClose,
        // so the last one closes it.
        if (t == "<Files>" && filesOpen < 0) filesOpen = i;
        else if (t == "</Files>") filesClose = i;
    }
    std::vector<TModuleDocument> out;
    if (filesOpen < 0 || filesClose < filesOpen) return out;

    // Lines are taken in pairs, an element line and the line after it; a pair whose first line has
    // no module number is skipped whole.
    for (int i = filesOpen + 1; i + 1 < filesClose; i += 2) {
        const std::string first = document[i];
        const std::string module = ModuleOfLine(first);
        if (module.empty()) continue;
        // A new document starts whenever the module differs from the previous pair's, so
        // interleaved modules (0001, 0002, 0001) give two documents for 0001.
        if (out.empty() || out.back().module != module) {
            TModuleDocument doc;
            doc.module = module;
            const std::string* mod = entries.ValueOf("MOD" + module);
            std::string name = mod ? *mod : std::string();
            const auto slash = name.find_last_of('/');
            if (slash != std::string::npos) name = name.substr(slash + 1);
            // The name is the MOD entry after its last "/", cut to eight characters:
            // "src/PAYROLLMAIN.cbl" gives "PAYROLLM"; a missing entry gives "".
            name = name.substr(0, std::min<std::size_t>(8, name.size()));
            // The frame runs from the first line through the "<Files>" line itself; any line whose
            // trimmed text starts with "SystemName" is replaced.
            for (int j = 0; j <= filesOpen; ++j) {
                const std::string& line = document[j];
                doc.lines.Add(HasPrefix(Trimmed(line), "SystemName") ? "  SystemName  = \"" + name + "\"" : line);
            }
            out.push_back(std::move(doc));
        }
        // The tags lose the module number: "<0001@Orig_File_0003>" becomes
        // "<Orig_File_0003>", and the closing tag alike.
        std::string line = ReplaceStr("<" + module + "@", "<", first);
        line = ReplaceStr("</" + module + "@", "</", line);
        out.back().lines.Add(line);
        out.back().lines.Add(document[i + 1]);
    }
    // Every document ends with the same footer, from the "</Files>" line to the end.
    for (TModuleDocument& doc : out)
        for (int j = filesClose; j < document.Count(); ++j) doc.lines.Add(document[j]);
    return out;
}

// ------------------------------------------------------ documents and batch

void WriteRunDocuments(const TRunDocuments& run) {
    const std::string lastXml = In(run.outputDir, "last.xml");
    const std::string batchFile = In(run.outputDir, "lastbatch.cmd");
    const TStringList& document = *run.document;
    // The old batch is removed before anything is written, so a failure below never leaves a stale
    // batch behind.
    std::remove(Cp1252ToUtf8(batchFile).c_str());

    if (!run.nameByDirectory) {
        ReplaceOwnFileText(Cp1252ToUtf8(lastXml), document.Text(), lastXml);
        if (run.subProcessorRun) {
            try {
                SaveBatchScript(batchFile, ComposeSubProcessorBatch(*run.batchLines, run.toolFolder));
            } catch (...) {
                // A half-written batch is removed; "last.xml" is kept, and the error goes on to
                // the caller.
                std::remove(Cp1252ToUtf8(batchFile).c_str());
                throw;
            }
        }
        return;
    }
    try {
        for (const TModuleDocument& doc : SplitDocumentPerModule(document, *run.entries)) {
            const std::string moduleXml = In(run.outputDir, "last" + doc.module + ".xml");
            ReplaceOwnFileText(Cp1252ToUtf8(moduleXml), doc.lines.Text(), moduleXml);
        }
        std::vector<TBatchLine> batch;
        if (run.subProcessorRun) {
            batch = RebuildBatchByModule(*run.batchLines, run.toolFolder);
            // Per-module batches use the lastNNNN.xml documents, so a whole "last.xml" left from
            // before is removed.
            std::remove(Cp1252ToUtf8(lastXml).c_str());
        } else {
            batch.push_back(TBatchLine::EchoOn());
            batch.insert(batch.end(), run.batchLines->begin(), run.batchLines->end());
        }
        SaveBatchScript(batchFile, batch);
    } catch (const Exception&) {
        // The whole document at least, for a look at what the run was to be.
        std::remove(Cp1252ToUtf8(batchFile).c_str());
        // Per-module documents already written stay; the whole document is written again, a
        // failure of that is swallowed, and the first error is rethrown.
        std::remove(Cp1252ToUtf8(lastXml).c_str());
        try {
            ReplaceOwnFileText(Cp1252ToUtf8(lastXml), document.Text(), lastXml);
        } catch (const Exception&) {
        }
        throw;
    }
}

std::string DummyTestCaseText() {
    std::string header;
    for (const char* column : {"TestCaseId", "UseCaseId", "TestType", "TestObjects", "Operations", "Inputs",
                               "InputValues", "Outputs", "OutputValues", "TestDate", "Tester", "TestCaseStatus",
                               "ErrorMsgId", "TestCaseDescription"})
        header += std::string("\"") + column + "\";";
    std::string row = "\"Dummy_TC_001\";";
    // The row is the id followed by twelve blank fields, each ending in ';'.
    for (int i = 0; i < 12; ++i) row += " ;";
    return header + "\n" + row + "\n";
}

} // namespace pem
