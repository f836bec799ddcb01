/*
 * Provides file and path routines for 8-bit Windows-1252 names, converting each name to UTF-8
 * (OnDisk) only at a system call and back (FromDisk) where a name comes from the system.
 * CopyFileBlocks expands the destination, redirects it into an existing folder, refuses a copy
 * onto the same device and inode, and then hands over to CopyToOwnFile. MoveFileOrCopy tries
 * rename first and falls back to CopyFileBlocks plus unlink. NormalizePath and ExpandRelativePath
 * work on the text alone with a given separator and never touch the disk. FileDateTime turns a
 * modification time into days since 1899-12-30 through DaysFromCivil.
 */
#include "BaseFileUtils.h"

#include "CharSet1252.h"
#include "SafeFiles.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pem {

namespace {

// File names on disk are UTF-8; ours are Windows-1252.
std::string OnDisk(const std::string& name) { return Cp1252ToUtf8(name); }

// The 8-bit form of an on-disk name; "" when Windows-1252 cannot hold it.
std::string FromDisk(const std::string& name) {
    bool ok = true;
    // ok turns false for malformed UTF-8 or a code point the code page lacks, and the whole name
    // is then dropped rather than returned with '?' or raw bytes in it.
    std::string s = Utf8ToCp1252(name, &ok);
    return ok ? s : std::string();
}

std::string CurrentDir() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string() : FromDisk(p.string());
}

// The absolute, lexically normalised form of a name, relative names taken
// from the working folder.
std::string ExpandFullFileName(const std::string& fileName) {
    if (fileName.empty()) return fileName;
    std::string full = fileName;
    if (full[0] != '/') {
        // An unreadable or unrepresentable working folder gives "", so a relative name stays
        // relative instead of being rooted at "/".
        std::string cwd = CurrentDir();
        if (!cwd.empty() && cwd.back() != '/') cwd += '/';
        full = cwd + full;
    }
    // lexically_normal resolves "." and ".." as text without following links, e.g. "/a/b/../c"
    // becomes "/a/c".
    std::string norm = std::filesystem::path(full).lexically_normal().string();
    return norm.empty() ? full : norm;
}

std::string ExtractName(const std::string& path) {
    auto p = path.find_last_of('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}

// Read-only only when no one may write: mode 0444 is read-only, while 0644 or 0464 is not.
bool IsReadOnly(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// Days from 1970-01-01 to the civil date y-m-d (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Counts years from March, so January and February belong to the year before and a leap day
    // falls at the end of that counted year. Trace for 1970-01-01: y=1969, era=4, yoe=369,
    // doy=306, doe=135080, and 4*146097+135080-719468 = 0.
    y -= m <= 2;
    // Rounds the era toward minus infinity for years before 0, so yoe always stays in 0..399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The day within the March-based year: for January, m+9=10 gives (1530+2)/5 = 306 days before
    // it.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Matches are found left to right without overlap and inserted text is never searched again, so
// ReplaceAll("a/././b", "/./", "/") gives "a/./b"; NormalizePath therefore repeats it.
std::string ReplaceAll(const std::string& s, const std::string& from, const std::string& to) {
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t hit = s.find(from, pos);
        if (hit == std::string::npos) break;
        out.append(s, pos, hit - pos);
        out += to;
        pos = hit + from.size();
    }
    out.append(s, pos, std::string::npos);
    return out;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsNameStart(char c) { return IsAsciiLetter(c) || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// The value of an environment variable in 8-bit text; false when unset.
bool EnvValue(const std::string& name, std::string& value) {
    // '=' separates name from value in the environment, so such a name, like an empty one, counts
    // as unset.
    if (name.empty() || name.find('=') != std::string::npos) return false;
    const char* v = std::getenv(OnDisk(name).c_str());
    if (v == nullptr) return false;
    // Without ok, a character outside the code page comes back as '?' and a malformed byte passes
    // through as it is.
    value = Utf8ToCp1252(v);
    return true;
}

std::string HomeDir() {
    // An empty HOME is skipped in favour of the password database entry of the real user.
    if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return std::string();
}

// The documents folder named in the XDG user-dirs file, or "".
std::string XdgDocumentsDir(const std::string& home) {
    std::string config;
    // A relative XDG_CONFIG_HOME is ignored and $HOME/.config is used instead.
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c != nullptr && *c == '/')
        config = c;
    else if (!home.empty())
        config = home + "/.config";
    else
        return std::string();
    std::string text;
    if (TryReadRegularFile(config + "/user-dirs.dirs", text) != TReadStatus::Ok) return std::string();
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        // Leading blanks are skipped and every other line is passed over; the first
        // XDG_DOCUMENTS_DIR line decides the result, since both branches below return.
        auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Only a literal "$HOME" prefix is expanded, e.g. "$HOME/Docs" becomes home + "/Docs"; any
        // other variable leaves a relative text, refused on the next line.
        if (StartsWith(value, "$HOME")) value = home + value.substr(5);
        if (value.empty() || value[0] != '/') return std::string();
        return value;
    }
    return std::string();
}

} // namespace

void CopyFileBlocks(const std::string& source, const std::string& destination) {
    std::string dest = ExpandFullFileName(destination);
    struct stat st {};
    // stat follows links, so a link to a folder also receives the file inside it.
    if (::stat(OnDisk(dest).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        dest = IncludeTrailingSeparator(dest, '/') + ExtractName(source);

    // A copy of a file over its own name (or another hard link of it) is
    // refused, as a copy in place would have destroyed it. A link in the
    // destination's place is not the file: it is replaced like any other.
    struct stat srcSt {}, dstSt {};
    // The source is compared as the file it names and the destination as the entry itself. When
    // either stat fails, the test is skipped and CopyToOwnFile reports the problem.
    if (::stat(OnDisk(source).c_str(), &srcSt) == 0 && ::lstat(OnDisk(dest).c_str(), &dstSt) == 0 &&
        dstSt.st_dev == srcSt.st_dev && dstSt.st_ino == srcSt.st_ino)
        throw EFileError("Can not copy file " + source + " onto itself");
    // Both the UTF-8 and the 8-bit forms of the two names are handed on.
    CopyToOwnFile(OnDisk(source), OnDisk(dest), source, dest);
}

void MoveFileOrCopy(const std::string& source, const std::string& destination) {
    std::string dest = ExpandFullFileName(destination);
    // Uses the expanded destination. A destination that is an existing folder makes rename fail
    // for a file, and the fallback then places the file inside that folder through CopyFileBlocks.
    if (::rename(OnDisk(source).c_str(), OnDisk(dest).c_str()) == 0) return;
    struct stat st {};
    // The read-only test applies only to the fallback; a successful rename above moves a read-only
    // file as well.
    if (::stat(OnDisk(source).c_str(), &st) != 0 || IsReadOnly(st))
        throw EFileError("Can not move file " + source);
    // The copy stands in for the rename, so it takes the destination's place
    // as the rename would: whole or not at all, replacing a link found there
    // instead of writing through it.
    CopyFileBlocks(source, dest);
    ::unlink(OnDisk(source).c_str());
}

TDateTime FileDateTime(const std::string& fileName) {
    struct stat st {};
    // 0 is 1899-12-30 00:00 as a TDateTime.
    if (fileName.empty() || ::stat(OnDisk(fileName).c_str(), &st) != 0) return 0;
    // localtime_r applies the local zone and daylight saving, so the same file can give different
    // values under different TZ settings.
    std::time_t t = st.st_mtim.tv_sec;
    std::tm tm {};
    if (::localtime_r(&t, &tm) == nullptr) return 0;
    // 1899-12-30 is 25569 days before 1970-01-01.
    long long days = DaysFromCivil(tm.tm_year + 1900LL, static_cast<unsigned>(tm.tm_mon + 1),
                                   static_cast<unsigned>(tm.tm_mday)) + 25569;
    // Nanoseconds are cut to whole milliseconds: 12:30:15.987654321 gives 45015.987 seconds, which
    // is about 0.52102 of a day.
    double secs = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec +
                  static_cast<double>(st.st_mtim.tv_nsec / 1000000) / 1000.0;
    // For example, local midnight of 1970-01-01 gives 0 + 25569 = 25569.0.
    return static_cast<double>(days) + secs / 86400.0;
}

bool FileHasAttribute(const std::string& fileName, int attributes) {
    struct stat st {};
    if (fileName.empty() || ::stat(OnDisk(fileName).c_str(), &st) != 0) return false;
    // Gathers every attribute the file has; the result is true when any requested bit is present,
    // not all of them.
    int have = 0;
    if (IsReadOnly(st)) have |= kFileAttrReadOnly;
    std::string name = ExtractName(fileName);
    // Uses the last name part, so "dir/.x" is hidden, while a name ending in "/" has an empty part
    // and is never hidden.
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") have |= kFileAttrHidden;
    // stat follows links, so a link reports its target's kind; sockets, devices and FIFOs count as
    // system files.
    if (S_ISDIR(st.st_mode))
        have |= kFileAttrDirectory;
    else if (S_ISREG(st.st_mode))
        have |= kFileAttrArchive;
    else
        have |= kFileAttrSysFile;
    return (have & attributes) != 0;
}

// Only checks the letter and colon, so "C:" and "C:x" both have a drive.
bool PathHasDrive(const std::string& path) { return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':'; }

bool PathIsAbsolute(const std::string& path) {
    // Both separators count on every platform.
    return PathHasDrive(path) || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

std::string IncludeTrailingSeparator(const std::string& path, char separator) {
    // An empty path is kept empty so that it does not become the root.
    if (path.empty() || path.back() == separator) return path;
    return path + separator;
}

std::string ExcludeTrailingSeparator(const std::string& path, char separator) {
    std::string p = path;
    while (p.size() > 1 && p.back() == separator) p.pop_back();
    return p;
}

namespace {
// Only '/' separates here; a '\' belongs to the name.
std::size_t NameStart(const std::string& name) {
    std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}
} // namespace

// For example, "/a/b.txt" splits into "/a/" and "b.txt"; a name without '/' has an empty folder.
std::string ExtractFilePath(const std::string& fileName) { return fileName.substr(0, NameStart(fileName)); }
std::string ExtractFileName(const std::string& fileName) { return fileName.substr(NameStart(fileName)); }

std::string ExtractFileExt(const std::string& fileName) {
    std::size_t dot = fileName.rfind('.');
    // A dot in the folder part does not count: "/a.d/file" has no extension, while "/x/.rc" has
    // the extension ".rc".
    if (dot == std::string::npos || dot < NameStart(fileName)) return std::string();
    return fileName.substr(dot);
}

std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
    // "/a/b.txt" with ".bak" gives "/a/b.bak"; a name with no extension just gets the new one
    // appended.
    return fileName.substr(0, fileName.size() - ExtractFileExt(fileName).size()) + extension;
}

bool FileExists(const std::string& fileName) {
    std::error_code ec;
    // Following links, with the error_code form turning failures into false instead of throwing.
    return !fileName.empty() && std::filesystem::is_regular_file(std::filesystem::path(Cp1252ToUtf8(fileName)), ec);
}

bool DirectoryExists(const std::string& dirName) {
    std::error_code ec;
    return !dirName.empty() && std::filesystem::is_directory(std::filesystem::path(Cp1252ToUtf8(dirName)), ec);
}

bool ForceDirectories(const std::string& dirName) {
    if (dirName.empty()) return false;
    if (DirectoryExists(dirName)) return true;
    std::error_code ec;
    // Errors are ignored; the result comes from testing again, so a folder that another process
    // made meanwhile also counts.
    std::filesystem::create_directories(std::filesystem::path(Cp1252ToUtf8(dirName)), ec);
    return DirectoryExists(dirName);
}

std::string NormalizePath(const std::string& path, char separator) {
    std::string s = path;
    // "." parts in the middle, repeated because "a/././b" overlaps.
    for (;;) {
        // Trace for "a/././b": the first pass gives "a/./b", the second "a/b", and the third
        // changes nothing, which ends the loop.
        std::size_t before = s.size();
        s = ReplaceAll(s, "\\.\\", "\\");
        s = ReplaceAll(s, "/./", "/");
        if (s.size() == before) break;
    }
    // One leading "./" is removed: "././x" has already become "./x" in the loop, and now becomes
    // "x".
    if (StartsWith(s, ".\\") || StartsWith(s, "./")) s.erase(0, 2);
    if (EndsWith(s, "\\.") || EndsWith(s, "/.")) s.erase(s.size() - 2);

    // Parts are split on the given separator only, so with '/' the text "a\..\b" forms a single
    // part and stays unchanged.
    if (s.find("..") != std::string::npos) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        for (;;) {
            // Empty parts are kept, so a leading separator survives as an empty first part and
            // joining restores it.
            std::size_t hit = s.find(separator, start);
            parts.push_back(s.substr(start, hit == std::string::npos ? std::string::npos : hit - start));
            if (hit == std::string::npos) break;
            start = hit + 1;
        }
        // Each ".." cancels the nearest real folder before it; a drive and
        // the empty parts of a root or doubled separator are never cancelled.
        for (;;) {
            // Takes the last ".." each round. Trace for "/a/b/../../c": ["", a, b, .., .., c]
            // loses b and the ".." at index 4, then a and the other "..", and joins to "/c".
            int up = -1;
            for (int i = static_cast<int>(parts.size()) - 1; i >= 0; --i)
                if (parts[static_cast<std::size_t>(i)] == "..") {
                    up = i;
                    break;
                }
            if (up < 0) break;
            int j = up - 1;
            while (j >= 0) {
                const std::string& p = parts[static_cast<std::size_t>(j)];
                if (p != ".." && !p.empty() && !(j == 0 && PathHasDrive(p))) break;
                --j;
            }
            // Nothing left to cancel, as in "../x", so this and all earlier ".." parts stay.
            if (j < 0) break;
            // The later index is erased first, so j still points to the same part.
            parts.erase(parts.begin() + up);
            parts.erase(parts.begin() + j);
        }
        std::string joined;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) joined += separator;
            joined += parts[i];
        }
        s = joined;
    }

    while (StartsWith(s, "\\..\\") || StartsWith(s, "/../")) s.erase(0, 3);
    if (s == "\\.." || s == "/..") s.clear();

    if (!s.empty() && IsAsciiLetter(s[0])) {
        // The same for a drive, but only once: "C:/../x" becomes "C:/x" and "C:/.." becomes "C:".
        if (s.compare(1, 5, ":\\..\\") == 0 || s.compare(1, 5, ":/../") == 0) s.erase(2, 3);
        if (s.size() == 5 && (s.compare(1, 4, ":\\..") == 0 || s.compare(1, 4, ":/..") == 0))
            s.erase(2);
    }

    if (s == ".") {
        s.clear();
    } else if (s.size() > 1 && s.back() == '.') {
        char prev = s[s.size() - 2];
        // A name's trailing dot is dropped ("file." becomes "file"), but "..", "/." and "C:." keep
        // theirs.
        if (prev != '.' && prev != '/' && prev != ':' && prev != '\\') s.pop_back();
    }
    return s;
}

std::string ExpandRelativePath(const std::string& relativePath, const std::string& baseFolder,
                               char separator) {
    // An absolute path ignores the base. Otherwise, e.g., "../x" with "/a/b" joins to "/a/b/../x"
    // and normalises to "/a/x".
    if (PathIsAbsolute(relativePath)) return NormalizePath(relativePath, separator);
    if (relativePath.empty()) return NormalizePath(baseFolder, separator);
    return NormalizePath(IncludeTrailingSeparator(baseFolder, separator) + relativePath, separator);
}

std::string GetMyDocumentsDir(const void* /*ownerWindow*/) {
    std::string home = HomeDir();
    std::string docs = XdgDocumentsDir(home);
    std::error_code ec;
    std::string dir;
    // The XDG folder is used only when it exists; $HOME is taken without that test.
    if (!docs.empty() && std::filesystem::is_directory(docs, ec))
        dir = docs;
    else if (!home.empty())
        dir = home;
    else
        return std::string();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // "" when the folder name cannot be written in Windows-1252.
    return FromDisk(dir);
}

std::string ExpandEnvVars(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        char c = text[i];
        std::string value;
        // A "${" without a closing brace is not a reference: the '$' is copied below and the rest
        // is read normally.
        if (c == '$' && i + 1 < n && text[i + 1] == '{') {
            std::size_t close = text.find('}', i + 2);
            if (close != std::string::npos) {
                // "${}" and unset names are copied whole with their braces; a value is appended
                // and never scanned again, so references inside it stay as they are.
                if (EnvValue(text.substr(i + 2, close - i - 2), value))
                    out += value;
                else
                    out.append(text, i, close - i + 1);
                i = close + 1;
                continue;
            }
        } else if (c == '$' && i + 1 < n && IsNameStart(text[i + 1])) {
            std::size_t j = i + 1;
            while (j < n && IsNameChar(text[j])) ++j;
            if (EnvValue(text.substr(i + 1, j - i - 1), value))
                out += value;
            else
                out.append(text, i, j - i);
            i = j;
            continue;
        } else if (c == '%') {
            std::size_t close = text.find('%', i + 1);
            if (close != std::string::npos && close > i + 1 &&
                EnvValue(text.substr(i + 1, close - i - 1), value)) {
                out += value;
                i = close + 1;
                continue;
            }
        }
        // Not a reference to a set variable: the character stands; a "%" of
        // an unset name may still open the next reference.
        out += c;
        ++i;
    }
    return out;
}

std::string GetShortPath(const std::string& path) {
    struct stat st {};
    // stat follows links, so a broken link gives "".
    if (path.empty() || ::stat(OnDisk(path).c_str(), &st) != 0) return std::string();
    return path;
}

} // namespace pem
