#include "tree/TreeWalk.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <limits>
#include <queue>
#include <unordered_set>
#include <utility>

#include "platform/DirectoryEntries.h"
#include "platform/ErrorText.h"
#include "platform/HostHandles.h"
#include "platform/HostPath.h"
#include "platform/LinkScope.h"
#include "platform/ParallelSort.h"
#include "platform/Text.h"
#include "platform/WorkPool.h"

namespace tolmi {

namespace {

// Where a walk is, in terms of the includes of one root: include `include` has matched
// the directories so far up to its component `position`.
struct State {
    std::uint16_t include;
    std::uint16_t position;
    bool operator==(const State&) const = default;
};

// Which directory on the host, for telling a loop and another mount from the rest.
struct DirIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t mount = 0;  // 0 when the host does not say
};

// The directories from a root down to one directory, each holding its parent.
struct Ancestor {
    DirIdentity id;
    std::shared_ptr<const Ancestor> parent;
};

// An exclude as it applies below one root: its components matched against `offset`
// followed by the path below the root, or, when the rule's place lies below the root,
// against the path below `required` only.
struct AnchoredRule {
    const ExcludeRules::Compiled* rule;
    std::vector<std::string> offset;
    std::vector<std::string> required;
};

struct Include {
    PathGlob glob;
    bool starStar;
};

// One base directory and the includes that start there.
struct Root {
    std::string hostDir;
    std::string rowPrefix;   // its row-name prefix: the base below the directory part
    std::string hostPrefix;  // its host path below the listing's host directory, with "/"
    char separator = '\\';
    std::vector<Include> includes;
    std::vector<AnchoredRule> rules;
    DirIdentity id;
    const LinkScope* links = nullptr;  // the walk's trees, which links may lead out of
};

// A file of a directory read to its end, whose state is still to be read.
struct Pending {
    std::string host;
    std::string dos;
    bool exact;
    bool link;                           // a link, which may lead out of the tree
    const ExcludeRules::Compiled* rule;  // the exclude that takes it out, if any
};

// A directory read to its end, kept open while the states of its files are read, in
// pieces on several threads when it holds many.
struct Listed {
    Fd dir;
    std::string host;
    std::string row;
    std::string hostRel;
    bool exact = true;
    std::vector<Pending> files;
};

// Files whose states one thread reads at a time: a directory of a hundred thousand files
// is not read by one thread alone, nor one that holds most of a small tree's files. A
// piece is a few times smaller than a thread's share, within these bounds.
constexpr std::size_t kLeastStatPiece = 128;
constexpr std::size_t kMostStatPiece = 1024;

// Where the files of one directory stand in the listing as read, and its subdirectories,
// each under its name below it with its separator: the shape of the tree, from which the
// sorted order follows without comparing every file with every other.
struct DirNode {
    std::size_t rowSize = 0;  // the length of the row prefix of its files
    // Each piece's files, sorted: where they begin in the listing, and how many they are.
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    std::vector<std::pair<std::string, std::unique_ptr<DirNode>>> children;
};

// The listing's order: names descending, byte by byte; a host name breaks a tie.
bool ListedBefore(const FoundFile& a, const FoundFile& b) {
    const int c = a.Name().compare(b.Name());
    return c != 0 ? c > 0 : a.HostName() > b.HostName();
}

// One directory to read, or a piece of the files of one, and what reading it gave.
struct DirJob {
    const Root* root = nullptr;
    std::string host;
    std::string row;                      // row-name prefix, ending in its separator (or empty)
    std::string hostRel;                  // host-name prefix below the listing's host directory
    std::vector<std::string> components;  // DOS names below the root, lower-cased
    std::vector<State> states;
    bool exact = true;  // every component has an exact DOS form
    bool isRoot = false;
    Fd opened;  // the directory, when its parent opened it already
    std::shared_ptr<const Ancestor> ancestors;
    // Set: not a directory to read but the states of the files `begin` to `end` of one.
    std::shared_ptr<const Listed> listed;
    std::size_t begin = 0;
    std::size_t end = 0;
    // The directory's node, and which of its parts these files are.
    DirNode* node = nullptr;
    std::size_t part = 0;

    std::vector<FoundFile> files;
    std::vector<ExcludedEntry> excluded;
    std::vector<std::string> skipped;
    std::vector<std::string> unreadable;
    bool unknown = false;  // the directory could not be read: nothing below it is known
};

// Whether the link `name` of a walked directory leads to a regular file beside it, on the
// walk's mount `mount`: the common link (a library's name for its version) stays in the
// tree without its whole path being resolved. false when that cannot be told so simply.
bool LeadsToSibling(int dirFd, const std::string& name, std::uint64_t mount) {
    if (mount == 0) return false;
    char target[NAME_MAX + 1];
    const ssize_t n = readlinkat(dirFd, name.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) return false;
    target[n] = '\0';
    if (std::memchr(target, '/', static_cast<std::size_t>(n)) != nullptr) return false;
    struct statx stx;
    if (statx(dirFd, target, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MNT_ID, &stx) != 0) {
        return false;
    }
    return (stx.stx_mask & STATX_MNT_ID) != 0 && stx.stx_mnt_id == mount && S_ISREG(stx.stx_mode);
}

// A link to a file outside the trees stands for itself: its own time and identity, so that
// what changes out there is no change of the tree, and nothing behind it is ever read.
void OwnStateIfLeadingOut(const LinkScope& links, std::uint64_t mount, int dirFd,
                          const std::string& dirHost, const std::string& name,
                          DirectorySearch::EntryState& state) {
    if (!links.HasTrees() || LeadsToSibling(dirFd, name, mount)) return;
    if (!links.LeadsOut(hostpath::Child(dirHost, name))) return;
    struct stat own;
    if (fstatat(dirFd, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) {
        // Replaced since: whatever stands there now is read by the next walk.
        state.kind = errno == ENOENT ? DirectorySearch::EntryState::Kind::Gone
                                     : DirectorySearch::EntryState::Kind::Unreadable;
        state.error = errno;
        return;
    }
    state.mtime = static_cast<std::int64_t>(own.st_mtim.tv_sec);
    state.id = {static_cast<std::uint64_t>(own.st_dev), static_cast<std::uint64_t>(own.st_ino)};
}

bool IsStateOf(const std::vector<State>& states, State s) {
    return std::find(states.begin(), states.end(), s) != states.end();
}

// Adds, for each "**" position, the position after it: "**" may stand for no directory.
void Close(const Root& root, std::vector<State>& states) {
    for (std::size_t i = 0; i < states.size(); ++i) {
        const State s = states[i];
        const PathGlob& glob = root.includes[s.include].glob;
        if (glob.IsStarStar(s.position)) {
            State next{s.include, static_cast<std::uint16_t>(s.position + 1)};
            if (!IsStateOf(states, next)) states.push_back(next);
        }
    }
}

std::vector<std::string> DosComponentsBelow(const std::string& dir, const std::string& path) {
    std::vector<std::string> out;
    if (path.size() <= dir.size()) return out;
    std::string_view rest(path);
    rest.remove_prefix(dir == "/" ? 1 : dir.size() + 1);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        if (!part.empty()) out.push_back(text::Lower(text::DosNameOfHostName(part)));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return out;
}

bool Identify(int fd, DirIdentity& id) {
    struct statx stx;
    if (statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID, &stx) != 0) return false;
    id.device = (static_cast<std::uint64_t>(stx.stx_dev_major) << 32) | stx.stx_dev_minor;
    id.inode = stx.stx_ino;
    id.mount = (stx.stx_mask & STATX_MNT_ID) ? stx.stx_mnt_id : 0;
    return true;
}

// A directory that cannot be found is gone when the nearest one above it that exists was
// read to its end; otherwise nothing is known of it. The reason when it is unknown.
std::optional<int> WhyUnknown(const DosPaths& paths, std::string dos, int err) {
    if (err != ENOENT && err != ENOTDIR) return err;
    for (;;) {
        while (!dos.empty() && (dos.back() == '\\' || dos.back() == '/')) dos.pop_back();
        const std::string_view up = DosPaths::DirectoryPartOf(dos);
        if (up.empty() || up.size() >= dos.size()) return std::nullopt;  // the root itself
        dos = std::string(up);
        int why = 0;
        std::optional<std::string> host = paths.Resolve(dos, DosPaths::Last::MustExist, why);
        if (!host) {
            if (why == ENOENT || why == ENOTDIR) continue;
            return why;
        }
        DirHandle d = OpenDir(*host);
        if (!d) return errno;
        for (;;) {
            errno = 0;
            if (!readdir(d.get())) break;
        }
        if (errno != 0) return errno;
        return std::nullopt;
    }
}

class Walker {
  public:
    explicit Walker(unsigned threads)
        : threads_(std::max(threads, 1u)),
          pool_([this](DirJob& job) { Do(job); }, threads > 1 ? threads - 1 : 0) {}

    // Reads the roots here, their subdirectories on the pool's threads as well, and hands
    // every job done to `tick`. The threads start only once a root has queued work: a
    // tree of one small directory is read without any.
    template <typename Tick>
    void Walk(std::vector<std::unique_ptr<DirJob>> roots, Tick&& tick) {
        std::vector<std::unique_ptr<DirJob>> done(1);
        for (auto& root : roots) {
            Do(*root);
            done.front() = std::move(root);
            tick(done);
        }
        pool_.Finish(std::forward<Tick>(tick));
    }

  private:
    void Queue(std::unique_ptr<DirJob> job) { pool_.Queue(std::move(job)); }
    void Do(DirJob& job) {
        if (job.listed) {
            ReadStates(job);
        } else {
            Read(job);
        }
    }
    void Read(DirJob& job);
    static void ReadStates(DirJob& job);
    // Whether a rule takes out the entry `name` of the directory of `job`.
    static const ExcludeRules::Compiled* ExcludedBy(const DirJob& job, std::string_view name,
                                                    bool directory, bool starStarOnly);

    // Directories opened by their parents and not read yet.
    static constexpr int kMostPreopened = 256;
    std::atomic<int> preopened_{0};
    const unsigned threads_;
    WorkPool<DirJob> pool_;
};

const ExcludeRules::Compiled* Walker::ExcludedBy(const DirJob& job, std::string_view name,
                                                 bool directory, bool starStar) {
    std::vector<std::string_view> path;
    for (const AnchoredRule& a : job.root->rules) {
        const ExcludeRules::Compiled& c = *a.rule;
        if (c.rule.prune != directory) continue;
        if (c.rule.starStarOnly && !starStar) continue;
        path.clear();
        std::size_t from = 0;
        if (!a.required.empty()) {
            if (job.components.size() < a.required.size() ||
                !std::equal(a.required.begin(), a.required.end(), job.components.begin())) {
                continue;
            }
            from = a.required.size();
        } else {
            path.assign(a.offset.begin(), a.offset.end());
        }
        path.insert(path.end(), job.components.begin() + static_cast<std::ptrdiff_t>(from),
                    job.components.end());
        path.push_back(name);
        if (c.glob.Matches(path)) return &c;
    }
    return nullptr;
}

void Walker::Read(DirJob& job) {
    const Root& root = *job.root;
    // A directory's own links are never followed; the base was reached through the drive
    // table, links included, as a flat search reaches its directory.
    int raw = -1;
    if (job.opened.get() >= 0) {
        raw = job.opened.Release();
        --preopened_;
    } else {
        raw = open(job.host.c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC | (job.isRoot ? 0 : O_NOFOLLOW));
    }
    auto unknown = [&job](int err) {
        job.unknown = true;
        job.skipped.push_back(job.row + ": " + ErrorText(err));
    };
    if (raw < 0) {
        const int err = errno;
        // Gone since its parent was read, or now a link or a file: no directory here.
        if (err == ENOENT || err == ENOTDIR || err == ELOOP) return;
        unknown(err);
        return;
    }
    Fd handle(raw);
    DirIdentity id;
    if (!Identify(raw, id)) {
        unknown(errno);
        return;
    }
    if (!job.isRoot) {
        // Another mount (a bind mount of the same disk included) is not this base's file
        // system; a directory already on the path is a loop.
        if (id.mount != 0 ? id.mount != root.id.mount : id.device != root.id.device) return;
        for (const Ancestor* a = job.ancestors.get(); a; a = a->parent.get()) {
            if (a->id.device == id.device && a->id.inode == id.inode) return;
        }
    }
    auto self = std::make_shared<const Ancestor>(Ancestor{id, job.ancestors});
    const int dfd = raw;

    struct Sub {
        std::string host;
        std::string dos;
        bool exact;
        std::vector<State> states;
    };
    std::vector<Sub> subs;
    auto listed = std::make_shared<Listed>();
    listed->host = job.host;
    listed->row = job.row;
    listed->hostRel = job.hostRel;
    listed->exact = job.exact;

    DirectoryEntries entries(raw);
    DirectoryEntries::Entry e;
    for (;;) {
        if (!entries.Next(e)) {
            if (entries.Error() != 0) {
                unknown(entries.Error());
                return;
            }
            break;
        }
        const char* hostName = e.name;
        if (hostName[0] == '.' &&
            (hostName[1] == '\0' || (hostName[1] == '.' && hostName[2] == '\0'))) {
            continue;
        }
        unsigned char type = e.type;
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (fstatat(dfd, hostName, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(st.st_mode)   ? DT_DIR
                   : S_ISLNK(st.st_mode) ? DT_LNK
                   : S_ISREG(st.st_mode) ? DT_REG
                                         : DT_UNKNOWN;
        }
        if (type != DT_DIR && type != DT_REG && type != DT_LNK) continue;
        // Hidden directories are walked; hidden files are never listed.
        if (type != DT_DIR && hostName[0] == '.') continue;

        bool exact = true;
        std::string dos = text::Lower(text::DosNameOfHostName(hostName, &exact));
        if (type == DT_DIR) {
            std::vector<State> next;
            for (const State s : job.states) {
                const PathGlob& glob = root.includes[s.include].glob;
                if (glob.IsStarStar(s.position)) {
                    if (!IsStateOf(next, s)) next.push_back(s);
                } else if (s.position + 1u < glob.size() && glob.PartMatches(s.position, dos)) {
                    State n{s.include, static_cast<std::uint16_t>(s.position + 1)};
                    if (!IsStateOf(next, n)) next.push_back(n);
                }
            }
            if (next.empty()) continue;  // no include reaches a file below it
            Close(root, next);
            subs.push_back({std::string(hostName), std::move(dos), exact, std::move(next)});
        } else {
            bool matched = false;
            bool onlyStarStar = true;
            for (const State s : job.states) {
                const Include& inc = root.includes[s.include];
                if (s.position + 1u == inc.glob.size() && inc.glob.PartMatches(s.position, dos)) {
                    matched = true;
                    onlyStarStar = onlyStarStar && inc.starStar;
                }
            }
            if (!matched) continue;
            const ExcludeRules::Compiled* rule = ExcludedBy(job, dos, false, onlyStarStar);
            listed->files.push_back({hostName, std::move(dos), exact, type == DT_LNK, rule});
        }
    }

    for (Sub& sub : subs) {
        bool onlyStarStar = true;
        for (const State s : sub.states)
            onlyStarStar = onlyStarStar && root.includes[s.include].starStar;
        if (const auto* rule = ExcludedBy(job, sub.dos, true, onlyStarStar)) {
            job.excluded.push_back({job.row + sub.dos + root.separator, rule->rule.source});
            continue;
        }
        auto child = std::make_unique<DirJob>();
        child->root = job.root;
        child->host = hostpath::Child(job.host, sub.host);
        child->row = job.row + sub.dos + root.separator;
        child->hostRel = job.hostRel + sub.host + "/";
        child->components = job.components;
        child->components.push_back(std::move(sub.dos));
        child->states = std::move(sub.states);
        child->exact = job.exact && sub.exact;
        child->ancestors = self;
        auto childNode = std::make_unique<DirNode>();
        childNode->rowSize = child->row.size();
        child->node = childNode.get();
        job.node->children.emplace_back(child->components.back() + root.separator,
                                        std::move(childNode));
        // Opened here, by its name in this directory, it spares the lookup of its whole
        // path; only so many wait open at a time.
        if (preopened_.fetch_add(1) < kMostPreopened) {
            child->opened.Reset(
                openat(dfd, sub.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
        }
        if (child->opened.get() < 0) --preopened_;
        Queue(std::move(child));
    }

    listed->dir = std::move(handle);
    const std::size_t count = listed->files.size();
    const std::size_t pieceSize =
        threads_ == 1 ? std::max<std::size_t>(count, 1)
                      : std::clamp((count + 4 * threads_ - 1) / (4 * threads_), kLeastStatPiece,
                                   kMostStatPiece);
    job.node->parts.resize(count <= pieceSize ? 1 : (count + pieceSize - 1) / pieceSize);
    for (std::size_t begin = pieceSize; begin < count; begin += pieceSize) {
        auto piece = std::make_unique<DirJob>();
        piece->root = job.root;
        piece->listed = listed;
        piece->begin = begin;
        piece->end = std::min(count, begin + pieceSize);
        piece->node = job.node;
        piece->part = begin / pieceSize;
        Queue(std::move(piece));
    }
    job.listed = std::move(listed);
    job.end = std::min(count, pieceSize);
    ReadStates(job);
    job.listed.reset();
}

void Walker::ReadStates(DirJob& job) {
    const Listed& listed = *job.listed;
    const int dfd = listed.dir.get();
    job.files.reserve(job.end - job.begin);
    // The names are formed in place, each file's copied once into its entry.
    std::string name = listed.row;
    std::string host = listed.hostRel;
    for (std::size_t k = job.begin; k < job.end; ++k) {
        const Pending& f = listed.files[k];
        // What is no file is not listed as excluded either.
        DirectorySearch::EntryState state = DirectorySearch::ReadEntry(dfd, f.host.c_str());
        if (f.link && state.kind == DirectorySearch::EntryState::Kind::Ordinary) {
            OwnStateIfLeadingOut(*job.root->links, job.root->id.mount, dfd, listed.host, f.host,
                                 state);
        }
        if (state.kind == DirectorySearch::EntryState::Kind::Gone) continue;
        if (state.kind == DirectorySearch::EntryState::Kind::Unreadable) {
            if (f.rule) continue;
            job.skipped.push_back(listed.row + f.dos + ": " + ErrorText(state.error));
            job.unreadable.push_back(listed.row + f.dos);
            continue;
        }
        if (f.rule) {
            job.excluded.push_back({listed.row + f.dos, f.rule->rule.source});
            continue;
        }
        name.resize(listed.row.size());
        name.append(f.dos);
        host.resize(listed.hostRel.size());
        host.append(f.host);
        job.files.emplace_back(name, host, state.mtime, listed.exact && f.exact, state.id);
    }
    // The last piece done closes the directory.
    job.listed.reset();
    // Sorted here, on the walk's threads, each directory's files need only be put in place.
    std::sort(job.files.begin(), job.files.end(), ListedBefore);
}

// Appends to `from` where each file of `node` and of every directory below it stands in the
// listing as read, in the order the tree gives: between a file's name below the node and a
// subdirectory's name with its separator the greater comes first, and the subdirectory's
// files then all together. The sorted pieces of a directory read in several are merged.
void TreeOrder(DirNode& node, const std::vector<FoundFile>& files,
               std::vector<std::uint32_t>& from) {
    auto& children = node.children;
    std::sort(children.begin(), children.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    // Directories whose names differ only in case share their row prefix: to the listing
    // they are one directory, their pieces and subdirectories together.
    for (std::size_t i = 0; i + 1 < children.size();) {
        if (children[i].first != children[i + 1].first) {
            ++i;
            continue;
        }
        DirNode& keep = *children[i].second;
        DirNode& twin = *children[i + 1].second;
        keep.parts.insert(keep.parts.end(), twin.parts.begin(), twin.parts.end());
        for (auto& below : twin.children) keep.children.push_back(std::move(below));
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
    std::vector<std::uint32_t> own;
    if (node.parts.size() == 1) {
        const auto [at, n] = node.parts.front();
        own.reserve(n);
        for (std::size_t k = 0; k < n; ++k) own.push_back(static_cast<std::uint32_t>(at + k));
    } else if (node.parts.size() > 1) {
        // The head of each piece, the greatest first.
        using Head = std::pair<std::size_t, std::size_t>;  // where it is, where its piece ends
        auto after = [&files](const Head& a, const Head& b) {
            return ListedBefore(files[b.first], files[a.first]);
        };
        std::priority_queue<Head, std::vector<Head>, decltype(after)> heads(after);
        for (const auto& [at, n] : node.parts) {
            if (n > 0) heads.emplace(at, at + n);
        }
        while (!heads.empty()) {
            Head h = heads.top();
            heads.pop();
            own.push_back(static_cast<std::uint32_t>(h.first));
            if (++h.first < h.second) heads.push(h);
        }
    }
    node.parts = {};
    std::size_t k = 0;
    for (auto& [key, child] : children) {
        while (k < own.size() && files[own[k]].Name().substr(node.rowSize) > std::string_view(key)) {
            from.push_back(own[k++]);
        }
        TreeOrder(*child, files, from);
        child.reset();
    }
    from.insert(from.end(), own.begin() + static_cast<std::ptrdiff_t>(k), own.end());
}

// Puts the files in the order of the tree, in place: each is moved once, round the cycles
// of the map from a place to the file that belongs there. false, with the files as they
// were, when the tree does not account for every file once.
bool PutInTreeOrder(std::vector<DirNode*>& roots, std::vector<FoundFile>& files) {
    if (files.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    std::vector<std::uint32_t> from;
    from.reserve(files.size());
    for (DirNode* root : roots) TreeOrder(*root, files, from);
    if (from.size() != files.size()) return false;
    std::vector<bool> taken(files.size(), false);
    for (std::uint32_t f : from) {
        if (taken[f]) return false;
        taken[f] = true;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (from[i] == i) continue;
        FoundFile held = std::move(files[i]);
        std::size_t k = i;
        while (from[k] != i) {
            const std::size_t next = from[k];
            files[k] = std::move(files[next]);
            from[k] = static_cast<std::uint32_t>(k);
            k = next;
        }
        files[k] = std::move(held);
        from[k] = static_cast<std::uint32_t>(k);
    }
    return true;
}

// Whether the files are in the listing's order, checked in pieces on up to `threads`
// threads.
bool InListingOrder(const std::vector<FoundFile>& files, unsigned threads) {
    const std::size_t n = files.size();
    if (threads <= 1 || n < (std::size_t{1} << 16)) {
        return std::is_sorted(files.begin(), files.end(), ListedBefore);
    }
    std::vector<char> sorted(threads, 1);
    {
        std::vector<std::jthread> checks;
        for (unsigned t = 0; t < threads; ++t) {
            // Each piece reaches one file into the next, so no pair is left between two.
            const auto first = files.begin() + static_cast<std::ptrdiff_t>(n * t / threads);
            const auto last =
                files.begin() + static_cast<std::ptrdiff_t>(std::min(n, n * (t + 1) / threads + 1));
            auto check = [first, last, &sorted, t] {
                sorted[t] = std::is_sorted(first, last, ListedBefore) ? 1 : 0;
            };
            try {
                checks.emplace_back(check);
            } catch (const std::system_error&) {
                check();
            }
        }
    }
    return std::all_of(sorted.begin(), sorted.end(), [](char c) { return c != 0; });
}

}  // namespace

bool NameIsUnknown(const std::vector<std::string>& unreadable,
                   const std::vector<std::string>& unknownDirectories, std::string_view name) {
    if (std::binary_search(unreadable.begin(), unreadable.end(), name,
                           [](std::string_view a, std::string_view b) { return a < b; })) {
        return true;
    }
    // No prefix of the list lies below another one, so the only one that can hold the name
    // is the greatest one not above it.
    auto after = std::upper_bound(unknownDirectories.begin(), unknownDirectories.end(), name,
                                  [](std::string_view a, const std::string& b) { return a < b; });
    if (after == unknownDirectories.begin()) return false;
    const std::string& dir = *(after - 1);
    return name.substr(0, dir.size()) == dir;
}

bool TreeListing::Unknown(std::string_view name) const {
    return NameIsUnknown(found.unreadable, unknownDirectories, name);
}

TreeWalk::TreeWalk(const FileSystem& fs, unsigned threads) : fs_(fs), threads_(threads) {}

std::optional<PatternError> TreeWalk::CheckBases(const PatternField& field) const {
    for (const IncludeItem& item : field.includes) {
        int err = ENOENT;
        std::optional<std::string> host =
            item.base.empty() ? std::optional<std::string>(hostpath::CurrentDirectory())
                              : fs_.Paths().Resolve(item.base, DosPaths::Last::MustExist, err);
        struct stat st;
        if (host && stat(host->c_str(), &st) != 0) {
            err = errno;
            host.reset();
        } else if (host && !S_ISDIR(st.st_mode)) {
            err = ENOTDIR;
            host.reset();
        }
        if (!host) {
            return PatternError{PatternError::Kind::BaseMissing, item.text, ErrorText(err)};
        }
    }
    return std::nullopt;
}

TreeListing TreeWalk::Walk(const PatternField& field, const ExcludeRules& rules,
                           const SearchProgress& progress) const {
    TreeListing listing;
    SearchResult& found = listing.found;
    found.started = true;
    found.complete = true;
    const DosPaths& paths = fs_.Paths();

    auto resolve = [&paths](const std::string& dos, int& err) -> std::optional<std::string> {
        if (dos.empty()) return hostpath::CurrentDirectory();
        return paths.Resolve(dos, DosPaths::Last::MustExist, err);
    };

    // The listing's host directory: the directory part's, when every base lies in it.
    int err = 0;
    if (!field.directoryPart.empty()) {
        if (auto host = resolve(field.directoryPart, err)) found.hostDir = *host;
    }

    // One root per base directory (and row prefix): includes with the same base share
    // one reading of every directory.
    std::vector<Root> roots;
    std::vector<std::pair<const IncludeItem*, std::size_t>> rootOf;
    std::vector<std::string> baseHosts;  // the host directory of every include's base
    for (const IncludeItem& item : field.includes) {
        const char separator =
            !item.base.empty() && (item.base[0] == '/' || item.base[0] == '~') ? '/' : '\\';
        const std::string rowPrefix = field.RowName(item.base);
        err = ENOENT;
        std::optional<std::string> host = resolve(item.base, err);
        if (!host) {
            baseHosts.emplace_back();
            // A base that is not there has no files; unless what should hold it could not
            // be read, in which case nothing below it is known.
            if (std::optional<int> why = WhyUnknown(paths, item.base, err)) {
                listing.unknownDirectories.push_back(rowPrefix);
                found.skipped.push_back(rowPrefix + ": " + ErrorText(*why));
            }
            continue;
        }
        baseHosts.push_back(*host);
        auto same = std::find_if(roots.begin(), roots.end(), [&](const Root& r) {
            return r.hostDir == *host && r.rowPrefix == rowPrefix;
        });
        if (same == roots.end()) {
            Root r;
            r.hostDir = *host;
            r.rowPrefix = rowPrefix;
            r.separator = separator;
            if (!found.hostDir.empty() && hostpath::Holds(found.hostDir, *host)) {
                r.hostPrefix =
                    *host == found.hostDir
                        ? std::string()
                        : host->substr(found.hostDir == "/" ? 1 : found.hostDir.size() + 1) + "/";
            } else {
                r.hostPrefix.clear();
            }
            roots.push_back(std::move(r));
            same = roots.end() - 1;
        }
        same->includes.push_back({*PathGlob::Compile(item.below), item.starStar});
    }
    // A base outside the directory part's host directory (reached through another mapping)
    // leaves only whole host paths to name the files by.
    bool wholePaths = found.hostDir.empty();
    for (const Root& r : roots) {
        if (!wholePaths && !hostpath::Holds(found.hostDir, r.hostDir)) wholePaths = true;
    }
    if (wholePaths) {
        found.hostDir.clear();
        for (Root& r : roots) r.hostPrefix = r.hostDir == "/" ? "/" : r.hostDir + "/";
    }

    // Every exclude, anchored at each root it can apply below.
    std::vector<std::string> scopeHosts;
    for (const ExcludeRules::Compiled& c : rules.Rules()) {
        std::vector<std::string> anchors;
        if (!c.rule.scopeHost.empty()) {
            anchors.push_back(c.rule.scopeHost);
        } else if (!c.rule.scopeDos.empty()) {
            int why = 0;
            if (auto host = paths.Resolve(c.rule.scopeDos, DosPaths::Last::MustExist, why)) {
                anchors.push_back(*host);
            }
        } else {
            for (const std::string& b : baseHosts) {
                if (!b.empty() && std::find(anchors.begin(), anchors.end(), b) == anchors.end()) {
                    anchors.push_back(b);
                }
            }
        }
        for (Root& r : roots) {
            for (const std::string& a : anchors) {
                if (hostpath::Holds(a, r.hostDir)) {
                    r.rules.push_back({&c, DosComponentsBelow(a, r.hostDir), {}});
                } else if (hostpath::Holds(r.hostDir, a)) {
                    r.rules.push_back({&c, {}, DosComponentsBelow(r.hostDir, a)});
                }
            }
        }
    }

    const unsigned threads = threads_ > 0 ? threads_ : fs_.SearchThreads();
    std::vector<std::unique_ptr<DirNode>> nodes;  // one for each root
    std::vector<std::string> treeHosts;
    for (const Root& r : roots) treeHosts.push_back(r.hostDir);
    const LinkScope links(treeHosts);
    for (Root& r : roots) r.links = &links;
    {
        Walker walker(threads);
        std::vector<std::unique_ptr<DirJob>> rootJobs;
        for (Root& r : roots) {
            Fd fd(open(r.hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (fd.get() >= 0) Identify(fd.get(), r.id);
            auto job = std::make_unique<DirJob>();
            job->root = &r;
            job->host = r.hostDir;
            job->row = r.rowPrefix;
            job->hostRel = r.hostPrefix;
            job->isRoot = true;
            nodes.push_back(std::make_unique<DirNode>());
            nodes.back()->rowSize = r.rowPrefix.size();
            job->node = nodes.back().get();
            for (std::size_t k = 0; k < r.includes.size(); ++k) {
                job->states.push_back({static_cast<std::uint16_t>(k), 0});
            }
            Close(r, job->states);
            rootJobs.push_back(std::move(job));
        }
        // The files of each directory join the one listing as soon as they are read.
        std::vector<FoundFile>& files = found.files;
        walker.Walk(std::move(rootJobs), [&](std::vector<std::unique_ptr<DirJob>>& done) {
            for (auto& job : done) {
                if (job->node != nullptr && job->part < job->node->parts.size()) {
                    job->node->parts[job->part] = {files.size(), job->files.size()};
                }
                std::move(job->files.begin(), job->files.end(), std::back_inserter(files));
                std::move(job->excluded.begin(), job->excluded.end(),
                          std::back_inserter(listing.excluded));
                std::move(job->skipped.begin(), job->skipped.end(),
                          std::back_inserter(found.skipped));
                std::move(job->unreadable.begin(), job->unreadable.end(),
                          std::back_inserter(found.unreadable));
                if (job->unknown) listing.unknownDirectories.push_back(job->row);
                job.reset();
            }
            if (progress) progress(files.size());
        });
    }

    // The roots in the listing's order of their row prefixes; the whole is sorted only where
    // the tree's order is not the listing's after all (items whose files interleave, a name
    // that holds a separator).
    std::vector<FoundFile>& files = found.files;
    std::vector<DirNode*> rootNodes;
    for (const auto& node : nodes) rootNodes.push_back(node.get());
    std::stable_sort(rootNodes.begin(), rootNodes.end(), [&roots, &nodes](DirNode* a, DirNode* b) {
        auto prefix = [&](DirNode* n) -> const std::string& {
            for (std::size_t i = 0; i < nodes.size(); ++i)
                if (nodes[i].get() == n) return roots[i].rowPrefix;
            return roots.front().rowPrefix;
        };
        return prefix(a) > prefix(b);
    });
    if (!PutInTreeOrder(rootNodes, files) || !InListingOrder(files, threads)) {
        ParallelSort(files.begin(), files.end(), ListedBefore, threads);
    }
    nodes.clear();
    // Items that overlap reach some files twice: each host file is listed once, under its
    // smallest name.
    std::unordered_set<std::string> seen;
    std::vector<bool> drop(files.size(), false);
    bool overlap = false;
    for (std::size_t i = 0; i < roots.size() && !overlap; ++i) {
        for (std::size_t j = 0; j < roots.size() && !overlap; ++j) {
            overlap = i != j && hostpath::Holds(roots[i].hostDir, roots[j].hostDir);
        }
    }
    if (overlap) {
        for (std::size_t i = files.size(); i-- > 0;) {
            if (!seen.insert(files[i].HostName()).second) drop[i] = true;
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (drop[i]) continue;
            if (kept != i) files[kept] = std::move(files[i]);
            ++kept;
        }
        files.erase(files.begin() + static_cast<std::ptrdiff_t>(kept), files.end());
    }
    if (progress) progress(files.size());

    // A directory below one that is unknown already adds nothing.
    std::vector<std::string>& unknown = listing.unknownDirectories;
    std::sort(unknown.begin(), unknown.end());
    std::vector<std::string> outermost;
    for (std::string& dir : unknown) {
        if (!outermost.empty() && dir.compare(0, outermost.back().size(), outermost.back()) == 0) {
            continue;
        }
        outermost.push_back(std::move(dir));
    }
    unknown = std::move(outermost);
    std::sort(found.unreadable.begin(), found.unreadable.end());
    std::sort(found.skipped.begin(), found.skipped.end());
    std::sort(listing.excluded.begin(), listing.excluded.end(),
              [](const ExcludedEntry& a, const ExcludedEntry& b) { return a.name < b.name; });
    return listing;
}

}  // namespace tolmi
