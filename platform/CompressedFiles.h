#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolmi {

// How a file operation of the run store ended.
enum class FileStatus {
    Ok,
    Missing,      // no such file or directory
    NotOrdinary,  // a directory, device, FIFO, or a link where none may be
    TooLarge,     // more bytes than the caller allows
    Changed,      // the file changed while it was being read
    ReadFailed,
    WriteFailed,
    Damaged,  // a compressed copy that does not check out: truncated, altered, not a copy
};

struct FileOutcome {
    FileStatus status = FileStatus::Ok;
    std::string detail;  // CP932: the host's reason, when it gave one
    bool ok() const { return status == FileStatus::Ok; }
};

// What the content of a file was: its length and checksum (ContentHash).
struct ContentFacts {
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
    bool operator==(const ContentFacts&) const = default;
};

// The type and permission bits of a file and its owner, as stat gives them; a mode of 0
// (which no regular file has) when they were never recorded.
struct FileMode {
    std::uint32_t mode = 0;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    bool known() const { return mode != 0; }
    bool operator==(const FileMode&) const = default;
};

// A compressed copy written: the content it holds, the frame as it lies on the disk (so
// that the copy can be checked without decoding it), and the modification time of the file
// it was made from, read before the first byte and checked again after the last.
struct CompressOutcome : FileOutcome {
    ContentFacts content;
    ContentFacts frame;
    std::int64_t mtime = 0;    // seconds since the epoch
    std::int32_t mtimeNs = 0;  // and nanoseconds
    // Where the frame lies in a pack (AddToPack): its first byte and its length.
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    FileMode mode;  // of the file it was made from
};

// Where a compressed copy lies: a file of its own, or the stretch of a pack file that holds
// its one frame. A file's path alone (a string) names the whole file.
struct CopyAt {
    std::string file;
    std::uint64_t offset = 0;
    std::optional<std::uint64_t> length;  // to the end of the file when none

    CopyAt(std::string path) : file(std::move(path)) {}
    CopyAt(const char* path) : file(path) {}
    CopyAt(std::string path, std::uint64_t at, std::uint64_t bytes)
        : file(std::move(path)), offset(at), length(bytes) {}
};

// What a file put back from its copy is given besides its content.
struct RestoredFile {
    std::int64_t mtime = 0;
    std::int32_t mtimeNs = 0;
    // Unknown: the file keeps the permissions it has, a new one gets the default ones.
    FileMode mode;
};

struct ReadOutcome : FileOutcome {
    std::string bytes;
};

struct FactsOutcome : FileOutcome {
    ContentFacts content;
};

struct ListOutcome : FileOutcome {
    std::vector<std::string> names;  // host names, "." and ".." left out, in no order
};

// Takes the bytes of a file being written, piece by piece, each as it comes: a producer
// hands over large pieces rather than many small ones.
class ByteSink {
  public:
    virtual void Put(std::string_view bytes) = 0;

  protected:
    ~ByteSink() = default;
};

// Whether a link in the place of a file is followed or refused. The run store's own files
// are never links, so that nothing read from the store can lead outside it; the user's
// files may be links to ordinary files.
enum class Links { Follow, Refuse };

// Files of the run store on the host: compressed copies (zstd frames carrying their own
// checksum), the small plain files beside them, and the store's directory. Paths are host
// paths (UTF-8). A plain file is written to a temporary name beginning with "." in the
// target's directory and renamed into place once complete, so a kill or a full disk leaves
// the previous file or none, never half of one. A compressed copy is written under its own
// new name, or appended to a pack of many under a new name; nothing that holds copies is on
// the disk before MakeDurable. Compression reads and writes in pieces: memory stays small
// whatever the file's size. MakeDurable, ListDirectory and the removals may run on another
// thread alongside the reads of copies.
class CompressedFiles {
  public:
    virtual ~CompressedFiles() = default;

    // Compresses the ordinary file `source` (links followed) into `copy`, a name that must
    // not exist yet (WriteFailed when it does). A file of more than `maxBytes` bytes gives
    // TooLarge (with its size in `content.size`) and leaves no copy; so does one that changes
    // while it is read (Changed), and any failure.
    virtual CompressOutcome Compress(const std::string& source, const std::string& copy,
                                     std::uint64_t maxBytes) = 0;

    // A pack: one new file (its name must not exist yet) that the copies of AddToPack go
    // into one after another, each a frame of its own, until EndPack closes it. One file
    // instead of one per copy, so that a run of a thousand copies creates, flushes and later
    // removes one file. One pack is open at a time.
    virtual FileOutcome BeginPack(const std::string& pack) = 0;
    // Compress into the open pack. On any failure the pack is cut back to where it was, so
    // that it holds whole frames only.
    virtual CompressOutcome AddToPack(const std::string& source, std::uint64_t maxBytes) = 0;
    virtual FileOutcome EndPack() = 0;

    // Puts each of `files` (data and size) and then each of `dirs` (their names) on the disk,
    // each by itself, never waiting for what other programs wrote. It may take its time, and
    // may run on a thread of its own while this object serves any other call. A file that is
    // gone by then is passed over: it went on purpose.
    virtual FileOutcome MakeDurable(const std::vector<std::string>& files,
                                    const std::vector<std::string>& dirs) = 0;

    // The content of a compressed copy, checked against the frame's own checksum and, when
    // given, against the facts recorded when it was made. Damaged when anything is off;
    // never a part of the content. TooLarge when it would exceed `maxBytes`. A frame is
    // decoded only when the size its header declares is the one recorded, and never past
    // that size, so a copy that would decode to far more costs no more than a whole one.
    virtual ReadOutcome Decompress(const CopyAt& copy,
                                   const std::optional<ContentFacts>& expected,
                                   std::uint64_t maxBytes) = 0;

    // Whether a compressed copy is still the frame that was written (`frame`, as Compress
    // gave it): its length and the checksum of its bytes, read without decoding them.
    virtual FileOutcome CheckCopy(const CopyAt& copy, const ContentFacts& frame) = 0;

    // Writes the content of a compressed copy under the name `target` itself: into
    // `temporary`, a new name in the same directory (see TemporaryBeside), renamed over the
    // name once the whole content has checked out, with the time and mode of `as` (and the
    // owner, when the program runs as root). Nothing is ever written through a link: a name
    // that is a link, a directory or any other kind of file gives NotOrdinary and stays.
    // `temporary` is created only when it does not exist, and never left behind but by a
    // kill. The copy is decoded as Decompress does, so no more than the recorded size is
    // ever written.
    virtual FileOutcome DecompressTo(const CopyAt& copy,
                                     const std::optional<ContentFacts>& expected,
                                     const std::string& target, const std::string& temporary,
                                     const RestoredFile& as) = 0;
    // A hidden name beside `target` (a dot, its name, a dot and six random letters or
    // digits) that does not exist now; empty when the directory cannot be read.
    virtual std::string TemporaryBeside(const std::string& target) = 0;
    // Removes a temporary file this program created and a kill left: only a regular file
    // of this process's user with no other name, never a link or anything else.
    virtual FileOutcome RemoveTemporary(const std::string& path) = 0;

    // When a replaced file reaches the disk: before WriteStream returns, or later, by the
    // caller's MakeDurable of the file and its directory (a kill in between loses nothing:
    // the page cache holds every byte).
    enum class Flush { Now, Later };

    // Replaces `path` with exactly the bytes `produce` puts, atomically. With Flush::Now the
    // directory is synchronised afterwards, so that every rename made in it before is on the
    // disk as well; `tick`, when given, is called every few hundredths of a second while the
    // disk is waited for.
    virtual FileOutcome WriteStream(const std::string& path,
                                    const std::function<void(ByteSink&)>& produce,
                                    const std::function<void()>& tick,
                                    Flush flush = Flush::Now) = 0;
    // The same for bytes at hand.
    FileOutcome WriteFile(const std::string& path, std::string_view bytes) {
        return WriteStream(path, [bytes](ByteSink& out) { out.Put(bytes); }, {});
    }

    // The bytes of an ordinary file; TooLarge beyond `maxBytes`.
    virtual ReadOutcome ReadFile(const std::string& path, std::uint64_t maxBytes, Links links) = 0;

    // The size and checksum of an ordinary file, read in pieces.
    virtual FactsOutcome Fingerprint(const std::string& path, Links links) = 0;

    // Creates the directory when it is missing; NotOrdinary when something else (a link
    // included) is in its place.
    virtual FileOutcome MakeDirectory(const std::string& path) = 0;
    // The names in a directory that is no link; Missing when there is none.
    virtual ListOutcome ListDirectory(const std::string& path) = 0;
    // Removes one file or link (never what a link points to).
    virtual FileOutcome RemoveFile(const std::string& path) = 0;
    // Removes a link itself; NotOrdinary, and nothing removed, when `path` is anything else.
    virtual FileOutcome RemoveLink(const std::string& path) = 0;
    virtual FileOutcome RemoveDirectory(const std::string& path) = 0;
    // Moves the directory `path` in one step to a new name beside it, `path` + ".gone." and
    // six generated characters, given in `aside`. Missing when there is none; NotOrdinary,
    // and nothing moved, when something else (a link included) is in its place.
    virtual FileOutcome RenameAside(const std::string& path, std::string& aside) = 0;
    // Moves the directory `from` in one step to `to`, a name beside it that must not exist:
    // Changed, and nothing moved, when something is there already (another program took
    // the name first); never over anything.
    virtual FileOutcome MoveDirectoryTo(const std::string& from, const std::string& to) = 0;
};

}  // namespace tolmi
