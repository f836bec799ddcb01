#include "InputFileCopy.h"

#include "BaseFileUtils.h"
#include "CaseInsensitivePath.h"
#include "CharSet1252.h"
#include "Exceptions.h"
#include "FileDescriptor.h"
#include "SafeFiles.h"
#include "ToolStart.h"

#include <limits>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pem {

namespace {

constexpr long long kDefaultBlock = 200000;

// The most a copy reads, converts or writes at once: a stop asked from
// another thread is seen within one piece, however large the blocks are.
constexpr size_t kPiece = 1 << 20;

constexpr ssize_t kReadStopped = -2;

// Reads up to n bytes, fewer only at the end of the file; -1 on an error,
// kReadStopped when stopped says so between two pieces.
template <class Stopped>
ssize_t ReadFull(int fd, char* buf, size_t n, const Stopped& stopped) {
    size_t got = 0;
    while (got < n) {
        if (got > 0 && stopped()) return kReadStopped;
        const ssize_t r = ::read(fd, buf + got, std::min(n - got, kPiece));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

std::int64_t CountLineFeeds(const char* p, size_t n) {
    std::int64_t count = 0;
    const char* end = p + n;
    while (p < end) {
        const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
        if (!lf) break;
        ++count;
        p = static_cast<const char*>(lf) + 1;
    }
    return count;
}

// LF-only lines to CR LF. prev is the byte before the block (the previous
// block's last one), so that a CR LF pair split between two blocks, or one in
// a file whose first block had none, is not given a second CR.
void LineFeedsToCrLf(const char* p, size_t n, char& prev, std::string& out) {
    out.clear();
    const char* end = p + n;
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!lf) {
            out.append(p, end);
            break;
        }
        out.append(p, lf);
        const char before = lf > p ? lf[-1] : prev;
        if (before != '\r') out += '\r';
        out += '\n';
        p = lf + 1;
    }
    if (n > 0) prev = end[-1];
}

std::string LowerExtension(const std::string& fileName) { return AnsiLowerCase(ExtractFileExt(fileName)); }

// The folder open as dir is the folder at path: the converter, which is
// started in a folder by its path, then works where the copy's names were
// made. Not known for AT_FDCWD (a path looked up as it stands).
bool IsFolderAt(int dir, const std::string& path) {
    if (dir == AT_FDCWD) return true;
    struct stat open {}, named {};
    return ::fstat(dir, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

} // namespace

bool IsConvertedDocument(const std::string& source) {
    const std::string ext = LowerExtension(source);
    return ext == ".pdf" || ext == ".doc";
}

std::string DocumentConverterPath(const std::string& toolRoot) {
    const std::string root = IncludeTrailingSeparator(toolRoot, '/');
    for (const char* name : {"PDF2TXT.exe", "PDF2TXT"}) {
        const std::string found = FindFileIgnoringCase(root + name);
        if (!found.empty()) return found;
    }
    return root + "PDF2TXT.exe";
}

std::string CopyProgressCaption(const TCopyProgress& progress) {
    return "Building input structure, Processing bytes " + std::to_string(progress.position) + " of " +
           std::to_string(progress.size) + " of file " + progress.source;
}

TCopyBar CopyProgressBar(const TCopyProgress& progress) {
    int shift = 0;
    while ((progress.size >> shift) > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) ++shift;
    const int max = static_cast<int>(progress.size >> shift);
    const auto position = std::min(progress.position, progress.size);
    return {max, progress.longFile ? static_cast<int>(position >> shift) : max};
}

TInputFileCopier::TInputFileCopier(TInputCopyOptions options)
    : options_(std::move(options)), targetFolder_(Cp1252ToUtf8(options_.inputTree)) {
    long long b = options_.bufferSize < 1 ? kDefaultBlock : options_.bufferSize;
    b = std::clamp<long long>(b, 2, kMaxCopyBlock);
    block_ = static_cast<std::size_t>(b);
    if (!options_.runAndWait) {
        options_.runAndWait = [](const std::string& program, const std::vector<std::string>& params,
                                 const std::string& dir) { return RunAndWait(program, params, dir); };
    }
}

TInputFileCopier::TFolderCache::TFolderCache(TFolderCache&& other) noexcept
    : within_(std::move(other.within_)), folder_(std::move(other.folder_)), fd_(std::exchange(other.fd_, -1)),
      beneath_(other.beneath_) {}

TInputFileCopier::TFolderCache& TInputFileCopier::TFolderCache::operator=(TFolderCache&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        within_ = std::move(other.within_);
        folder_ = std::move(other.folder_);
        fd_ = std::exchange(other.fd_, -1);
        beneath_ = other.beneath_;
    }
    return *this;
}

TInputFileCopier::TFolderCache::~TFolderCache() {
    if (fd_ >= 0) ::close(fd_);
}

int TInputFileCopier::TFolderCache::For(const std::string& path, std::string& name) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        name = path;
        return AT_FDCWD;
    }
    const std::string_view folder(path.data(), slash == 0 ? 1 : slash);
    if (folder != folder_ || fd_ < 0) {
        if (fd_ >= 0) ::close(fd_);
        folder_.assign(folder);
        std::string below;
        beneath_ = !within_.empty() && PathBelow(within_, folder_, below) && !below.empty();
        if (beneath_) {
            const TFileDescriptor base(::open(within_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            fd_ = base.ok() ? OpenFolderBeneath(base.get(), below) : -1;
        } else {
            fd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
    }
    if (fd_ < 0 && !beneath_) {
        name = path;
        return AT_FDCWD;
    }
    name.assign(path, slash + 1, std::string::npos);
    return fd_;
}

TInputFileCopier::TAheadCopy TInputFileCopier::CopyAhead(const std::string& source, const std::string& target) {
    TAheadCopy copy;
    if (source.empty() || IsConvertedDocument(source) || options_.dictionary || options_.textTags) return copy;
    std::string name;
    const int dir = sourceFolder_.For(Cp1252ToUtf8(source), name);
    // Nothing but a short regular file is opened.
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return copy;
    if (static_cast<std::uint64_t>(st.st_size) > 20 * static_cast<std::uint64_t>(block_)) return copy;
    TReadStatus status = TReadStatus::Ok;
    TFileDescriptor in(OpenRegularFileAt(dir, name, status, &copy.source));
    if (!in.ok()) return copy;
    std::string targetName;
    const int targetDir = targetFolder_.For(Cp1252ToUtf8(target), targetName);
    // Only a file made here; whatever stands at the name is the preparation's
    // to deal with.
    TFileDescriptor out(::openat(targetDir, targetName.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
    if (!out.ok()) return copy;
    const std::int64_t before = lines_;
    bool copied = false;
    try {
        copied = CopyOpened(in, out, static_cast<std::uint64_t>(copy.source.st_size), source, target);
    } catch (const Exception&) {
        copied = false;
    }
    if (!copied) {
        out.Close();
        ::unlinkat(targetDir, targetName.c_str(), 0);
        lines_ = before;
        return copy;
    }
    copy.made = true;
    copy.lines = lines_ - before;
    return copy;
}

TInputFileCopier::TSourceCopy TInputFileCopier::CopySelectedSource(const std::string& source,
                                                                   const std::string& target) {
    if (source.empty()) return TSourceCopy::Missing;
    std::string name;
    const int dir = sourceFolder_.For(Cp1252ToUtf8(source), name);
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return TSourceCopy::Missing;
    return CopyInputFile(source, target) ? TSourceCopy::Copied : TSourceCopy::Stopped;
}

bool TInputFileCopier::CopyInputFile(const std::string& source, const std::string& target) {
    if (IsConvertedDocument(source)) {
        ConvertDocument(source, target, LowerExtension(source));
        return true;
    }
    if (options_.dictionary || options_.textTags) {
        std::string name;
        const int dir = sourceFolder_.For(Cp1252ToUtf8(source), name);
        std::string text = ReadRegularFileAt(dir, name, source);
        const int targetDir = targetFolder_.For(Cp1252ToUtf8(target), name);
        PrepareText(std::move(text), targetDir, name, target);
        return true;
    }
    return CopyBlocks(source, target);
}

void TInputFileCopier::ConvertDocument(const std::string& source, const std::string& target, const std::string& ext) {
    // The document goes beside the target under the target's name with the
    // source's extension; the converter writes the target itself, so that
    // the test for its text finds exactly the name the input tree holds.
    // Every name is looked up in the target's folder, opened once.
    std::string document = ChangeFileExt(target, ExtractFileExt(source));
    if (document == target) document = target + ExtractFileExt(source);
    const std::string raw = ChangeFileExt(target, ".raw");
    std::string name, documentName, rawName;
    targetFolder_.For(Cp1252ToUtf8(document), documentName);
    targetFolder_.For(Cp1252ToUtf8(raw), rawName);
    const int dir = targetFolder_.For(Cp1252ToUtf8(target), name);

    TFileDescriptor in(OpenSource(source));
    TFileDescriptor out(OpenOwnFileForWritingAt(dir, documentName));
    if (!out.ok()) throw EFileError("Can not create file " + document + (errno == EINVAL ? ": not a regular file" : ""));
    const TCopyStatus copied = CopyFileData(in.get(), out.get());
    if (copied == TCopyStatus::ReadFailed) throw EFileError("Can not read file " + source);
    if (copied != TCopyStatus::Ok || !out.Close()) throw EFileError("Can not write file " + document);

    // A text left by an earlier run must not pass for this conversion.
    ::unlinkat(dir, name.c_str(), 0);
    const std::string folder = ExcludeTrailingSeparator(ExtractFilePath(target), '/');
    const std::string workingDir = folder.empty() ? "." : folder;
    if (!IsFolderAt(dir, Cp1252ToUtf8(workingDir)) ||
        !options_.runAndWait(DocumentConverterPath(options_.toolRoot),
                             {ExtractFileName(document), ExtractFileName(target)}, workingDir))
        throw Exception("Problem converting " + ext + " " + source + " ");
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, 0) != 0 || S_ISDIR(st.st_mode))
        throw Exception("File " + ext + " " + source + " was not converted to " + target);
    std::string text = ReadRegularFileAt(dir, name, target);
    WriteOwnFileInPlaceAt(dir, rawName, text, raw);
    ::unlinkat(dir, documentName.c_str(), 0);
    PrepareText(std::move(text), dir, name, target);
}

void TInputFileCopier::PrepareText(std::string text, int dir, const std::string& name, const std::string& target) {
    static const TControlWordList kNone;
    const TControlWordList& words = options_.controlWords ? *options_.controlWords : kNone;
    if (options_.textTags) text = SplitSentencesText(text, words);
    if (options_.dictionary) {
        bool odd = false;
        text = MarkDocumentTermsText(text, words, *options_.dictionary, &odd);
        if (odd && options_.showError) options_.showError(kOddQuotesMessage);
    }
    WriteOwnFileInPlaceAt(dir, name, CleanAndWrapText(text), target);
}

int TInputFileCopier::OpenSource(const std::string& source, struct stat* info) {
    // Only a regular file is copied, and nothing waits for the writer of a
    // FIFO.
    std::string name;
    const int dir = sourceFolder_.For(Cp1252ToUtf8(source), name);
    TReadStatus status = TReadStatus::Ok;
    const int fd = OpenRegularFileAt(dir, name, status, info);
    if (fd < 0) throw EFileError(ReadFailureMessage(status, source));
    return fd;
}

bool TInputFileCopier::CopyBlocks(const std::string& source, const std::string& target) {
    struct stat st {};
    TFileDescriptor in(OpenSource(source, &st));
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);

    // The copy in the input tree is the output directory's own file, written
    // in place: the next run writes it again.
    std::string name;
    const int dir = targetFolder_.For(Cp1252ToUtf8(target), name);
    TFileDescriptor out(OpenOwnFileForWritingAt(dir, name));
    if (out.get() < 0)
        throw EFileError("Can not create file " + target + (errno == EINVAL ? ": not a regular file" : ""));
    return CopyOpened(in, out, size, source, target);
}

bool TInputFileCopier::CopyOpened(TFileDescriptor& in, TFileDescriptor& out, std::uint64_t size,
                                  const std::string& source, const std::string& target) {
    const size_t block = static_cast<size_t>(std::min<std::uint64_t>(block_, std::max<std::uint64_t>(size, 2)));
    // Not filled first: the reads touch only what they fill, a piece at a
    // time, however large the block is.
    if (inSize_ < block) {
        in_.reset();
        in_.reset(new char[block]);
        inSize_ = block;
    }
    const bool longFile = size > 20 * static_cast<std::uint64_t>(block_);
    const auto stopped = [this] { return Stopped(); };

    enum class TKind { Unknown, Utf16, LfOnly, Plain } kind = TKind::Unknown;
    TUtf16LeFolder folder;
    char prev = 0;
    std::uint64_t position = 0;
    for (;;) {
        // Once the size is read, only the end of the file is left to see.
        const bool atEnd = position > 0 && position >= size;
        if (Stopped()) return false;
        if (options_.beforeBlock && !atEnd && !options_.beforeBlock(TCopyProgress{source, position, size, longFile}))
            return false;
        const ssize_t got = ReadFull(in.get(), in_.get(), block, stopped);
        if (got == kReadStopped) return false;
        if (got < 0) throw EFileError("Can not read file " + source);
        if (got == 0) break;
        const char* data = in_.get();
        size_t n = static_cast<size_t>(got);
        if (kind == TKind::Unknown) {
            if (n >= 2 && data[0] == '\xFF' && data[1] == '\xFE') {
                kind = TKind::Utf16;
                data += 2;
                n -= 2;
            } else {
                kind = ::memmem(data, n, "\r\n", 2) ? TKind::Plain : TKind::LfOnly;
            }
        }
        // The block is converted and written a piece at a time: the kind is
        // the whole first block's, and each conversion carries on from where
        // the piece before it ended.
        for (size_t at = 0; at < n; at += kPiece) {
            if (at > 0 && Stopped()) return false;
            const char* piece = data + at;
            const size_t pieceSize = std::min(kPiece, n - at);
            const char* write = piece;
            size_t length = pieceSize;
            if (kind == TKind::Utf16) {
                out_.clear();
                folder.Fold(std::string_view(piece, pieceSize), out_);
                write = out_.data();
                length = out_.size();
            } else if (kind == TKind::LfOnly && !options_.countLinesOnly) {
                LineFeedsToCrLf(piece, pieceSize, prev, out_);
                write = out_.data();
                length = out_.size();
            }
            lines_ += CountLineFeeds(write, length);
            if (!options_.countLinesOnly && !WriteAll(out.get(), write, length))
                throw EFileError("Can not write file " + target);
        }
        position += static_cast<std::uint64_t>(got);
    }
    if (!out.Close()) throw EFileError("Can not write file " + target);
    return true;
}

} // namespace pem
