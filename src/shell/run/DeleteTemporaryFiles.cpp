/*
 * Deletes a run's leftovers in the output directory: copies of control files, the LAST#### files,
 * the copied input files and folders listed in the input tree entries under workinp, and then the
 * work folder's contents. Paths stay in CP1252 with '/' separators and become UTF-8 only at each
 * system call. Removals inside workinp go through TTreeRemover; entries whose paths lie outside it
 * are only counted and reported as a warning. WorkFolderRefusal decides whether the work folder
 * may be emptied, and the report collects the deleted count and the warnings.
 */
#include "DeleteTemporaryFiles.h"

#include "BaseFileUtils.h"
#include "CharSet1252.h"
#include "InputFileCopy.h"
#include "ProcessFilesByMask.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pem {

namespace {

namespace fs = std::filesystem;

// An entry's path as the file system takes it: "\" becomes "/", a relative
// path counts from the output directory, "." and ".." parts are resolved.
std::string EntryPath(const std::string& value, const std::string& outputDir) {
    std::string path = value;
    for (char& c : path)
        if (c == '\\') c = '/';
    return ExpandRelativePath(path, outputDir, '/');
}

// A '/' must follow the prefix, so "/o/workinp2" is not inside "/o/workinp", and a folder is not
// inside itself.
bool Inside(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Gives an empty string for a path without a slash or with only a leading one ("/a"), which ends
// the climb upward; "/a/b/c" gives "/a/b".
std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

bool DeleteFile(const std::string& path) { return ::unlink(Cp1252ToUtf8(path).c_str()) == 0; }

// Removes the folder when it is empty.
void RemoveEmptyFolder(const std::string& path) { ::rmdir(Cp1252ToUtf8(path).c_str()); }

// Removes a file, or with AT_REMOVEDIR an empty folder, of the input tree:
// its folder is reached from the tree without following a symbolic link, so
// a link planted in the tree never leads the removal out of it.
class TTreeRemover {
public:
    explicit TTreeRemover(const std::string& inputTree) : folders_(Cp1252ToUtf8(inputTree)) {}
    // unlinkat works relative to the folder descriptor that folders_ gives for the path, with name
    // set to the last part; the result is false when unlinkat fails.
    bool Remove(const std::string& path, int flags = 0) {
        std::string name;
        const int dir = folders_.For(Cp1252ToUtf8(path), name);
        return ::unlinkat(dir, name.c_str(), flags) == 0;
    }

private:
    TInputFileCopier::TFolderCache folders_;
};

// The existing part of the path has its links resolved; on error the path is only normalised
// lexically. Trailing slashes are cut except on "/", so "/tmp/w/" and "/tmp/w" compare equal.
fs::path Resolved(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(Cp1252ToUtf8(path)), ec);
    if (ec) p = fs::path(Cp1252ToUtf8(path)).lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return fs::path(s);
}

// HOME wins when set and non-empty, then the password database; an empty result skips the home
// check.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// Compares device and inode, so a missing file on either side gives false.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(Cp1252ToUtf8(a).c_str(), &sa) == 0 && ::stat(Cp1252ToUtf8(b).c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

// An empty result means the folder may be emptied. The checks use resolved paths, so a link to
// root or home is refused too; work "/d/run" with output "/d/run/out" gives "it holds the output
// directory".
std::string WorkFolderRefusal(const std::string& workFolder, const std::string& outputDir) {
    if (workFolder.empty() || workFolder[0] != '/') return "it is not an absolute path";
    const std::string work = Resolved(workFolder).string();
    if (work == "/") return "it is the root folder";
    const std::string home = HomeFolder();
    if (!home.empty() && work == Resolved(Utf8ToCp1252(home)).string()) return "it is the home folder";
    if (!outputDir.empty()) {
        const std::string out = Resolved(outputDir).string();
        if (work == out) return "it is the output directory";
        if (Inside(out, work)) return "it holds the output directory";
    }
    return {};
}

TDeleteTemporaryReport DeleteTemporaryFiles(const TTemporaryFilesSettings& s) {
    TDeleteTemporaryReport report;
    // With the trailing separator dropped, dir below ends in exactly one '/'.
    const std::string outputDir = NormalizePath(ExcludeTrailingSeparator(s.outputDir, '/'), '/');
    const std::string dir = outputDir + "/";
    const std::string inputTree = dir + "workinp";
    auto remove = [&](const std::string& path) {
        if (DeleteFile(path)) ++report.filesDeleted;
    };

    if (s.deleteAfterControl) {
        if (!s.functionTable.empty()) {
            const std::string copy = dir + ExtractFileName(s.functionTable);
            // The function table is left alone when it is itself the file in the output directory.
            if (!SameFile(copy, s.functionTable)) remove(copy);
        }
        for (const char* name : {"functab.wrl", "Repo_Tab.csv", "last.xml", "lastbatch.cmd"}) remove(dir + name);
        report.filesDeleted += ProcessFilesByMask(outputDir, "", 1, false, "LAST####");
    }
    if (s.productKind == 1 && !s.systemName.empty()) remove(inputTree + "/" + s.systemName + ".csv");

    std::vector<std::string> outside;
    auto insideTree = [&](const std::string& value, std::string& path) {
        path = EntryPath(value, outputDir);
        if (path == inputTree || Inside(path, inputTree)) return true;
        outside.push_back(value);
        return false;
    };
    std::string path;
    TTreeRemover tree(inputTree);
    const auto removeFolder = [&tree](const std::string& folder) { tree.Remove(folder, AT_REMOVEDIR); };
    if (s.entries) {
        const auto& entries = s.entries->Entries();
        // Only XCPY entries are removed here, and s.step is called once for each of them, removed
        // or not.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            std::string kind, number;
            if (!TInputTreeEntries::SplitKey(it->key, kind, number) || !SameText(kind, "XCPY")) continue;
            if (insideTree(it->value, path) && tree.Remove(path)) ++report.filesDeleted;
            if (s.step) s.step();
        }
        const bool parents = s.structureLevel >= 1 && s.structureLevel <= 3;
        std::string lastParent;
        for (const TInputTreeEntry& e : entries) {
            std::string kind, number;
            if (!TInputTreeEntries::SplitKey(e.key, kind, number) || !SameText(kind, "FDR")) continue;
            if (!insideTree(e.value, path)) continue;
            removeFolder(path);
            if (!parents) continue;
            const std::string parent = ParentOf(path);
            // FDR entries ".../a/x", ".../a/y", ".../b/z" remove x, y, then "a" when the parent
            // turns to "b", and "b" after the loop; Inside keeps workinp itself out of this step.
            if (!lastParent.empty() && parent != lastParent && Inside(lastParent, inputTree)) removeFolder(lastParent);
            lastParent = parent;
        }
        if (parents && Inside(lastParent, inputTree)) {
            removeFolder(lastParent);
            const std::string above = ParentOf(lastParent);
            // At levels 2 and 3 one more folder above is tried, which may be workinp itself.
            if (s.structureLevel >= 2 && (above == inputTree || Inside(above, inputTree))) removeFolder(above);
        }
    }
    if (!outside.empty())
        report.warnings.push_back("Input tree entries outside " + inputTree + " left alone: " +
                                  std::to_string(outside.size()) + ", the first " + outside.front());

    const std::string refusal = WorkFolderRefusal(s.workFolder, outputDir);
    if (refusal.empty())
        report.filesDeleted += ProcessFilesByMask(s.workFolder, "", 99, false, "*.*");
    else
        report.warnings.push_back("The work folder " + s.workFolder + " was not emptied: " + refusal);
    // rmdir fails and leaves workinp in place while anything is still in it.
    RemoveEmptyFolder(inputTree);
    return report;
}

} // namespace pem
