#pragma once

#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DosPaths.h"
#include "platform/FoundFile.h"

namespace tolmi {

struct SearchResult {
    bool started = false;   // false: bad drive, drive not ready, malformed pattern
    // The directory was read to its end, or is known to have been removed (the directory
    // above it was read to its end without it): a file not listed is not there.
    bool complete = false;
    std::string failure;    // CP932: why the search did not start or stopped part-way
    int failureError = 0;   // the system's error number behind `failure`; 0 when none
    std::string hostDir;    // the host directory that was read
    FileId hostDirId;       // which directory that was, as it was opened
    std::vector<FoundFile> files;         // in no particular order
    std::vector<std::string> skipped;     // CP932 descriptions of entries that could not be read
    std::vector<std::string> unreadable;  // CP932 names of the matching entries among them
    // The names of `files` have their single-byte capitals lower-cased.
    bool lowerCase = false;

    std::string HostPath(const FoundFile& file) const { return file.HostPathIn(hostDir); }
};

// How a search gives the names of the files it found: as the directory spells them, or
// with their single-byte capitals lower-cased (FoundFile::LowerName) while each entry is
// at hand.
enum class FoundNames { AsSpelt, LowerCase };

// Called on the searching thread now and then, with the number of matching entries read
// so far; it may paint, but must not let events run.
using SearchProgress = std::function<void(std::size_t)>;

// The directory search with the Windows wildcard rules, ordinary files only (regular files
// and links to them; never a hidden name). The calling thread reads the directory once and
// hands the matching names in chunks to a small pool of threads that read each file's
// state, starting on the first chunk while the rest of the directory is still being read;
// a directory of fewer names than one chunk, or a machine with one core, is searched on
// the calling thread alone. Whatever the number of threads the result is the same: the
// same files, the same skipped entries in the directory's order.
class DirectorySearch {
  public:
    // `threads`: how many threads may work on one search, the calling one included; 0
    // lets the machine decide.
    DirectorySearch(const DosPaths& paths, unsigned threads);

    SearchResult Find(std::string_view pattern, const SearchProgress& progress,
                      FoundNames names = FoundNames::AsSpelt) const;

    // The number of threads a search uses on this machine when not told.
    static unsigned DefaultThreads();

    // What reading the state of the entry `hostName` of the open directory `dirFd` gave:
    // an ordinary file (a regular file, or a link to one, with its target's time), no file
    // at all (removed since the directory was read, a dangling link, a loop, anything but
    // a regular file), or an error that leaves its state unknown.
    struct EntryState {
        enum class Kind { Ordinary, Gone, Unreadable } kind = Kind::Gone;
        std::int64_t mtime = 0;
        FileId id{};
        int error = 0;  // Unreadable: why
    };
    static EntryState ReadEntry(int dirFd, const char* hostName);

  private:
    struct Chunk;

    void Read(DIR* dir, SearchResult& result, const class Wildcard& wildcard,
              const SearchProgress& progress, FoundNames names) const;
    static void StatChunk(int dirFd, Chunk& chunk);
    static void Settle(std::vector<FoundFile>& files, const Chunk& chunk, bool lower);
    static void Sweep(SearchResult& result);
    static void Unreadable(SearchResult& result, std::string_view name, int error);

    const DosPaths& paths_;
    unsigned threads_;
};

}  // namespace tolmi
