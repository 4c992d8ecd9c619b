#include "platform/HostCompressedFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include "platform/ContentHash.h"
#include "platform/ErrorText.h"
#include "platform/HostHandles.h"
#include "platform/HostPath.h"
#include "platform/ReplaceFile.h"
#include "platform/Text.h"
#include "platform/ZstdCodec.h"

namespace tolmi {

namespace {

// Reads and writes go in pieces of this size, whatever the file's.
constexpr std::size_t kChunk = 128 * 1024;

template <typename Outcome = FileOutcome>
Outcome Failed(FileStatus status, std::string detail = {}) {
    Outcome o;
    o.status = status;
    o.detail = std::move(detail);
    return o;
}

// The status an errno stands for, with the host's words for it.
template <typename Outcome = FileOutcome>
Outcome FromErrno(int err, FileStatus otherwise) {
    FileStatus status = otherwise;
    if (err == ENOENT) {
        status = FileStatus::Missing;
    } else if (err == ELOOP || err == ENOTDIR || err == EISDIR || err == ENXIO) {
        status = FileStatus::NotOrdinary;
    }
    return Failed<Outcome>(status, ErrorText(err));
}

// read() that retries an interrupted call.
ssize_t ReadSome(int fd, char* buffer, std::size_t size) {
    for (;;) {
        ssize_t n = read(fd, buffer, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

// Opens an ordinary file for reading. Non-blocking, so that a FIFO in its place is refused
// rather than waited on.
template <typename Outcome>
bool OpenOrdinary(const std::string& path, Links links, Fd& fd, struct stat& st, Outcome& failure) {
    if (path.find('\0') != std::string::npos) {
        failure = Failed<Outcome>(FileStatus::Missing, ErrorText(ENOENT));
        return false;
    }
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (links == Links::Refuse) flags |= O_NOFOLLOW;
    fd.Reset(open(path.c_str(), flags));
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0) {
        failure = FromErrno<Outcome>(errno, FileStatus::ReadFailed);
        fd.Close();
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        failure = Failed<Outcome>(FileStatus::NotOrdinary);
        fd.Close();
        return false;
    }
    return true;
}

// A file created under its final name, which must not exist yet; removed on every way out
// but Keep, so that a failed write leaves nothing behind.
class NewFile {
  public:
    explicit NewFile(const std::string& path) : path_(path) {
        fd_.Reset(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd_.get() < 0) error_ = errno;
    }
    ~NewFile() {
        if (fd_.get() < 0 && error_ != 0) return;  // never created: not ours to remove
        fd_.Close();
        if (!kept_) unlink(path_.c_str());
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool opened() const { return fd_.get() >= 0; }
    int error() const { return error_; }
    int fd() const { return fd_.get(); }

    // Closes the complete file and keeps it; errno is left for the caller when it fails.
    bool Keep() {
        if (!fd_.Close()) return false;
        kept_ = true;
        return true;
    }

  private:
    std::string path_;
    Fd fd_;
    int error_ = 0;
    bool kept_ = false;
};

// The size and checksum of what is left to read from `fd`, read in pieces; Damaged as soon
// as it passes `most` bytes. With `stop`, reading ends after `most` bytes instead (a stretch
// of a pack).
FactsOutcome FactsOf(int fd, std::uint64_t most, bool stop = false) {
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    ContentHash hash;
    FactsOutcome result;
    for (;;) {
        std::size_t want = kChunk;
        if (stop) {
            if (result.content.size == most) break;
            want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, most - result.content.size));
        }
        ssize_t n = ReadSome(fd, buffer.get(), want);
        if (n < 0) return FromErrno<FactsOutcome>(errno, FileStatus::ReadFailed);
        if (n == 0) break;
        result.content.size += static_cast<std::uint64_t>(n);
        if (result.content.size > most) return Failed<FactsOutcome>(FileStatus::Damaged);
        hash.Add(std::string_view(buffer.get(), static_cast<std::size_t>(n)));
    }
    result.content.hash = hash.Value();
    return result;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The header at the start of a copy of `fileSize` bytes: a zstd frame (no skippable one)
// that declares its content size, the recorded one when there is a record; TooLarge beyond
// `maxBytes`. A file longer than any frame of that size is no copy this program wrote.
FileOutcome CheckHeader(std::string_view start, std::uint64_t fileSize,
                        const std::optional<ContentFacts>& expected, std::uint64_t maxBytes,
                        std::uint64_t& declared) {
    const std::optional<std::uint64_t> size = ZstdDecoder::DeclaredSize(start);
    if (!size) return Failed(FileStatus::Damaged);
    if (expected && *size != expected->size) return Failed(FileStatus::Damaged);
    if (*size > maxBytes) return Failed(FileStatus::TooLarge);
    const std::uint64_t bound = ZstdEncoder::Bound(*size);
    if (bound == 0 || fileSize > bound) return Failed(FileStatus::Damaged);
    declared = *size;
    return {};
}

// Decompresses one copy into `sink`, checking everything a damaged file could get wrong:
// the magic number, the frame's checksum and declared size, a frame cut short, bytes after
// the frame, and then the facts recorded when the copy was made. The size the header
// declares is held against the record and the limit before a byte is decoded, and decoding
// stops as soon as the frame gives more than it declared: a frame of a few kilobytes can
// otherwise decode to gigabytes, into memory or onto the user's disk.
// A copy in a pack is its stretch of the pack alone: a frame that runs past it, or ends
// before it does, is as damaged as a file cut short.
FileOutcome DecodeCopy(const CopyAt& copy, const std::optional<ContentFacts>& expected,
                       std::uint64_t maxBytes,
                       const std::function<bool(const char*, std::size_t)>& sink,
                       std::uint64_t* declaredSize = nullptr) {
    Fd fd;
    struct stat st;
    FileOutcome failure;
    if (!OpenOrdinary(copy.file, Links::Refuse, fd, st, failure)) return failure;
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    if (copy.offset > fileSize || (copy.length && *copy.length > fileSize - copy.offset))
        return Failed(FileStatus::Damaged);
    if (copy.offset > 0 && lseek(fd.get(), static_cast<off_t>(copy.offset), SEEK_SET) < 0)
        return FromErrno(errno, FileStatus::ReadFailed);
    std::uint64_t left = copy.length.value_or(UINT64_MAX);

    ZstdDecoder decoder;
    std::unique_ptr<char[]> in(new char[kChunk]);
    ContentHash hash;
    std::uint64_t declared = 0;
    const CodecSink out = [&](const char* data, std::size_t size) {
        hash.Add(std::string_view(data, size));
        return sink(data, size);
    };
    auto failed = [&](ZstdDecoder::Status status) -> std::optional<FileOutcome> {
        switch (status) {
            case ZstdDecoder::Status::Ok:
                return std::nullopt;
            case ZstdDecoder::Status::Damaged:
                return Failed(FileStatus::Damaged, decoder.Reason());
            case ZstdDecoder::Status::TooLarge:
                // More than the frame declared.
                return Failed(FileStatus::Damaged);
            case ZstdDecoder::Status::SinkFailed:
                return FromErrno(errno, FileStatus::WriteFailed);
            case ZstdDecoder::Status::NoMemory:
                break;
        }
        return Failed(FileStatus::ReadFailed, ErrorText(ENOMEM));
    };
    bool first = true;
    while (left > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, left));
        ssize_t n = ReadSome(fd.get(), in.get(), want);
        if (n < 0) return FromErrno(errno, FileStatus::ReadFailed);
        if (n == 0) break;
        left -= static_cast<std::uint64_t>(n);
        const std::string_view piece(in.get(), static_cast<std::size_t>(n));
        if (first) {
            FileOutcome header = CheckHeader(piece, copy.length.value_or(fileSize - copy.offset),
                                             expected, maxBytes, declared);
            if (!header.ok()) return header;
            if (declaredSize) *declaredSize = declared;
            decoder.LimitTo(declared);
        }
        first = false;
        if (auto failure = failed(decoder.Feed(piece, out))) return *failure;
    }
    if (auto failure = failed(decoder.Feed({}, out))) return *failure;
    const std::uint64_t produced = decoder.Produced();
    const bool frameDone = decoder.Finished();
    if (!frameDone) return Failed(FileStatus::Damaged);  // empty, or cut short
    if (expected && (expected->size != produced || expected->hash != hash.Value()))
        return Failed(FileStatus::Damaged);
    return {};
}

}  // namespace

struct HostCompressedFiles::Compressor {
    ZstdEncoder encoder;
    std::unique_ptr<char[]> in{new char[kChunk]};
};

HostCompressedFiles::HostCompressedFiles() = default;
HostCompressedFiles::~HostCompressedFiles() = default;

CompressOutcome HostCompressedFiles::Encode(const std::string& source, const CodecSink& out,
                                            std::uint64_t maxBytes, bool& wrote) {
    wrote = false;
    Fd in;
    struct stat before;
    CompressOutcome failure;
    if (!OpenOrdinary(source, Links::Follow, in, before, failure)) return failure;
    const auto size = static_cast<std::uint64_t>(before.st_size);
    if (size > maxBytes) {
        CompressOutcome tooLarge = Failed<CompressOutcome>(FileStatus::TooLarge);
        tooLarge.content.size = size;
        return tooLarge;
    }
    if (!compressor_) compressor_ = std::make_unique<Compressor>();
    ZstdEncoder& encoder = compressor_->encoder;
    if (!encoder.ok()) return Failed<CompressOutcome>(FileStatus::WriteFailed, ErrorText(ENOMEM));

    wrote = true;
    encoder.Begin(size);
    char* inBuffer = compressor_->in.get();
    ContentHash hash;
    ContentHash frameHash;
    std::uint64_t total = 0;
    std::uint64_t frameSize = 0;
    const CodecSink write = [&](const char* data, std::size_t n) {
        if (!out(data, n)) return false;
        frameHash.Add(std::string_view(data, n));
        frameSize += n;
        return true;
    };
    for (;;) {
        ssize_t n = ReadSome(in.get(), inBuffer, kChunk);
        if (n < 0) return FromErrno<CompressOutcome>(errno, FileStatus::ReadFailed);
        total += static_cast<std::uint64_t>(n);
        // More than fstat said: it is being written to; the size pledged would not hold.
        if (total > size) return Failed<CompressOutcome>(FileStatus::Changed);
        std::string_view piece(inBuffer, static_cast<std::size_t>(n));
        hash.Add(piece);
        if (std::optional<std::string> why = encoder.Put(piece, n == 0, write)) {
            if (why->empty()) return FromErrno<CompressOutcome>(errno, FileStatus::WriteFailed);
            // A file shorter than it was when opened cannot end the pledged frame.
            if (n == 0 && total < size) return Failed<CompressOutcome>(FileStatus::Changed);
            return Failed<CompressOutcome>(FileStatus::WriteFailed, *why);
        }
        if (n == 0) break;
    }

    struct stat after;
    if (fstat(in.get(), &after) != 0)
        return FromErrno<CompressOutcome>(errno, FileStatus::ReadFailed);
    if (total != size || static_cast<std::uint64_t>(after.st_size) != size ||
        !SameTime(before.st_mtim, after.st_mtim)) {
        return Failed<CompressOutcome>(FileStatus::Changed);
    }
    CompressOutcome done;
    done.content = {size, hash.Value()};
    done.frame = {frameSize, frameHash.Value()};
    done.mtime = static_cast<std::int64_t>(before.st_mtim.tv_sec);
    done.mtimeNs = static_cast<std::int32_t>(before.st_mtim.tv_nsec);
    done.mode = {static_cast<std::uint32_t>(before.st_mode),
                 static_cast<std::uint32_t>(before.st_uid),
                 static_cast<std::uint32_t>(before.st_gid)};
    return done;
}

CompressOutcome HostCompressedFiles::Compress(const std::string& source, const std::string& copy,
                                              std::uint64_t maxBytes) {
    if (copy.find('\0') != std::string::npos)
        return Failed<CompressOutcome>(FileStatus::Missing, ErrorText(ENOENT));
    // The source is looked at before the copy is created, so that a file too large or gone
    // leaves no name behind.
    {
        Fd in;
        struct stat st;
        CompressOutcome failure;
        if (!OpenOrdinary(source, Links::Follow, in, st, failure)) return failure;
        if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
            CompressOutcome tooLarge = Failed<CompressOutcome>(FileStatus::TooLarge);
            tooLarge.content.size = static_cast<std::uint64_t>(st.st_size);
            return tooLarge;
        }
    }
    NewFile out(copy);
    if (!out.opened()) return FromErrno<CompressOutcome>(out.error(), FileStatus::WriteFailed);
    bool wrote = false;
    const int fd = out.fd();
    CompressOutcome done = Encode(
        source, [fd](const char* data, std::size_t n) { return WriteAll(fd, data, n); }, maxBytes,
        wrote);
    if (!done.ok()) return done;
    if (!out.Keep()) return FromErrno<CompressOutcome>(errno, FileStatus::WriteFailed);
    done.length = 0;
    return done;
}

FileOutcome HostCompressedFiles::BeginPack(const std::string& pack) {
    if (pack.find('\0') != std::string::npos) return Failed(FileStatus::Missing, ErrorText(ENOENT));
    pack_.Close();
    pack_.Reset(open(pack.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (pack_.get() < 0) return FromErrno(errno, FileStatus::WriteFailed);
    packEnd_ = 0;
    packWritten_ = 0;
    packBuffer_.clear();
    return {};
}

bool HostCompressedFiles::WritePackBuffer() {
    if (!WriteAll(pack_.get(), packBuffer_.data(), packBuffer_.size())) return false;
    packWritten_ += packBuffer_.size();
    packBuffer_.clear();
    return true;
}

CompressOutcome HostCompressedFiles::AddToPack(const std::string& source, std::uint64_t maxBytes) {
    if (pack_.get() < 0) return Failed<CompressOutcome>(FileStatus::WriteFailed, ErrorText(EBADF));
    // Small frames gather in memory and go out together, so that a thousand copies of small
    // files cost a few writes; a large one goes out as it comes, and a full disk is then told
    // for the copy that met it.
    constexpr std::size_t kGather = 64 * 1024;
    bool wrote = false;
    CompressOutcome done = Encode(
        source,
        [this](const char* data, std::size_t n) {
            packBuffer_.append(data, n);
            return packBuffer_.size() < kGather || WritePackBuffer();
        },
        maxBytes, wrote);
    if (!done.ok()) {
        // Whatever of this frame went out is cut off again, and so is what a failed write left
        // in the file: the pack holds whole frames only.
        const std::uint64_t keep = std::min(packWritten_, packEnd_);
        packBuffer_.resize(static_cast<std::size_t>(packEnd_ - keep));
        packWritten_ = keep;
        if (ftruncate(pack_.get(), static_cast<off_t>(keep)) != 0 ||
            lseek(pack_.get(), static_cast<off_t>(keep), SEEK_SET) < 0) {
            const int err = errno;
            pack_.Close();
            if (done.status != FileStatus::WriteFailed)
                return FromErrno<CompressOutcome>(err, FileStatus::WriteFailed);
        }
        return done;
    }
    const std::uint64_t end = packWritten_ + packBuffer_.size();
    done.offset = packEnd_;
    done.length = end - packEnd_;
    packEnd_ = end;
    return done;
}

FileOutcome HostCompressedFiles::EndPack() {
    if (pack_.get() < 0) return Failed(FileStatus::WriteFailed, ErrorText(EBADF));
    const bool written = WritePackBuffer();
    const int err = errno;
    packBuffer_.clear();
    if (!pack_.Close() || !written) return FromErrno(written ? errno : err, FileStatus::WriteFailed);
    return {};
}

FileOutcome HostCompressedFiles::MakeDurable(const std::vector<std::string>& files,
                                             const std::vector<std::string>& dirs) {
    // Each file by itself: a flush of the whole file system would wait for every other
    // program's unwritten data too.
    auto flush = [](const std::string& path, int flags, bool data) -> FileOutcome {
        if (path.find('\0') != std::string::npos) return {};
        Fd fd(open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (fd.get() < 0) {
            if (errno == ENOENT) return {};
            return FromErrno(errno, FileStatus::WriteFailed);
        }
        const int done = data ? fdatasync(fd.get()) : fsync(fd.get());
        if (done != 0) return FromErrno(errno, FileStatus::WriteFailed);
        return {};
    };
    FileOutcome first;
    for (const std::string& f : files) {
        FileOutcome out = flush(f, O_RDONLY, true);
        if (!out.ok() && first.ok()) first = out;
    }
    for (const std::string& d : dirs) {
        FileOutcome out = flush(d, O_RDONLY | O_DIRECTORY, false);
        if (!out.ok() && first.ok()) first = out;
    }
    return first;
}

ReadOutcome HostCompressedFiles::Decompress(const CopyAt& copy,
                                            const std::optional<ContentFacts>& expected,
                                            std::uint64_t maxBytes) {
    ReadOutcome result;
    std::uint64_t declared = 0;
    bool reserved = false;
    FileOutcome decoded = DecodeCopy(
        copy, expected, maxBytes,
        [&](const char* data, std::size_t size) {
            if (!reserved && declared > 0 && declared <= maxBytes) {
                result.bytes.reserve(static_cast<std::size_t>(declared));
            }
            reserved = true;
            result.bytes.append(data, size);
            return true;
        },
        &declared);
    if (!decoded.ok()) return Failed<ReadOutcome>(decoded.status, decoded.detail);
    return result;
}

FileOutcome HostCompressedFiles::CheckCopy(const CopyAt& copy, const ContentFacts& frame) {
    Fd fd;
    struct stat st;
    FileOutcome failure;
    if (!OpenOrdinary(copy.file, Links::Refuse, fd, st, failure)) return failure;
    // A stretch of another length is told without reading a byte of it.
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t length = copy.length.value_or(fileSize - std::min(copy.offset, fileSize));
    if (length != frame.size || copy.offset > fileSize || fileSize - copy.offset < length)
        return Failed(FileStatus::Damaged);
    if (copy.offset > 0 && lseek(fd.get(), static_cast<off_t>(copy.offset), SEEK_SET) < 0)
        return FromErrno(errno, FileStatus::ReadFailed);
    FactsOutcome now = FactsOf(fd.get(), frame.size, copy.length.has_value());
    if (!now.ok()) return Failed(now.status, now.detail);
    if (now.content != frame) return Failed(FileStatus::Damaged);
    return {};
}

FileOutcome HostCompressedFiles::DecompressTo(const CopyAt& copy,
                                              const std::optional<ContentFacts>& expected,
                                              const std::string& target,
                                              const std::string& temporary,
                                              const RestoredFile& as) {
    if (target.find('\0') != std::string::npos || temporary.find('\0') != std::string::npos)
        return Failed(FileStatus::Missing);
    const std::string dir = hostpath::Parent(target);
    const std::string name = target.substr(target.rfind('/') + 1);
    const std::string tempName = temporary.substr(temporary.rfind('/') + 1);
    if (hostpath::Parent(temporary) != dir || name.empty() || tempName.empty() || tempName == name)
        return Failed(FileStatus::Missing, ErrorText(EINVAL));

    // The name is replaced in its directory: what the directory holds under it is looked
    // at, never what a link there points to.
    Fd dirFd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() < 0) return FromErrno(errno, FileStatus::WriteFailed);
    mode_t mode = 0;
    struct stat st;
    if (fstatat(dirFd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(st.st_mode)) return Failed(FileStatus::NotOrdinary);
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return FromErrno(errno, FileStatus::WriteFailed);
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (as.mode.known()) mode = as.mode.mode & 07777;

    ReplaceFile out(dirFd.get(), name, tempName);
    if (!out.opened()) return FromErrno(out.error(), FileStatus::WriteFailed);

    FileOutcome decoded = DecodeCopy(
        copy, expected, UINT64_MAX,
        [&](const char* data, std::size_t size) { return WriteAll(out.fd(), data, size); });
    if (!decoded.ok()) return decoded;
    // The owner first: a change of owner clears the set-user-ID bits the mode then sets.
    if (as.mode.known() && geteuid() == 0 &&
        fchown(out.fd(), static_cast<uid_t>(as.mode.uid), static_cast<gid_t>(as.mode.gid)) != 0) {
        return FromErrno(errno, FileStatus::WriteFailed);
    }
    if (fchmod(out.fd(), mode) != 0) return FromErrno(errno, FileStatus::WriteFailed);
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_NOW;
    times[1].tv_sec = static_cast<time_t>(as.mtime);
    times[1].tv_nsec = as.mtimeNs;
    if (futimens(out.fd(), times) != 0) return FromErrno(errno, FileStatus::WriteFailed);
    if (!out.Commit()) return FromErrno(errno, FileStatus::WriteFailed);
    return {};
}

std::string HostCompressedFiles::TemporaryBeside(const std::string& target) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    if (target.find('\0') != std::string::npos) return {};
    const std::string dir = hostpath::Parent(target);
    const std::string name = target.substr(target.rfind('/') + 1);
    std::random_device seed;
    std::mt19937_64 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string tail(6, ' ');
        for (char& c : tail) c = kLetters[pick(random)];
        std::string path = hostpath::Child(dir, "." + name + "." + tail);
        struct stat st;
        if (lstat(path.c_str(), &st) == 0) continue;
        if (errno != ENOENT) return {};
        // The directory itself must be there for the name to be created in it.
        if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
        return path;
    }
    return {};
}

FileOutcome HostCompressedFiles::RemoveTemporary(const std::string& path) {
    if (path.find('\0') != std::string::npos) return Failed(FileStatus::Missing);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return FromErrno(errno, FileStatus::WriteFailed);
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != geteuid())
        return Failed(FileStatus::NotOrdinary);
    return RemoveFile(path);
}

FileOutcome HostCompressedFiles::WriteStream(const std::string& path,
                                             const std::function<void(ByteSink&)>& produce,
                                             const std::function<void()>& tick, Flush flush) {
    if (path.find('\0') != std::string::npos) return Failed(FileStatus::Missing);
    ReplaceFile out(path);
    if (!out.opened()) return FromErrno(out.error(), FileStatus::WriteFailed);
    // Every piece goes out as it comes; after a failure the rest are only counted off.
    struct Sink final : ByteSink {
        int fd;
        int error = 0;
        explicit Sink(int f) : fd(f) {}
        void Put(std::string_view bytes) override {
            if (error == 0 && !WriteAll(fd, bytes.data(), bytes.size()))
                error = errno ? errno : EIO;
        }
    } sink(out.fd());
    produce(sink);
    if (sink.error != 0) return FromErrno(sink.error, FileStatus::WriteFailed);
    // The mode is the record's before it takes its name: no reader meets it unreadable.
    if (shared_ != 0 && fchmod(out.fd(), 0600 | (shared_ & 0044u)) != 0)
        return FromErrno(errno, FileStatus::WriteFailed);
    const bool committed = flush == Flush::Now ? out.Commit(tick) : out.CommitLater();
    if (!committed) return FromErrno(errno, FileStatus::WriteFailed);
    return {};
}

ReadOutcome HostCompressedFiles::ReadFile(const std::string& path, std::uint64_t maxBytes,
                                          Links links) {
    Fd fd;
    struct stat st;
    ReadOutcome result;
    if (!OpenOrdinary(path, links, fd, st, result)) return result;
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
        return Failed<ReadOutcome>(FileStatus::TooLarge);
    result.bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (;;) {
        ssize_t n = ReadSome(fd.get(), buffer.get(), kChunk);
        if (n < 0) return FromErrno<ReadOutcome>(errno, FileStatus::ReadFailed);
        if (n == 0) break;
        if (result.bytes.size() + static_cast<std::size_t>(n) > maxBytes)
            return Failed<ReadOutcome>(FileStatus::TooLarge);
        result.bytes.append(buffer.get(), static_cast<std::size_t>(n));
    }
    return result;
}

FactsOutcome HostCompressedFiles::Fingerprint(const std::string& path, Links links) {
    Fd fd;
    struct stat st;
    FactsOutcome result;
    if (!OpenOrdinary(path, links, fd, st, result)) return result;
    return FactsOf(fd.get(), UINT64_MAX);
}

FileOutcome HostCompressedFiles::MakeDirectory(const std::string& path) {
    if (path.find('\0') != std::string::npos) return Failed(FileStatus::Missing);
    // Copies of the user's files: for the user alone.
    if (mkdir(path.c_str(), 0700) == 0) {
        if (shared_ == 0) return {};
        Fd made(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (made.get() < 0 || fchmod(made.get(), 0700 | shared_) != 0)
            return FromErrno(errno, FileStatus::WriteFailed);
        return {};
    }
    int err = errno;
    struct stat st;
    if (err == EEXIST && lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return {};
        return Failed(FileStatus::NotOrdinary);
    }
    return FromErrno(err, FileStatus::WriteFailed);
}

ListOutcome HostCompressedFiles::ListDirectory(const std::string& path) {
    if (path.find('\0') != std::string::npos) return Failed<ListOutcome>(FileStatus::Missing);
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return FromErrno<ListOutcome>(errno, FileStatus::ReadFailed);
    DIR* dir = fdopendir(fd);
    if (!dir) {
        int err = errno;
        close(fd);
        return FromErrno<ListOutcome>(err, FileStatus::ReadFailed);
    }
    DirHandle owned(dir);
    ListOutcome result;
    for (;;) {
        errno = 0;
        dirent* e = readdir(dir);
        if (!e) {
            if (errno != 0) return FromErrno<ListOutcome>(errno, FileStatus::ReadFailed);
            break;
        }
        std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        result.names.emplace_back(name);
    }
    return result;
}

FileOutcome HostCompressedFiles::RemoveFile(const std::string& path) {
    if (path.find('\0') != std::string::npos) return Failed(FileStatus::Missing);
    if (unlink(path.c_str()) != 0) return FromErrno(errno, FileStatus::WriteFailed);
    return {};
}

FileOutcome HostCompressedFiles::RemoveLink(const std::string& path) {
    if (path.find('\0') != std::string::npos) return Failed(FileStatus::Missing);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return FromErrno(errno, FileStatus::WriteFailed);
    if (!S_ISLNK(st.st_mode)) return Failed(FileStatus::NotOrdinary, NotOrdinaryFileText());
    return RemoveFile(path);
}

FileOutcome HostCompressedFiles::RemoveDirectory(const std::string& path) {
    if (path.find('\0') != std::string::npos) return Failed(FileStatus::Missing);
    if (rmdir(path.c_str()) != 0) return FromErrno(errno, FileStatus::WriteFailed);
    SyncDirectory(hostpath::Parent(path));
    return {};
}

FileOutcome HostCompressedFiles::RenameAside(const std::string& path, std::string& aside) {
    aside.clear();
    if (path.find('\0') != std::string::npos) return Failed(FileStatus::Missing);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return FromErrno(errno, FileStatus::WriteFailed);
    if (!S_ISDIR(st.st_mode)) return Failed(FileStatus::NotOrdinary, NotOrdinaryFileText());
    // An empty directory of a new name, which the rename then replaces: no name of anyone
    // else's is ever taken.
    std::string name = path + ".gone.XXXXXX";
    if (mkdtemp(name.data()) == nullptr) return FromErrno(errno, FileStatus::WriteFailed);
    if (rename(path.c_str(), name.c_str()) != 0) {
        const int err = errno;
        rmdir(name.c_str());
        return FromErrno(err, FileStatus::WriteFailed);
    }
    aside = std::move(name);
    return {};
}

FileOutcome HostCompressedFiles::MoveDirectoryTo(const std::string& from, const std::string& to) {
    if (from.find('\0') != std::string::npos || to.find('\0') != std::string::npos)
        return Failed(FileStatus::Missing);
    struct stat st {};
    if (lstat(from.c_str(), &st) != 0) return FromErrno(errno, FileStatus::WriteFailed);
    if (!S_ISDIR(st.st_mode)) return Failed(FileStatus::NotOrdinary, NotOrdinaryFileText());
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // A file system without the flag: an empty directory made under the name first, which
        // no one else can make too, and then replaced by the rename.
        if (mkdir(to.c_str(), 0700) != 0) {
            err = errno;
        } else if (rename(from.c_str(), to.c_str()) == 0) {
            return {};
        } else {
            err = errno;
            rmdir(to.c_str());
        }
    }
    if (err == EEXIST || err == ENOTEMPTY) return FromErrno(err, FileStatus::Changed);
    return FromErrno(err, FileStatus::WriteFailed);
}

}  // namespace tolmi
