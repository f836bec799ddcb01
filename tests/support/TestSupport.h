#pragma once
// Helpers for tests that need no display: private temporary folders and
// small file writers.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <map>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pemtest {

// A fresh folder removed with everything in it when the object ends.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "pemtest-XXXXXX").string();
        char* p = ::mkdtemp(tmpl.data());
        path_ = p ? p : tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

private:
    std::string path_;
};

// Sets (or, given nullopt, removes) an environment variable for the scope of
// the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The message of the exception of type E that f raises, or "<no error>".
template <class E, class F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "<no error>";
}

inline void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry of a folder tree as it stands on disk, links not followed:
// kind, inode, size, modification time and content (a link's target text),
// by path below the folder. Two snapshots are equal only when nothing in the
// tree was made, removed, written or touched.
struct TreeEntry {
    mode_t mode = 0;
    ino_t inode = 0;
    long long mtimeNs = 0;
    std::string content;
    bool operator==(const TreeEntry&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const TreeEntry& e) {
        return out << "{mode " << std::oct << e.mode << std::dec << ", inode " << e.inode << ", mtime " << e.mtimeNs
                   << ", " << e.content.size() << " bytes}";
    }
};
inline std::map<std::string, TreeEntry> Snapshot(const std::string& folder) {
    std::map<std::string, TreeEntry> tree;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = e.path().string();
        struct stat st {};
        ::lstat(path.c_str(), &st);
        TreeEntry& entry = tree[path.substr(folder.size())];
        entry.mode = st.st_mode;
        entry.inode = st.st_ino;
        entry.mtimeNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
        if (S_ISLNK(st.st_mode)) entry.content = std::filesystem::read_symlink(path).string();
        else if (S_ISREG(st.st_mode)) entry.content = ReadFile(path);
    }
    return tree;
}

} // namespace pemtest
