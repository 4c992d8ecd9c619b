#include "platform/DirectorySearch.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "platform/ErrorText.h"
#include "platform/HostHandles.h"
#include "platform/Text.h"
#include "platform/Wildcard.h"
#include "platform/WorkPool.h"

namespace tolmi {

namespace {

// Names handed to a stat thread at a time: enough to make the hand-over cheap, few enough
// that the threads start while a big directory is still being read.
constexpr std::size_t kChunkNames = 512;
// More threads than this gain nothing once the directory read is the slowest part.
constexpr unsigned kMostThreads = 9;

constexpr int kOrdinary = 0;
constexpr int kGone = -1;

// The length of a name that is ASCII without any character that no DOS name can hold, and
// so its own DOS name; npos for any other name.
std::size_t PlainAsciiLength(const char* s) {
    const char* at = s;
    for (; *at; ++at) {
        auto c = static_cast<unsigned char>(*at);
        if (c < 0x20 || c >= 0x7F || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|') {
            return std::string_view::npos;
        }
    }
    return static_cast<std::size_t>(at - s);
}

}  // namespace

// Names read from the directory whose state is still to be read, and what reading it gave.
struct DirectorySearch::Chunk {
    struct Outcome {
        std::int64_t mtime = 0;
        FileId id{};
        int state = kOrdinary;  // kOrdinary, kGone, or the errno that made it unreadable
    };
    std::size_t first = 0;  // the index of its first file in the result
    std::string names;      // host names, each ended by a NUL
    std::vector<Outcome> outcomes;
};

DirectorySearch::DirectorySearch(const DosPaths& paths, unsigned threads)
    : paths_(paths), threads_(threads) {}

unsigned DirectorySearch::DefaultThreads() {
    // The cores this process may run on, which may be fewer than the machine's.
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    unsigned cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0
                         ? static_cast<unsigned>(CPU_COUNT(&cpus))
                         : std::thread::hardware_concurrency();
    return std::clamp(cores, 1u, kMostThreads);
}

SearchResult DirectorySearch::Find(std::string_view pattern, const SearchProgress& progress,
                                   FoundNames names) const {
    SearchResult result;
    const std::string_view dirPart = DosPaths::DirectoryPartOf(pattern);
    const std::string_view namePart = pattern.substr(dirPart.size());
    // A drive whose directory is not there is a drive that is not ready, whatever the
    // step that noticed it.
    auto failed = [&](int err) {
        if (dirPart.size() >= 2 && dirPart[1] == ':') {
            const Drive* drive = paths_.Drives().Find(dirPart[0]);
            struct stat st;
            if (!drive || drive->hostDir.empty() || stat(drive->hostDir.c_str(), &st) != 0 ||
                !S_ISDIR(st.st_mode)) {
                err = ENOMEDIUM;
            }
        }
        result.failure = ErrorText(err);
        result.failureError = err;
        return std::move(result);
    };
    std::optional<Wildcard> wildcard = Wildcard::Compile(namePart);
    if (!wildcard) return failed(EINVAL);
    int err = ENOENT;
    bool gone = false;
    std::optional<std::string> dir = paths_.Resolve(dirPart, DosPaths::Last::MustExist, err, &gone);
    if (!dir) {
        // A folder removed with its files (an uninstaller's own folder) holds none of them:
        // the search starts nowhere, yet no file it does not list is there.
        result.complete = gone;
        return failed(err);
    }
    result.hostDir = std::move(*dir);
    DirHandle d = OpenDir(result.hostDir);
    if (!d) return failed(errno);
    if (struct stat st; fstat(dirfd(d.get()), &st) == 0) {
        result.hostDirId = {static_cast<std::uint64_t>(st.st_dev),
                            static_cast<std::uint64_t>(st.st_ino)};
    }
    result.started = true;
    Read(d.get(), result, *wildcard, progress, names);
    return result;
}

void DirectorySearch::Read(DIR* d, SearchResult& result, const Wildcard& wildcard,
                           const SearchProgress& progress, FoundNames names) const {
    const int dfd = dirfd(d);
    std::vector<FoundFile>& files = result.files;
    // A hint for the number of entries, so that a big directory is not copied while it grows.
    struct stat dirStat;
    if (fstat(dfd, &dirStat) == 0 && dirStat.st_size > 0) {
        files.reserve(
            std::min<std::size_t>(static_cast<std::size_t>(dirStat.st_size) / 32, 1u << 17));
    }
    const bool lower = names == FoundNames::LowerCase;
    result.lowerCase = lower;
    const unsigned threads = threads_ > 0 ? threads_ : DefaultThreads();
    // The threads that read the state of the files of chunks; they end with this call,
    // before the directory is closed.
    std::optional<WorkPool<Chunk>> pool;
    if (threads > 1) pool.emplace([dfd](Chunk& c) { StatChunk(dfd, c); }, threads - 1);

    auto settle = [&files, lower](const std::vector<std::unique_ptr<Chunk>>& done) {
        for (const auto& chunk : done) Settle(files, *chunk, lower);
    };
    auto newChunk = [&files] {
        auto chunk = std::make_unique<Chunk>();
        chunk->first = files.size();
        chunk->outcomes.reserve(kChunkNames);
        return chunk;
    };
    std::unique_ptr<Chunk> chunk;
    if (pool) chunk = newChunk();
    // The chunk read so far goes to the threads.
    auto handOver = [&] {
        pool->Queue(std::move(chunk));
        settle(pool->Collect(true));
        chunk = newChunk();
        if (progress) progress(files.size());
    };

    const bool everything = wildcard.MatchesEverything();
    std::string converted;
    bool readAll = true;
    std::size_t sinceProgress = 0;
    for (;;) {
        errno = 0;
        dirent* e = readdir(d);
        if (!e) {
            // Whatever the rest of the directory holds is unknown: not a file that is gone.
            if (errno != 0) {
                result.failureError = errno;
                result.failure = ErrorText(result.failureError);
                readAll = false;
            }
            break;
        }
        const char* hostName = e->d_name;
        if (hostName[0] == '.') continue;  // hidden, and "." and ".."
        unsigned char type = e->d_type;
        if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN) continue;

        // The name test comes before any system call on the entry.
        std::string_view name;
        std::string_view host;
        bool exact = true;
        if (const std::size_t plain = PlainAsciiLength(hostName); plain != std::string_view::npos) {
            host = std::string_view(hostName, plain);
            name = host;
        } else {
            host = std::string_view(hostName);
            converted = text::DosNameOfHostName(host, &exact);
            name = converted;
        }
        if (!everything && !wildcard.Matches(name)) continue;

        if (!pool) {
            // One thread: the state is read at once, while the entry is at hand.
            const EntryState state = ReadEntry(dfd, hostName);
            if (state.kind == EntryState::Kind::Ordinary) {
                FoundFile& file = files.emplace_back(name, host, state.mtime, exact, state.id);
                if (lower) file.LowerName();
            } else if (state.kind == EntryState::Kind::Unreadable) {
                Unreadable(result, name, state.error);
            }
            if (++sinceProgress == kChunkNames) {
                sinceProgress = 0;
                if (progress) progress(files.size());
            }
            continue;
        }
        files.emplace_back(name, host, 0, exact);
        chunk->names.append(host).push_back('\0');
        chunk->outcomes.emplace_back();
        if (chunk->outcomes.size() == kChunkNames) handOver();
    }
    result.complete = readAll;
    if (!pool) {
        if (progress) progress(files.size());
        return;
    }
    // The last names, too few for a chunk of their own, are done here.
    if (!chunk->outcomes.empty()) {
        StatChunk(dfd, *chunk);
        Settle(files, *chunk, lower);
    }
    pool->Finish([&](const std::vector<std::unique_ptr<Chunk>>& done) {
        settle(done);
        if (progress) progress(files.size());
    });
    Sweep(result);
}

void DirectorySearch::Unreadable(SearchResult& result, std::string_view name, int error) {
    result.skipped.push_back(std::string(name) + ": " + ErrorText(error));
    result.unreadable.emplace_back(name);
}

DirectorySearch::EntryState DirectorySearch::ReadEntry(int dirFd, const char* hostName) {
    // Links are followed: a link to a regular file is an ordinary file with its target's
    // time; a dangling link or a loop is no file at all.
    EntryState state;
    struct stat st;
    if (fstatat(dirFd, hostName, &st, 0) != 0) {
        const int err = errno;
        // An entry removed since the directory was read is simply no longer there.
        if (err != ENOENT && err != ELOOP) {
            state.kind = EntryState::Kind::Unreadable;
            state.error = err;
        }
    } else if (S_ISREG(st.st_mode)) {
        state.kind = EntryState::Kind::Ordinary;
        state.mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec);
        state.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    }
    return state;
}

void DirectorySearch::StatChunk(int dirFd, Chunk& chunk) {
    const char* name = chunk.names.c_str();
    for (Chunk::Outcome& outcome : chunk.outcomes) {
        const EntryState state = ReadEntry(dirFd, name);
        switch (state.kind) {
            case EntryState::Kind::Ordinary:
                outcome.mtime = state.mtime;
                outcome.id = state.id;
                break;
            case EntryState::Kind::Gone:
                outcome.state = kGone;
                break;
            case EntryState::Kind::Unreadable:
                outcome.state = state.error;
                break;
        }
        name += std::strlen(name) + 1;
    }
}

void DirectorySearch::Settle(std::vector<FoundFile>& files, const Chunk& chunk, bool lower) {
    for (std::size_t k = 0; k < chunk.outcomes.size(); ++k) {
        const Chunk::Outcome& outcome = chunk.outcomes[k];
        FoundFile& file = files[chunk.first + k];
        if (outcome.state == kOrdinary) {
            file.SetTimeAndId(outcome.mtime, outcome.id);
            // Only a file that is found: one that could not be read is named as spelt.
            if (lower) file.LowerName();
        } else if (outcome.state == kGone) {
            file.flags_ |= FoundFile::kGone;
        } else {
            file.flags_ |= FoundFile::kUnreadable;
            file.mtime_ = outcome.state;
        }
    }
}

// Drops what is no ordinary file and names what could not be read, in the directory's
// order, keeping the rest where it is.
void DirectorySearch::Sweep(SearchResult& result) {
    std::vector<FoundFile>& files = result.files;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        FoundFile& file = files[i];
        if (file.flags_ & FoundFile::kGone) continue;
        if (file.flags_ & FoundFile::kUnreadable) {
            Unreadable(result, file.Name(), static_cast<int>(file.mtime_));
            continue;
        }
        if (kept != i) files[kept] = std::move(file);
        ++kept;
    }
    files.erase(files.begin() + static_cast<std::ptrdiff_t>(kept), files.end());
}

}  // namespace tolmi
