/*
 * Turns one run's manifest, together with its start snapshot, into checksummed lines of text and
 * reads such text back. Writing goes through a small line builder that hashes each piece and hands
 * it to a ByteSink, so the whole text sits in memory only when ToText collects it. Reading checks
 * the checksum first, then one parser walks the records in the same order Write puts them, so a
 * line changed on one side must change on the other. The parser fills manifest and snapshot as it
 * goes, and the two public readers clear what a failed read left behind.
 */
#include "store/RunManifest.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/ContentHash.h"
#include "store/RecordLines.h"

namespace tolmi {

namespace {

using namespace std::string_literals;
using namespace record_lines;

constexpr std::string_view kHeader = "TOLMI-RUN";
constexpr int kVersion = 4;
// The version before the copies went into one pack: each copy a file of its own. Still read,
// so that a run left open by it can be resumed.
constexpr int kOwnFilesVersion = 3;
// A whole-tree run (its copies packed): paths for names and host names, and the tree's own
// records at the end. A one-directory run is still written as before.
constexpr int kTreeVersion = 5;

// The highest nanosecond part of a time: one more would be a whole second, which belongs in the
// seconds.
constexpr std::int32_t kMaxNs = 999'999'999;

// These words are stored in manifests, so changing one makes the runs already written with it
// unreadable.
const char* ReasonWord(NoCopyReason r) {
    switch (r) {
        case NoCopyReason::TooLarge:
            return "too-large";
        case NoCopyReason::RunLimit:
            return "run-limit";
        case NoCopyReason::SwitchedOff:
            return "off";
        case NoCopyReason::Unreadable:
            return "unreadable";
        case NoCopyReason::NotSaved:
            return "not-saved";
        case NoCopyReason::LinkOut:
            return "link-out";
        case NoCopyReason::None:
            break;
    }
    // Write never asks for None: it uses this only for an entry without a copy, and turns a copy
    // that has no number into NotSaved first.
    return "";
}

// Tries each reason against ReasonWord, so the spelling lives in one place. A new reason must be
// added to this list too, or Write would produce a line that the parser refuses. None is left out,
// so an empty word matches nothing.
std::optional<NoCopyReason> ReasonOf(std::string_view word) {
    for (NoCopyReason r :
         {NoCopyReason::TooLarge, NoCopyReason::RunLimit, NoCopyReason::SwitchedOff,
          NoCopyReason::Unreadable, NoCopyReason::NotSaved, NoCopyReason::LinkOut}) {
        if (word == ReasonWord(r)) return r;
    }
    return std::nullopt;
}

// The run's host directory as the store may hand it back: the root, or an absolute path
// without NUL and without an empty, "." or ".." component.
bool PlainDirectory(const std::string& path) {
    // The root ends in a slash, which the next test refuses, so it has to be let through first.
    if (path == "/") return true;
    if (path.size() < 2 || path.front() != '/' || path.back() == '/') return false;
    if (path.find('\0') != std::string::npos) return false;
    std::size_t begin = 1;
    // Checks one component a round. For "/a//b" the first round takes "a" and moves begin to 3,
    // where the next slash stands, so the second part is empty and the path is refused.
    for (;;) {
        std::size_t slash = path.find('/', begin);
        std::string_view part = std::string_view(path).substr(
            begin, slash == std::string::npos ? std::string::npos : slash - begin);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        begin = slash + 1;
    }
}

// A name of a file in that directory and nothing more.
bool PlainHostName(std::string_view name) {
    // The s suffix gives a std::string that holds both the slash and the NUL. As a plain literal
    // the set would end at the NUL and only the slash would be searched for.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\0"s) == std::string_view::npos;
}

// A tree run's host name: a path of plain names below the run's directory, or a whole
// plain path when the run has no one directory.
bool PlainHostPath(std::string_view path, bool whole) {
    // The size test shuts out "/", which PlainDirectory accepts as a directory but which cannot
    // name a file.
    if (whole) return path.size() > 1 && path.front() == '/' && PlainDirectory(std::string(path));
    if (path.empty() || path.front() == '/') return false;
    // A leading slash lets the same component check serve for a relative path: "sub/a.txt" is
    // tested as "/sub/a.txt", and "../x" fails on its first part.
    return PlainDirectory("/" + std::string(path));
}


// Reads the records into `m` and `start` as it meets them, so a false return leaves both partly
// filled and the caller must reset them. `newer` is set only for a version above the highest known
// one, which separates a manifest from a later program from a damaged one. With `stateOnly` it
// stops before the entries.
bool ParseBody(std::string_view body, RunManifest& m, Snapshot& start, bool& newer,
               bool stateOnly) {
    Reader r(body);
    auto header = r.Next(kHeader, 1);
    if (!header) return false;
    auto version = Number<int>((*header)[0]);
    if (!version) return false;
    // Version 2 lacked the frame of each copy, so its copies could not be checked unread.
    if (*version != kVersion && *version != kOwnFilesVersion && *version != kTreeVersion) {
        newer = *version > kTreeVersion;
        return false;
    }
    const bool tree = *version == kTreeVersion;
    // Set before any path is read, since the tree flag decides below which host names and which
    // empty directory are allowed.
    start.tree = tree;
    // Versions 4 and 5 give each copy a place in the pack, so their copy lines carry one field
    // more than those of version 3.
    const bool packed = *version == kVersion || tree;

    auto state = r.Next("state", 1);
    if (!state) return false;
    if ((*state)[0] == "open") {
        m.state = RunState::Open;
    } else if ((*state)[0] == "stopped") {
        m.state = RunState::Stopped;
    } else {
        return false;
    }

    // Each record is read only if the one before it was found, so the first missing one leaves
    // everything after it empty. The single test of `dir` below therefore covers the whole chain,
    // and the earlier records can be dereferenced after it.
    auto pattern = r.Next("pattern", 1);
    auto started = pattern ? r.Next("start", 2) : std::nullopt;
    auto stop = started ? r.Next("stop", 1) : std::nullopt;
    // The owner line is optional: a run written before it was kept is the window's.
    if (stop && r.Peek("owner", 3)) {
        auto owner = r.Next("owner", 3);
        auto pid = Number<std::int64_t>((*owner)[1]);
        auto boot = Unfield((*owner)[2]);
        if (!pid || !boot) return false;
        if ((*owner)[0] == "window") {
            m.owner = RunOwner::Window;
        } else if ((*owner)[0] == "cli") {
            m.owner = RunOwner::CommandLine;
        } else if ((*owner)[0] == "hook") {
            m.owner = RunOwner::Hook;
        } else {
            return false;
        }
        m.ownerPid = *pid;
        m.bootId = *boot;
    }
    auto stamps = stop ? r.Next("stamps", 4) : std::nullopt;
    auto limits = stamps ? r.Next("limits", 4) : std::nullopt;
    auto complete = limits ? r.Next("complete", 1) : std::nullopt;
    // The directory's device and inode follow its path; a run written without them is known
    // by its path alone.
    auto dir = complete ? r.Line() : std::nullopt;
    if (!dir || !(Reader::Is(*dir, "dir", 1) || Reader::Is(*dir, "dir", 3))) return false;
    // Line keeps the record's word as its first element, unlike Next. Dropping it puts the path at
    // 0, and the device and inode, when given, at 1 and 2.
    dir->erase(dir->begin());
    auto patternText = Unfield((*pattern)[0]);
    auto startSeconds = Number<std::int64_t>((*started)[0]);
    auto startText = Unfield((*started)[1]);
    auto stopText = Unfield((*stop)[0]);
    auto enabled = Number<int>((*limits)[0]);
    auto perFile = Number<std::uint64_t>((*limits)[1]);
    auto perRun = Number<std::uint64_t>((*limits)[2]);
    auto files = Number<std::uint64_t>((*limits)[3]);
    auto whole = Number<int>((*complete)[0]);
    auto hostDir = Unfield((*dir)[0]);
    // Every number and field is tested before any is stored. The flags must be exactly 0 or 1, and
    // only a tree run may have an empty directory, which means its host names are whole paths.
    if (!patternText || !startSeconds || !startText || !stopText || !enabled || !perFile ||
        !perRun || !files || (*enabled != 0 && *enabled != 1) || !whole ||
        (*whole != 0 && *whole != 1) || !hostDir ||
        !((tree && hostDir->empty()) || PlainDirectory(*hostDir))) {
        return false;
    }
    if (dir->size() == 3) {
        auto device = Number<std::uint64_t>((*dir)[1]);
        auto inode = Number<std::uint64_t>((*dir)[2]);
        if (!device || !inode) return false;
        start.hostDirId = {*device, *inode};
    }
    start.complete = *whole == 1;
    start.hostDir = std::move(*hostDir);
    m.pattern = *patternText;
    m.startSeconds = *startSeconds;
    m.startTime = *startText;
    m.stopTime = *stopText;
    m.limits = {*enabled == 1, *perFile, *perRun, *files};
    // The record for entries past the stored copies is not in the text. It is worked out again
    // from the limits: RunLimit when copies were enabled, SwitchedOff when they were not.
    m.rest = RunManifest::RestFor(m.limits);
    for (std::size_t i = 0; i < m.backupStamps.size(); ++i) {
        auto stamp = Unfield((*stamps)[i]);
        if (!stamp) return false;
        m.backupStamps[i] = *stamp;
    }
    // What follows is neither read nor checked in this mode, not even for being there.
    if (stateOnly) return true;

    auto entries = r.Next("entries", 2);
    if (!entries) return false;
    auto count = Number<std::size_t>((*entries)[0]);
    auto records = Number<std::size_t>((*entries)[1]);
    // Each entry takes a line of at least a dozen bytes: a count beyond that is damage, not
    // a reason to reserve memory.
    if (!count || *count > body.size() / 16 || !records || *records > *count) return false;
    std::vector<SnapshotEntry>& kept = start.entries.Own();
    kept.reserve(*count);
    m.copies.reserve(*records);
    std::uint32_t nextCopy = 1;
    // Where the next frame must begin: the sum of the lengths of the frames so far.
    std::uint64_t packEnd = 0;
    std::string previousHost;
    for (std::size_t i = 0; i < *count; ++i) {
        auto e = r.Next("entry", 6);
        if (!e) return false;
        auto mtime = Number<std::int64_t>((*e)[0]);
        auto exact = Number<int>((*e)[1]);
        auto device = Number<std::uint64_t>((*e)[2]);
        auto inode = Number<std::uint64_t>((*e)[3]);
        auto name = Unfield((*e)[4]);
        auto host = Unfield((*e)[5]);
        if (!mtime || !exact || (*exact != 0 && *exact != 1) || !device || !inode || !name ||
            name->empty() || name->find('\0') != std::string::npos || !host) {
            return false;
        }
        // An empty host name is the DOS name itself, as the host most often spells it.
        if (host->empty()) *host = *name;
        if (tree ? !PlainHostPath(*host, start.hostDir.empty()) : !PlainHostName(*host))
            return false;
        // Entries must come in strictly descending order, so the one before has to compare greater
        // than this one. When the DOS names are equal the host names decide, and an equal pair is
        // refused, which keeps duplicates out.
        if (!kept.empty()) {
            int c = CompareNames(kept.back().Name(), *name);
            if (c < 0 || (c == 0 && CompareNames(previousHost, *host) <= 0)) return false;
        }
        kept.emplace_back(*name, *host, *mtime, *exact == 1, FileId{*device, *inode});
        // Moved only now, after the entry has been built from it.
        previousHost = std::move(*host);
        // Only the first `records` entries have a second line. For the rest, CopyOf answers with
        // `rest`.
        if (i >= *records) continue;

        StoredCopy copy;
        auto line = r.Line();
        if (!line) return false;
        const std::vector<std::string_view>& c = *line;
        // The line still begins with its word, so the fields count from c[1]. The twelfth, c[12],
        // is the offset and is there only in the packed versions.
        if (Reader::Is(c, "copy", packed ? 12 : 11)) {
            auto index = Number<std::uint32_t>(c[1]);
            auto size = Number<std::uint64_t>(c[2]);
            std::uint64_t hash = 0;
            bool hashOk = ContentHash::FromHex(c[3], hash);
            auto cmtime = Number<std::int64_t>(c[4]);
            auto cns = Number<std::int32_t>(c[5]);
            auto changed = Number<int>(c[6]);
            auto frameSize = Number<std::uint64_t>(c[7]);
            std::uint64_t frameHash = 0;
            bool frameHashOk = ContentHash::FromHex(c[8], frameHash);
            // The copies are numbered without gaps, but an entry without a copy uses no number:
            // copy 1, a nocopy line, then copy 2 is right.
            if (!index || *index != nextCopy || !size || !hashOk || !cmtime || !cns || *cns < 0 ||
                *cns > kMaxNs || !changed || (*changed != 0 && *changed != 1) || !frameSize ||
                !frameHashOk) {
                return false;
            }
            if (packed) {
                // The frames lie one after another from the start of the pack.
                auto offset = Number<std::uint64_t>(c[12]);
                // With frames of 500 and 300 bytes the offsets must be 0 and 500, and a third
                // frame would start at 800. A length of zero is refused because it marks a copy
                // kept in a file of its own. The last test keeps the sum below from wrapping
                // round.
                if (!offset || *offset != packEnd || *frameSize == 0 ||
                    *frameSize > UINT64_MAX - *offset) {
                    return false;
                }
                copy.offset = *offset;
                copy.length = *frameSize;
                packEnd = *offset + *frameSize;
            }
            ++nextCopy;
            copy.index = *index;
            copy.content = {*size, hash};
            copy.frame = {*frameSize, frameHash};
            copy.mtime = *cmtime;
            copy.mtimeNs = *cns;
            copy.timeChanged = *changed == 1;
            auto mode = Number<std::uint32_t>(c[9]);
            auto uid = Number<std::uint32_t>(c[10]);
            auto gid = Number<std::uint32_t>(c[11]);
            // Unknown, or a regular file's type bits with its permission bits alone.
            constexpr std::uint32_t kRegular = 0100000;
            // The mask takes away the permission, set-id and sticky bits and leaves the file type.
            // 0100644 leaves 0100000 and passes, while a directory's 0040755 leaves 0040000 and is
            // refused. A mode of 0 stands for unknown.
            if (!mode || !uid || !gid ||
                (*mode != 0 && (*mode & ~std::uint32_t{07777}) != kRegular)) {
                return false;
            }
            copy.mode = {*mode, *uid, *gid};
        } else if (Reader::Is(c, "nocopy", 3)) {
            // Such a record keeps index 0 and has no frame. Its size is still kept, as it tells
            // how large a file over the limit was.
            auto reason = ReasonOf(c[1]);
            auto size = Number<std::uint64_t>(c[2]);
            auto problem = Unfield(c[3]);
            if (!reason || !size || !problem) return false;
            copy.missing = *reason;
            copy.content.size = *size;
            copy.problem = *problem;
        } else {
            return false;
        }
        // One record is added for each of the first entries, with or without a copy, so copies[i]
        // always belongs to entry i.
        m.copies.push_back(std::move(copy));
    }

    auto unreadable = r.Next("unreadable", 1);
    if (!unreadable) return false;
    auto unreadableCount = Number<std::size_t>((*unreadable)[0]);
    // Bounded by the text's size for the same reason as the entries, with a smaller divisor
    // because these lines can be shorter.
    if (!unreadableCount || *unreadableCount > body.size() / 8) return false;
    for (std::size_t i = 0; i < *unreadableCount; ++i) {
        auto n = r.Next("name", 1);
        if (!n) return false;
        auto name = Unfield((*n)[0]);
        // A name of the directory, as the search gave it: never a path of its own. A tree's
        // names are paths below its directory part.
        if (!name || name->empty() ||
            name->find_first_of(tree ? "\0"s : "/\0"s) != std::string::npos)
            return false;
        // These names run upwards in plain byte order, the other way from the entries, and a
        // repeated name is refused.
        if (!start.unreadable.empty() && !(start.unreadable.back() < *name)) return false;
        start.unreadable.push_back(std::move(*name));
    }
    if (tree) {
        auto head = r.Next("tree", 2);
        if (!head) return false;
        auto unknownCount = Number<std::size_t>((*head)[0]);
        auto baseCount = Number<std::size_t>((*head)[1]);
        if (!unknownCount || *unknownCount > body.size() / 8 || !baseCount ||
            *baseCount > body.size() / 8) {
            return false;
        }
        for (std::size_t i = 0; i < *unknownCount; ++i) {
            auto n = r.Next("unknown", 1);
            if (!n) return false;
            auto dir = Unfield((*n)[0]);
            // A prefix ending in its separator, in order, none below the one before.
            if (!dir || dir->empty() || dir->find('\0') != std::string::npos ||
                (dir->back() != '\\' && dir->back() != '/')) {
                return false;
            }
            if (!start.unknownDirectories.empty()) {
                const std::string& before = start.unknownDirectories.back();
                // Looking at the one before is enough: in sorted order, all that lies below a
                // prefix comes straight after it. "A\" followed by "A\B\" is refused, as the first
                // already covers the second.
                if (!(before < *dir) || dir->compare(0, before.size(), before) == 0) return false;
            }
            start.unknownDirectories.push_back(std::move(*dir));
        }
        for (std::size_t i = 0; i < *baseCount; ++i) {
            auto b = r.Next("base", 3);
            if (!b) return false;
            auto host = Unfield((*b)[0]);
            auto device = Number<std::uint64_t>((*b)[1]);
            auto inode = Number<std::uint64_t>((*b)[2]);
            // A base may have an empty path. One that is given must be as plain as the run's
            // directory.
            if (!host || !device || !inode || !(host->empty() || PlainDirectory(*host)))
                return false;
            start.bases.push_back({std::move(*host), FileId{*device, *inode}});
        }
    }
    // Lines left over after the last expected record make the manifest malformed.
    return r.AtEnd();
}

// Forms the lines of a manifest and hands them on in pieces, the checksum taken as they go.
class ManifestWriter {
  public:
    // A piece is handed on at the first line end at or past this size, so it holds whole lines and
    // may be somewhat larger.
    static constexpr std::size_t kPiece = 64 * 1024;

    // The extra room lets the line that crosses the piece size usually fit without the buffer
    // growing.
    explicit ManifestWriter(ByteSink& out) : out_(out) { buffer_.reserve(kPiece + 4096); }

    // Goes out as it is, without escaping, so it is only for fixed words and hexadecimal digits.
    // Text that may hold a blank or a line break must go through Field.
    ManifestWriter& Word(std::string_view word) {
        Blank();
        buffer_ += word;
        return *this;
    }
    ManifestWriter& Field(std::string_view bytes) {
        Blank();
        AppendField(buffer_, bytes);
        return *this;
    }
    template <typename Int>
    ManifestWriter& Number(Int value) {
        Blank();
        // Enough for any 64-bit value, which takes at most 20 characters with its sign, so the
        // conversion cannot run out of room.
        char digits[24];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
        buffer_.append(digits, end);
        return *this;
    }
    void EndLine() {
        buffer_ += '\n';
        lineStarted_ = false;
        if (buffer_.size() >= kPiece) Flush();
    }
    // The checksum line after all the others.
    void Finish() {
        // What is still in the buffer must reach the hash before its value is taken. The checksum
        // line itself then goes straight to the sink and is not hashed.
        Flush();
        const std::string last = std::string(kChecksum) + ContentHash::ToHex(hash_.Value()) + "\n";
        out_.Put(last);
    }

  private:
    // Puts the blank before every item but the first, so no line ends in one.
    void Blank() {
        if (lineStarted_) buffer_ += ' ';
        lineStarted_ = true;
    }
    void Flush() {
        // The hash takes exactly the bytes the sink gets, piece by piece.
        hash_.Add(buffer_);
        out_.Put(buffer_);
        buffer_.clear();
    }

    // Held by reference, so the sink must outlive the writer.
    ByteSink& out_;
    ContentHash hash_;
    std::string buffer_;
    bool lineStarted_ = false;
};

// Collects the pieces in a string of the caller's, which must outlive the sink.
class StringSink final : public ByteSink {
  public:
    explicit StringSink(std::string& text) : text_(text) {}
    void Put(std::string_view bytes) override { text_ += bytes; }

  private:
    std::string& text_;
};

}  // namespace

// Looks at the stored records alone. The record RestFor makes for all later entries is never
// TooLarge, so nothing is missed by leaving it out.
std::size_t RunManifest::OverFileLimit() const {
    return static_cast<std::size_t>(
        std::count_if(copies.begin(), copies.end(), [](const StoredCopy& copy) {
            return copy.missing == NoCopyReason::TooLarge;
        }));
}

void RunManifest::Write(const Snapshot& start, ByteSink& out,
                        const std::function<void()>& tick) const {
    // How many entries go between two ticks.
    constexpr std::size_t kTickEvery = 4096;
    ManifestWriter w(out);
    // A run resumed from the version before the pack keeps its copies where they are, and
    // its manifest keeps that version.
    const bool packed = std::none_of(copies.begin(), copies.end(), [](const StoredCopy& c) {
        return c.has() && c.index != 0 && c.length == 0;
    });
    w.Word(kHeader)
        .Number(start.tree ? kTreeVersion : packed ? kVersion : kOwnFilesVersion)
        .EndLine();
    w.Word("state").Word(state == RunState::Open ? "open" : "stopped").EndLine();
    w.Word("pattern").Field(pattern).EndLine();
    w.Word("start").Number(startSeconds).Field(startTime).EndLine();
    w.Word("stop").Field(stopTime).EndLine();
    w.Word("owner")
        .Word(owner == RunOwner::CommandLine ? "cli" : owner == RunOwner::Hook ? "hook" : "window")
        .Number(ownerPid)
        .Field(bootId)
        .EndLine();
    w.Word("stamps");
    for (const std::string& stamp : backupStamps) w.Field(stamp);
    w.EndLine();
    w.Word("limits")
        .Word(limits.enabled ? "1" : "0")
        .Number(limits.perFile)
        .Number(limits.perRun)
        .Number(limits.files)
        .EndLine();
    w.Word("complete").Word(start.complete ? "1" : "0").EndLine();
    // The device and inode are written even when they are unknown, so the short form of this line
    // is only ever read.
    w.Word("dir")
        .Field(start.hostDir)
        .Number(start.hostDirId.device)
        .Number(start.hostDirId.inode)
        .EndLine();
    const std::size_t count = start.entries.size();
    // Records beyond the last entry have no line to follow and are left out, which also keeps the
    // two counts within what the parser accepts.
    const std::size_t records = std::min(copies.size(), count);
    w.Word("entries").Number(count).Number(records).EndLine();
    std::string host;
    for (std::size_t i = 0; i < count; ++i) {
        const SnapshotEntry& e = start.entries[i];
        host = e.HostName();
        // The host name is left empty when it equals the DOS name, and the parser fills it in
        // again. This saves writing most names twice where the two agree.
        w.Word("entry")
            .Number(e.Mtime())
            .Word(e.ExactName() ? "1" : "0")
            .Number(e.Id().device)
            .Number(e.Id().inode)
            .Field(e.Name())
            .Field(host == e.Name() ? std::string_view() : std::string_view(host))
            .EndLine();
        if (i < records) {
            const StoredCopy& c = copies[i];
            if (c.has() && c.index != 0) {
                w.Word("copy")
                    .Number(c.index)
                    .Number(c.content.size)
                    .Word(ContentHash::ToHex(c.content.hash))
                    .Number(c.mtime)
                    .Number(c.mtimeNs)
                    .Word(c.timeChanged ? "1" : "0")
                    .Number(c.frame.size)
                    .Word(ContentHash::ToHex(c.frame.hash))
                    .Number(c.mode.mode)
                    .Number(c.mode.uid)
                    .Number(c.mode.gid);
                if (packed) w.Number(c.offset);
                w.EndLine();
            } else {
                // A record that claims a copy but never got a number has nothing to load, so it is
                // written as not saved. After a read it therefore no longer equals the record in
                // memory.
                NoCopyReason why = c.has() ? NoCopyReason::NotSaved : c.missing;
                w.Word("nocopy")
                    .Word(ReasonWord(why))
                    .Number(c.content.size)
                    .Field(c.problem)
                    .EndLine();
            }
        }
        // Called after entries 4096, 8192 and so on, so a shorter run gets no tick. The test of
        // `tick` comes first because calling an empty std::function throws.
        if (tick && (i + 1) % kTickEvery == 0) tick();
    }
    w.Word("unreadable").Number(start.unreadable.size()).EndLine();
    for (const std::string& n : start.unreadable) w.Word("name").Field(n).EndLine();
    // The same flag chose the version above. The parser expects these lines in version 5 and
    // refuses them in the others.
    if (start.tree) {
        w.Word("tree").Number(start.unknownDirectories.size()).Number(start.bases.size()).EndLine();
        for (const std::string& d : start.unknownDirectories) w.Word("unknown").Field(d).EndLine();
        for (const Snapshot::TreeBase& b : start.bases) {
            w.Word("base").Field(b.host).Number(b.id.device).Number(b.id.inode).EndLine();
        }
    }
    w.Finish();
}

// Holds the whole text in memory and gives no ticks, so Write with a sink suits a large snapshot
// better.
std::string RunManifest::ToText(const Snapshot& start) const {
    std::string text;
    StringSink sink(text);
    Write(start, sink);
    return text;
}

// The records are not looked at unless the checksum holds. If one is wrong, manifest and snapshot
// go back to their defaults, so a caller never sees a half-read run, and `problem` tells whether a
// newer program wrote it. A version too old to read counts as malformed.
ManifestRead RunManifest::Parse(std::string_view text) {
    ManifestRead result;
    std::string_view body;
    result.problem = UnsealRecords(text, body);
    if (result.problem != ManifestProblem::None) return result;
    bool newer = false;
    if (!ParseBody(body, result.manifest, result.start, newer, false)) {
        result.problem = newer ? ManifestProblem::NewerVersion : ManifestProblem::Malformed;
        result.manifest = RunManifest{};
        result.start = Snapshot{};
    }
    return result;
}

// The checksum still covers the whole text, so damage among the entries is noticed here although
// they are not parsed.
ManifestRead RunManifest::ParseState(std::string_view text) {
    ManifestRead result;
    std::string_view body;
    result.problem = UnsealRecords(text, body);
    if (result.problem != ManifestProblem::None) return result;
    bool newer = false;
    if (!ParseBody(body, result.manifest, result.start, newer, true)) {
        result.problem = newer ? ManifestProblem::NewerVersion : ManifestProblem::Malformed;
        result.manifest = RunManifest{};
    }
    // The parser has already stored the directory and the flags in the snapshot. It is emptied on
    // success too, so that it cannot be taken for a run without files.
    result.start = Snapshot{};
    return result;
}

}  // namespace tolmi
