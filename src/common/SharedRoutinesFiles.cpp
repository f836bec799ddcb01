/*
 * Searches folder trees for files by extension list and name mask, registers file types with the
 * desktop's shared MIME database and .desktop files in the user's data folder, answers version
 * record keys, and holds named resources that can be written out to temporary files. A search
 * prepares one SearchFilter, then Walk recurses through the folders: it keeps each path in both
 * Windows-1252 (for results) and UTF-8 (for the disk), and FilePasses decides each file. Each
 * registration call loads the type's .desktop file through OpenDesktopFile, sets its entries and
 * saves it whole, then runs the matching database tool if it is installed. Resources come from the
 * locked in-memory registry that RegisterResource fills, or otherwise from a file beside the
 * executable.
 */
#include "SharedRoutinesFiles.h"

#include "CharSet1252.h"
#include "Exceptions.h"
#include "SafeFiles.h"
#include "TempFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#ifndef PEMARIS_VERSION
// The version the version record reports when the build defines none.
#define PEMARIS_VERSION "0.0.0"
#endif

// Handed to posix_spawn so that the database tools run with this process's environment.
extern char** environ;

namespace pem {

namespace {

// ---------------------------------------------------------------- search

// The search's filters, prepared once for the whole tree.
struct SearchFilter {
    // Set when the extension list holds "*.*"; the extension is then not checked at all.
    bool allExtensions = false;
    std::string extensions;  // lower case, ";" after each entry
    std::string mask;        // upper case, the outer "*" removed
    // starFront and starBack record where the mask had a "*" before PrepareFilter removed it.
    bool starFront = false;
    bool starBack = false;
    std::vector<std::string>* unfit = nullptr; // where names left out are told
};

// The characters an extension entry can hold, including bytes of 0x80 and above, so 8-bit letters
// count too. A hit that one of these precedes lies inside a longer entry.
bool IsExtensionChar(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           c == '-' || c == '.' || c >= 0x80;
}

// Whether "ext;" stands in the list as a whole entry. A bare substring test
// would let ".l" match ".cbl;" or ".ml" match ".xml;".
bool ListHoldsEntry(const std::string& list, const std::string& entry) {
    // Each entry ends with ";", so only the start of a hit needs a boundary check. Example: in
    // ".xml;.ml;", ".ml;" is first found at 2, after 'x', and is skipped; the next hit at 5
    // follows ';' and counts.
    std::size_t pos = 0;
    while ((pos = list.find(entry, pos)) != std::string::npos) {
        if (pos == 0 || !IsExtensionChar(static_cast<unsigned char>(list[pos - 1]))) return true;
        ++pos;
    }
    return false;
}

bool ContainsUpper(const std::string& haystackUpper, const std::string& needleUpper) {
    return haystackUpper.find(needleUpper) != std::string::npos;
}

// Extension first, then mask. The extension runs from the last dot, so "a.tar.GZ" has extension
// ".gz" and stem "a.tar". The mask is tried as an exact name or stem, a prefix, a suffix, a
// substring, and finally as a '#'/'?' pattern on the stem.
bool FilePasses(const SearchFilter& f, std::string_view name) {
    // Every extension and no mask: all files pass.
    if (f.allExtensions && f.mask.empty()) return true;
    std::size_t dot = name.rfind('.');
    if (!f.allExtensions) {
        if (dot == std::string_view::npos) {
            // A name with no dot passes only where the list holds the bare entry ".".
            if (!ListHoldsEntry(f.extensions, ".;")) return false;
        } else {
            std::string ext = AsciiLowerCase(name.substr(dot)) + ";";
            if (!ListHoldsEntry(f.extensions, ext)) return false;
        }
    }
    if (f.mask.empty()) return true;
    const std::string stem(dot == std::string_view::npos ? name : name.substr(0, dot));
    const std::string upName = AsciiUpperCase(name);
    const std::string upStem = AsciiUpperCase(stem);
    // Example: mask "README" takes "readme.txt" by its stem and "README" by its whole name.
    if (f.mask == upName || f.mask == upStem) return true;
    if (f.starBack && upStem.compare(0, f.mask.size(), f.mask) == 0) return true;
    // The size check comes first, so the compare never starts before the beginning of the stem.
    if (f.starFront && upStem.size() >= f.mask.size() &&
        upStem.compare(upStem.size() - f.mask.size(), f.mask.size(), f.mask) == 0)
        return true;
    if (f.starFront && f.starBack && ContainsUpper(upStem, f.mask)) return true;
    // Also reached with one or both stars set; with a star at the back the pattern only has to
    // match the start of the stem.
    return MatchWildMask(stem, f.mask, f.starBack);
}

// An ASCII name reads the same in Windows-1252 and UTF-8, so Walk stores it only once.
bool IsAscii(const char* s, std::size_t len) {
    for (std::size_t i = 0; i < len; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
    return true;
}

// One entry of a folder; its names live in the folder's arena.
struct DirEntry {
    // Offsets into the arena, not pointers: the arena can move while it grows, and views are made
    // only after the folder has been read. For an ASCII name both pairs point to the same bytes.
    std::uint32_t name, nameLen;  // 8-bit name
    std::uint32_t disk, diskLen;  // UTF-8 name
    bool folder;
};

// A file the search skips because its path does not fit the code page.
void TellUnfit(const SearchFilter& filter, const std::string& pathOnDisk) {
    // With no list given, the skipped name goes to standard error.
    if (filter.unfit) filter.unfit->push_back(pathOnDisk);
    else std::fprintf(stderr, "Skipped a name Windows-1252 cannot hold: %s\n", pathOnDisk.c_str());
}

// Walks one folder. folder8 and folderDisk hold the folder's path with a
// trailing "/" in both encodings; they are extended for sub-folders and
// restored on return. No descriptor stays open while sub-folders are
// searched, so deep trees cannot run out of them. Below a folder whose name
// the code page cannot hold (unfitOnly) nothing can be listed: every file
// the filter passes there is told of as skipped instead.
void Walk(const SearchFilter& filter, std::string& folder8, std::string& folderDisk, int depth,
          bool followLink, TStringList& list, bool unfitOnly = false) {
    // depth counts the levels still to read. A negative depth never reaches zero, so -1 means no
    // limit; 1 reads this folder's files only.
    if (depth == 0) return;
    // Only the starting folder may be reached through a link. Sub-folders are opened with
    // O_NOFOLLOW, so a link put in a folder's place after listing is not entered.
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    // An empty path, from an empty base and sub-folder, means the current folder.
    int fd = ::open(folderDisk.empty() ? "." : folderDisk.c_str(), flags);
    // A folder that cannot be opened adds nothing and raises nothing.
    if (fd < 0) return;
    // On success the DIR owns fd, and closedir closes it; on failure fd has to be closed here.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    // The names of all entries are kept in one string, laid out as the 8-bit name followed by the
    // UTF-8 name when the two differ.
    std::string arena;
    arena.reserve(4096);
    std::vector<DirEntry> entries;
    entries.reserve(128);
    std::vector<std::string> unfitFiles, unfitFolders; // names on disk
    while (const dirent* de = ::readdir(dir)) {
        const char* name = de->d_name;
        if (name[0] == '.') continue;  // ".", ".." and hidden entries
        bool folder = false;
        switch (de->d_type) {
        case DT_DIR:
            folder = true;
            break;
        case DT_REG:
            break;
        case DT_LNK: {
            // A link to a file counts as the file; a link to a folder is not
            // followed, which keeps link cycles from looping for ever.
            struct stat st {};
            // With flags 0 fstatat follows the link, so broken links and links to folders or
            // devices are dropped.
            if (::fstatat(fd, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
            break;
        }
        // Some file systems leave d_type unset, so the kind is found by a stat without following
        // links, then by one that follows a link.
        case DT_UNKNOWN: {
            struct stat st {};
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISLNK(st.st_mode) && ::fstatat(fd, name, &st, 0) == 0 && S_ISREG(st.st_mode))
                break;
            if (S_ISDIR(st.st_mode)) {
                folder = true;
                break;
            }
            if (!S_ISREG(st.st_mode)) continue;
            break;
        }
        default:
            continue;  // devices, pipes, sockets
        }
        const std::size_t len = std::strlen(name);
        // Below a folder whose name Windows-1252 cannot hold, entries are only collected for the
        // report; they are never added to the list.
        if (unfitOnly) {
            (folder ? unfitFolders : unfitFiles).emplace_back(name, len);
            continue;
        }
        const auto at = static_cast<std::uint32_t>(arena.size());
        if (IsAscii(name, len)) {
            arena.append(name, len);
            entries.push_back({at, static_cast<std::uint32_t>(len), at, static_cast<std::uint32_t>(len), folder});
            continue;
        }
        bool ok = true;
        // A name that cannot be converted is collected, not listed; it is reported below only if
        // the filter passes it.
        std::string name8 = Utf8ToCp1252(std::string_view(name, len), &ok);
        if (!ok) {
            // Told of only where the search would have taken it: a file the
            // filter passes, here or below such a folder.
            (folder ? unfitFolders : unfitFiles).emplace_back(name, len);
            continue;
        }
        arena.append(name8).append(name, len);
        entries.push_back({at, static_cast<std::uint32_t>(name8.size()), at + static_cast<std::uint32_t>(name8.size()),
                           static_cast<std::uint32_t>(len), folder});
    }
    ::closedir(dir);

    // Taken only after the last append, so these views stay valid until the function returns.
    const char* base = arena.data();
    auto name8 = [base](const DirEntry& e) { return std::string_view(base + e.name, e.nameLen); };
    // Files are added and folders searched in byte order of their 8-bit names.
    std::sort(entries.begin(), entries.end(),
              [&](const DirEntry& a, const DirEntry& b) { return name8(a) < name8(b); });

    for (const DirEntry& e : entries) {
        if (e.folder) {
            // At the last level sub-folders are not entered.
            if (depth == 1) continue;
            const std::size_t len8 = folder8.size();
            const std::size_t lenDisk = folderDisk.size();
            folder8.append(name8(e)) += '/';
            folderDisk.append(base + e.disk, e.diskLen) += '/';
            // Both path strings are extended for the call and cut back afterwards, so no copy is
            // made per level.
            Walk(filter, folder8, folderDisk, depth - 1, false, list);
            folder8.resize(len8);
            folderDisk.resize(lenDisk);
        } else if (FilePasses(filter, name8(e))) {
            std::string path;
            path.reserve(folder8.size() + e.nameLen);
            path.append(folder8).append(name8(e));
            // A sorted list takes the path through Add, which keeps its order; otherwise the path
            // is appended with no object.
            if (list.Sorted())
                list.Add(path);
            else
                list.Items().push_back({std::move(path), nullptr});
        }
    }
    // Skipped files are reported sorted by their names on disk, with their UTF-8 paths.
    std::sort(unfitFiles.begin(), unfitFiles.end());
    for (const std::string& name : unfitFiles)
        if (FilePasses(filter, name)) TellUnfit(filter, folderDisk + name);
    if (depth == 1) return;
    std::sort(unfitFolders.begin(), unfitFolders.end());
    for (const std::string& name : unfitFolders) {
        const std::size_t lenDisk = folderDisk.size();
        folderDisk.append(name) += '/';
        // Only the UTF-8 path grows here: the folder's name has no 8-bit form, and everything
        // below it is only reported.
        Walk(filter, folder8, folderDisk, depth - 1, false, list, true);
        folderDisk.resize(lenDisk);
    }
}

// An empty path stays empty, so a search from the current folder yields relative paths.
std::string WithSlash(const std::string& path) {
    if (path.empty() || path.back() == '/') return path;
    return path + '/';
}

// ---------------------------------------------------------- registration

std::string DataHome() {
    // XDG_DATA_HOME counts only when it is absolute; otherwise HOME/.local/share is used. With no
    // HOME the result is empty, and every registration then returns false.
    if (const char* d = std::getenv("XDG_DATA_HOME"); d != nullptr && d[0] == '/') return d;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return std::string();
    return std::string(home) + "/.local/share";
}

// Lower-case letters and digits, every other run of characters one "-".
std::string Slug(const std::string& text) {
    // Example: "My Job File!" gives "my-job-file". Bytes of 0x80 and above also become separators,
    // and leading and trailing "-" are dropped; a text with no letter or digit gives "file".
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else if (!out.empty() && out.back() != '-') {
            out += '-';
        }
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out.empty() ? std::string("file") : out;
}

// Only these four characters are replaced; everything else, including multi-byte UTF-8, is copied
// unchanged.
std::string XmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// One full pass per entity, with "&amp;" last, so "&amp;lt;" becomes "&lt;" and not "<".
std::string XmlUnescape(const std::string& s) {
    std::string out = s;
    const std::pair<const char*, const char*> map[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
    for (const auto& [from, to] : map) {
        std::string next;
        std::size_t pos = 0, hit;
        while ((hit = out.find(from, pos)) != std::string::npos) {
            next.append(out, pos, hit - pos);
            next += to;
            pos = hit + std::strlen(from);
        }
        next.append(out, pos, std::string::npos);
        out = next;
    }
    return out;
}

// A value of a .desktop file: backslashes and line ends escaped.
std::string DesktopEscape(const std::string& s) {
    // The escapes that the desktop entry format reads in string values.
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

// Splits a Windows-style command line: blanks separate arguments, double
// quotes group them.
std::vector<std::string> SplitCommandLine(const std::string& line) {
    // Quotes switch the grouping on and off and are dropped; have keeps an empty quoted argument.
    // Example: prog "a b" "" gives prog, a b and an empty argument. Backslashes have no special
    // meaning.
    std::vector<std::string> args;
    std::string cur;
    bool inQuotes = false, have = false;
    for (char c : line) {
        if (c == '"') {
            inQuotes = !inQuotes;
            have = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (have) args.push_back(cur);
            cur.clear();
            have = false;
        } else {
            cur += c;
            have = true;
        }
    }
    if (have) args.push_back(cur);
    return args;
}

// The Exec line of a .desktop file for a Windows-style command line: "%1"
// becomes the file field code, every other argument is quoted where the
// desktop's rules need it.
std::string ExecLine(const std::string& commandLine) {
    // Example: my app's line "C:\my app.exe" %1 becomes "C:\\my app.exe" %f inside the quotes, and
    // DesktopEscape then doubles each backslash again, giving four in the file, since the desktop
    // format unescapes values before splitting Exec. A "%" is doubled so that it is not read as a
    // field code.
    std::string exec;
    for (const std::string& arg : SplitCommandLine(commandLine)) {
        if (!exec.empty()) exec += ' ';
        if (arg == "%1") {
            exec += "%f";
            continue;
        }
        bool quote = arg.empty() || arg.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
        std::string a;
        for (char c : arg) {
            if (c == '%') {
                a += "%%";
            } else if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) {
                a += '\\';
                a += c;
            } else {
                a += c;
            }
        }
        exec += quote ? "\"" + a + "\"" : a;
    }
    return DesktopEscape(exec);
}

// The registration's files are the program's own, at fixed names in the
// user's data folder: each is replaced whole, a link in its place replaced
// too, never followed.
bool ReplaceOwnText(const std::string& path, const std::string& text) {
    // Only EFileError becomes false; other exceptions pass to the caller, whose catch-all turns
    // them into false.
    try {
        ReplaceOwnFileText(path, text);
        return true;
    } catch (const EFileError&) {
        return false;
    }
}

// The key-value sections of a .desktop file, in file order.
class DesktopFile {
public:
    // A missing file counts as loaded with no sections, so the first registration starts from
    // nothing; any other read failure returns false, so a file that cannot be read is never
    // overwritten. Comments, blank lines and keys before the first section are dropped and do not
    // survive Save.
    bool Load(const std::string& path) {
        sections_.clear();
        std::string text;
        const TReadStatus status = TryReadRegularFile(path, text);
        if (status != TReadStatus::Ok) return status == TReadStatus::Missing;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            if (line.front() == '[' && line.back() == ']') {
                sections_.push_back({line.substr(1, line.size() - 2), {}});
            } else if (auto eq = line.find('='); eq != std::string::npos && !sections_.empty()) {
                sections_.back().second.emplace_back(line.substr(0, eq), line.substr(eq + 1));
            }
        }
        return true;
    }

    // The first match wins; an absent section or key gives an empty string.
    std::string Get(const std::string& section, const std::string& key) const {
        for (const auto& [name, keys] : sections_)
            if (name == section)
                for (const auto& [k, v] : keys)
                    if (k == key) return v;
        return std::string();
    }

    // Overwrites the first matching key in the first section of that name, or appends the key; a
    // new section goes at the end.
    void Set(const std::string& section, const std::string& key, const std::string& value) {
        auto sec = std::find_if(sections_.begin(), sections_.end(),
                                [&](const auto& s) { return s.first == section; });
        if (sec == sections_.end()) {
            sections_.push_back({section, {}});
            // Taken again after push_back, which may move the vector.
            sec = sections_.end() - 1;
        }
        for (auto& [k, v] : sec->second)
            if (k == key) {
                v = value;
                return;
            }
        sec->second.emplace_back(key, value);
    }

    // Sections are separated by one blank line, and the whole text replaces the file in one step.
    bool Save(const std::string& path) const {
        std::string out;
        bool first = true;
        for (const auto& [name, keys] : sections_) {
            if (!first) out += '\n';
            first = false;
            out += '[' + name + "]\n";
            for (const auto& [k, v] : keys) out += k + '=' + v + '\n';
        }
        return ReplaceOwnText(path, out);
    }

private:
    // Vectors rather than maps, so sections and keys are written back in the order they were read.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections_;
};

// Empty PATH entries are skipped instead of meaning the current folder; the first executable found
// wins.
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::string();
    std::stringstream ss(path);
    std::string dir;
    while (std::getline(ss, dir, ':')) {
        if (dir.empty()) continue;
        std::string full = dir + "/" + program;
        if (::access(full.c_str(), X_OK) == 0) return full;
    }
    return std::string();
}

// Runs a desktop database tool on a folder when the tool is installed; its
// output is discarded and its result does not matter.
void RunToolWhenPresent(const std::string& program, const std::string& folder) {
    // Standard input and output of the tool go to /dev/null. The call waits for the tool, retrying
    // waitpid after a signal, so the databases are rebuilt before the caller continues; a failed
    // spawn is ignored.
    std::string exe = FindOnPath(program);
    if (exe.empty()) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = {const_cast<char*>(exe.c_str()), const_cast<char*>(folder.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

// create_directories succeeds when the folder already exists; the second test fails where a file
// of another kind holds the name.
bool EnsureDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return !ec && std::filesystem::is_directory(dir, ec);
}

// Loads the type's .desktop file and gives it the entries every state of the
// registration needs.
bool OpenDesktopFile(const std::string& fileTypeName, DesktopFile& file, std::string& path) {
    // Type, Name, MimeType and NoDisplay are set on every call, so each registration also restores
    // them in an existing file.
    std::string data = DataHome();
    if (data.empty() || !EnsureDir(data + "/applications")) return false;
    path = data + "/applications/" + FileTypeDesktopFileName(fileTypeName);
    if (!file.Load(path)) return false;
    const std::string main = "Desktop Entry";
    file.Set(main, "Type", "Application");
    file.Set(main, "Name", DesktopEscape(Cp1252ToUtf8(fileTypeName)));
    file.Set(main, "MimeType", FileTypeMimeName(fileTypeName) + ";");
    file.Set(main, "NoDisplay", "true");
    return true;
}

bool SaveDesktopFile(const DesktopFile& file, const std::string& path) {
    if (!file.Save(path)) return false;
    // The database tool is given the applications folder that holds the file.
    RunToolWhenPresent("update-desktop-database", std::filesystem::path(path).parent_path().string());
    return true;
}

// Action identifiers may hold letters, digits and "-" only.
std::string ActionId(const std::string& verb) {
    // Example: "Open With" gives "Open-With"; an empty verb gives "Open".
    std::string id;
    for (unsigned char c : verb)
        id += std::isalnum(c) && c < 0x80 ? static_cast<char>(c) : '-';
    return id.empty() ? std::string("Open") : id;
}

// ------------------------------------------------------------- resources

struct ResourceRegistry {
    std::mutex mutex;
    // The key's "\n" keeps type and name apart, and both are upper-cased, so lookups ignore ASCII
    // case.
    std::map<std::string, std::string> blobs;  // "TYPE\nNAME" -> bytes
};

ResourceRegistry& Resources() {
    // Built on first use; the standard makes that first construction happen only once, even across
    // threads.
    static ResourceRegistry registry;
    return registry;
}

std::string ResourceKey(const std::string& name, const std::string& type) {
    return AsciiUpperCase(type) + "\n" + AsciiUpperCase(name);
}

// Empty when the link cannot be read, and then resources are never looked for on disk.
std::string ProgramDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    return TryReadRegularFile(path, bytes) == TReadStatus::Ok;
}

} // namespace

// ------------------------------------------------------------------ search

void FindFilesRecursive(const std::string& baseFolder, const std::string& subFolder,
                        const std::string& extensions, TStringList& list, std::vector<std::string>* unfit) {
    // No mask and a depth of -1: every level of the tree is searched.
    SearchFilesInTree(baseFolder, subFolder, "", -1, list, extensions, unfit);
}

namespace {

// Example: mask "*rep*" sets both stars and leaves "REP"; a mask of "*" alone becomes empty, so
// only the extensions count.
SearchFilter PrepareFilter(const std::string& nameMask, const std::string& extensions,
                           std::vector<std::string>* unfit) {
    SearchFilter filter;
    filter.unfit = unfit;
    // The ";" closes the last entry too: ".txt;.doc" becomes ".txt;.doc;". An empty list becomes
    // ";", which holds no entry, so without "*.*" it passes no file.
    filter.extensions = AsciiLowerCase(extensions + ";");
    filter.allExtensions = filter.extensions.find("*.*;") != std::string::npos;
    std::string mask = nameMask;
    if (mask.find('*') != std::string::npos) {
        if (mask == "*") mask.clear();
        filter.starFront = !mask.empty() && mask.front() == '*';
        filter.starBack = !mask.empty() && mask.back() == '*';
        if (filter.starFront) mask.erase(0, 1);
        if (filter.starBack && !mask.empty()) mask.pop_back();
    }
    filter.mask = AsciiUpperCase(mask);
    return filter;
}

} // namespace

void SearchFilesInTree(const std::string& baseFolder, const std::string& subFolder,
                       const std::string& nameMask, int depth, TStringList& list,
                       const std::string& extensions, std::vector<std::string>* unfit) {
    // A depth of zero finds nothing; a negative depth has no limit.
    if (depth == 0) return;
    const SearchFilter filter = PrepareFilter(nameMask, extensions, unfit);
    // Example: "base" and "sub" give "base/sub/"; an empty sub-folder gives "base/".
    std::string folder8 = WithSlash(WithSlash(baseFolder) + subFolder);
    std::string folderDisk = Cp1252ToUtf8(folder8);
    Walk(filter, folder8, folderDisk, depth, true, list);
}

void FindUnfitFilesBelow(const std::string& folderOnDisk, const std::string& extensions,
                         std::vector<std::string>& unfit) {
    // Walked in report-only mode from the top folder, so every file the extension list passes
    // anywhere below is added to unfit, and none is listed.
    const SearchFilter filter = PrepareFilter("", extensions, &unfit);
    std::string folder8;
    std::string folderDisk = WithSlash(folderOnDisk);
    TStringList none;
    Walk(filter, folder8, folderDisk, -1, true, none, true);
}

// '#' matches one digit and '?' any character, after ASCII upper-casing; "*" has no meaning here.
// With prefixOnly a longer name still matches: "AB#" takes "ab7x".
bool MatchWildMask(const std::string& name, const std::string& mask, bool prefixOnly) {
    const std::string n = AsciiUpperCase(name);
    const std::string m = AsciiUpperCase(mask);
    if (n.size() < m.size()) return false;
    if (!prefixOnly && n.size() != m.size()) return false;
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (m[i] == n[i]) continue;
        if (m[i] == '#' && n[i] >= '0' && n[i] <= '9') continue;
        if (m[i] == '?') continue;
        return false;
    }
    return true;
}

// ------------------------------------------------------------ registration

std::string FileTypeMimeName(const std::string& fileTypeName) {
    // Example: "My Job" gives "application/x-my-job".
    return "application/x-" + Slug(fileTypeName);
}

std::string FileTypeDesktopFileName(const std::string& fileTypeName) {
    return Slug(fileTypeName) + ".desktop";
}

bool RegisterFileExtension(const std::string& extension, const std::string& fileTypeName) {
    // Writes the type's MIME package file, rebuilds the MIME database and then makes sure the
    // type's .desktop file exists; any exception becomes false.
    try {
        std::string data = DataHome();
        if (data.empty() || extension.empty() || !EnsureDir(data + "/mime/packages")) return false;
        const std::string path = data + "/mime/packages/" + Slug(fileTypeName) + ".xml";
        std::string ext = Cp1252ToUtf8(extension);
        // Example: "abc" is registered as the glob "*.abc".
        if (ext[0] != '.') ext = "." + ext;

        // Keep the globs registered before, as each extension keeps its
        // class when another one is added.
        std::vector<std::string> globs;
        std::string old;
        if (ReadWholeFile(path, old)) {
            const std::string tag = "<glob pattern=\"";
            // The earlier globs are found by scanning the text for the attribute, not by parsing
            // the XML.
            for (std::size_t pos = old.find(tag); pos != std::string::npos; pos = old.find(tag, pos)) {
                pos += tag.size();
                std::size_t end = old.find('"', pos);
                if (end == std::string::npos) break;
                globs.push_back(XmlUnescape(old.substr(pos, end - pos)));
            }
        }
        // An extension registered again is not listed twice.
        if (std::find(globs.begin(), globs.end(), "*" + ext) == globs.end()) globs.push_back("*" + ext);

        std::ostringstream xml;
        xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            << "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            << "  <mime-type type=\"" << FileTypeMimeName(fileTypeName) << "\">\n"
            << "    <comment>" << XmlEscape(Cp1252ToUtf8(fileTypeName)) << "</comment>\n";
        for (const std::string& g : globs) xml << "    <glob pattern=\"" << XmlEscape(g) << "\"/>\n";
        xml << "  </mime-type>\n</mime-info>\n";
        // The package file holds exactly one type, and all its globs, each time it is written.
        if (!ReplaceOwnText(path, xml.str())) return false;
        RunToolWhenPresent("update-mime-database", data + "/mime");

        DesktopFile file;
        std::string desktopPath;
        return OpenDesktopFile(fileTypeName, file, desktopPath) && SaveDesktopFile(file, desktopPath);
    } catch (...) {
        return false;
    }
}

bool RegisterFileTypeIcon(const std::string& fileTypeName, const std::string& iconText) {
    try {
        // "path,index": the index selects an icon inside a program file and
        // has no meaning for a desktop icon.
        std::string icon = iconText;
        // Example: "app.exe,0" and "x,-1" lose their index; "a," keeps its comma, because nothing
        // follows it.
        if (auto comma = icon.rfind(','); comma != std::string::npos && comma + 1 < icon.size() &&
                                          std::all_of(icon.begin() + static_cast<long>(comma) + 1, icon.end(),
                                                      [](char c) { return (c >= '0' && c <= '9') || c == '-'; }))
            icon.erase(comma);
        DesktopFile file;
        std::string path;
        if (!OpenDesktopFile(fileTypeName, file, path)) return false;
        file.Set("Desktop Entry", "Icon", DesktopEscape(Cp1252ToUtf8(icon)));
        return SaveDesktopFile(file, path);
    } catch (...) {
        return false;
    }
}

bool RegisterFileTypeVerb(const std::string& fileTypeName, const std::string& verb,
                          const std::string& caption, const std::string& commandLine) {
    // The action gets its own section; its id is added once to the ";"-terminated Actions list,
    // and the main Exec follows the verb registered last.
    try {
        DesktopFile file;
        std::string path;
        if (!OpenDesktopFile(fileTypeName, file, path)) return false;
        const std::string id = ActionId(verb);
        const std::string exec = ExecLine(Cp1252ToUtf8(commandLine));
        const std::string section = "Desktop Action " + id;
        file.Set(section, "Name", DesktopEscape(Cp1252ToUtf8(caption)));
        file.Set(section, "Exec", exec);

        std::string actions = file.Get("Desktop Entry", "Actions");
        if (!actions.empty() && actions.back() != ';') actions += ';';
        // The leading ";" makes the test match whole ids, so "Open" is not found in "ReOpen;".
        // Example: "Edit" becomes "Edit;Open;".
        if ((";" + actions).find(";" + id + ";") == std::string::npos) actions += id + ";";
        file.Set("Desktop Entry", "Actions", actions);
        // The verb registered last is the default: what opening a job runs.
        file.Set("Desktop Entry", "Exec", exec);
        file.Set("Desktop Entry", "X-Default-Action", id);
        return SaveDesktopFile(file, path);
    } catch (...) {
        return false;
    }
}

// ----------------------------------------------------------------- version

std::string GetVersionInfoValue(const std::string& key) {
    // Keys are compared by SameText; an unknown key gives an empty string.
    static const std::pair<const char*, const char*> kRecord[] = {
        {"CompanyName", "Valtmoor"},
        {"FileDescription", "Pemaris shell application"},
        {"FileVersion", PEMARIS_VERSION},
        {"InternalName", "Pemaris"},
        {"LegalCopyright", "Copyright (C) Valtmoor"},
        {"OriginalFilename", "Pemaris"},
        {"ProductName", "Pemaris"},
        {"ProductVersion", PEMARIS_VERSION},
    };
    for (const auto& [k, v] : kRecord)
        if (SameText(key, k)) return v;
    return std::string();
}

// --------------------------------------------------------------- resources

void RegisterResource(const std::string& resourceName, const std::string& resourceType,
                      std::string_view bytes) {
    ResourceRegistry& r = Resources();
    std::lock_guard<std::mutex> lock(r.mutex);
    // A later registration under the same name and type replaces the earlier bytes.
    r.blobs[ResourceKey(resourceName, resourceType)] = std::string(bytes);
}

void ExtractResourceToTempFile(const std::string& resourceName, const std::string& resourceType,
                               std::string& fileName) {
    // The bytes are copied out under the lock, so it is released before any disk access.
    std::string bytes;
    bool found = false;
    {
        ResourceRegistry& r = Resources();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.blobs.find(ResourceKey(resourceName, resourceType));
        if (it != r.blobs.end()) {
            bytes = it->second;
            found = true;
        }
    }
    if (!found) {
        std::string dir = ProgramDir();
        std::string name = Cp1252ToUtf8(resourceName);
        // Only a plain file name: a resource name never reaches outside the
        // program's folder.
        if (!dir.empty() && !name.empty() && name.find('/') == std::string::npos && name != "." &&
            name != "..") {
            // Example: resource "LOGO" of type "PNG" is read from "<folder>/LOGO.png", then from
            // "<folder>/LOGO".
            found = ReadWholeFile(dir + "/" + name + "." + AsciiLowerCase(Cp1252ToUtf8(resourceType)), bytes) ||
                    ReadWholeFile(dir + "/" + name, bytes);
        }
    }
    if (!found) throw Exception("The specified resource name cannot be found in the image file.");

    std::string tmpl = PrivateTempDir() + "/~XXXXXX.tmp";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    // mkstemps keeps the last 4 characters, ".tmp", and replaces the six X with a fresh, unused
    // name.
    int fd = ::mkstemps(buf.data(), 4);
    if (fd < 0) throw Exception(std::strerror(errno));
    const std::string path(buf.data());
    errno = 0;
    if (!WriteAll(fd, bytes.data(), bytes.size())) {
        // A failed write that left errno at zero is reported as a full disk; the partial file is
        // removed.
        const int err = errno != 0 ? errno : ENOSPC;
        ::close(fd);
        ::unlink(path.c_str());
        throw Exception(std::strerror(err));
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(path.c_str());
        throw Exception(std::strerror(err));
    }
    // The caller receives the path in Windows-1252, as the rest of the program spells names.
    fileName = Utf8ToCp1252(path);
}

} // namespace pem
