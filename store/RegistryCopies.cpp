/*
 * Copies source files into one compressed pack and writes a checksummed text list that says where
 * each copy lies or why there is none. Keep packs links and other entries that are not plain files
 * at once, and leaves plain files to work queued on the store, which packs them and then writes
 * the list. What Keep returns is therefore provisional: the queued work changes its own copy of
 * the list. Read parses that list later, and ReadCopy checks the compressed bytes of one copy
 * before unpacking them.
 */
#include "store/RegistryCopies.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <utility>

#include "monitor/StoreLimits.h"
#include "monitor/Texts.h"
#include "platform/ContentHash.h"
#include "platform/ErrorText.h"
#include "platform/FileSystem.h"
#include "store/RunStore.h"

namespace tolmi {

namespace {

constexpr std::string_view kHeader = "TOLMI-REGISTRY 1";
constexpr std::string_view kChecksum = "checksum ";
// A list names three files: anything longer is no list of ours.
constexpr std::uint64_t kMaxListBytes = 64 * 1024;
// The limit on records Parse accepts: a seventeenth makes it refuse the whole list.
constexpr std::size_t kMaxFiles = 16;

// Paths and messages may hold blanks or line breaks, which would break the list's lines, so they
// are written as digits: "/a b" becomes "2f612062". Empty input becomes "-", since an empty word
// would be refused on reading.
std::string Hex(std::string_view bytes) {
    static const char kDigits[] = "0123456789abcdef";
    if (bytes.empty()) return "-";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::optional<std::string> Unhex(std::string_view hex) {
    if (hex == "-") return std::string();
    // An empty word comes from two blanks in a row, not from Hex, and an odd count leaves half a
    // byte; neither is accepted. Upper-case digits fail below for the same reason: Hex does not
    // write them.
    if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

template <typename Int>
std::optional<Int> Number(std::string_view s) {
    Int value{};
    if (s.empty() || s.front() == '+') return std::nullopt;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole word must be used up and fit the type: "12x" stops early, and 4294967296 is out of
    // range for a 32-bit field.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t blank = line.find(' ', begin);
        // With no blank left the length is npos, which takes the rest of the line. Two blanks in a
        // row yield an empty word, so the word counts checked in Parse stay strict.
        words.push_back(line.substr(begin, blank == std::string_view::npos ? blank : blank - begin));
        if (blank == std::string_view::npos) return words;
        begin = blank + 1;
    }
}

// A host path the list may hand back: absolute, without NUL.
bool PlainPath(const std::string& path) {
    // Unhex can produce a NUL from "00", and a C string would end there, naming another path than
    // the one listed. The size test rules out "/" itself.
    return path.size() > 1 && path.front() == '/' && path.find('\0') == std::string::npos;
}

void GiveUp(StoredCopy& copy, NoCopyReason why, std::string problem) {
    // The whole record is reset, so no offset or hash of an earlier attempt survives. A caller
    // that wants to report the file's size must therefore set content.size after this call, not
    // before.
    copy = StoredCopy{};
    copy.missing = why;
    copy.problem = std::move(problem);
}

// The same file as the start found: the same inode, time and size.
bool SameEntry(const HostEntry& a, const HostEntry& b) {
    return a.kind == HostEntry::Kind::File && b.kind == HostEntry::Kind::File && a.id == b.id &&
           a.stamp == b.stamp;
}

// Compresses `source` into the open pack within `most` bytes, recording the copy in `copy`.
void PackCopy(CompressedFiles& files, const std::string& source, std::uint64_t most,
               StoredCopy& copy, const std::string& keptChanging) {
    CompressOutcome out = files.AddToPack(source, most);
    // Wine may be writing the file back right now: one more try before it is given up.
    if (out.status == FileStatus::Changed) out = files.AddToPack(source, most);
    switch (out.status) {
        case FileStatus::Ok:
            // Replaces the provisional index and size that Keep set for a plain file with what was
            // really packed.
            copy = StoredCopy{};
            copy.index = 1;
            copy.offset = out.offset;
            copy.length = out.length;
            copy.content = out.content;
            copy.frame = out.frame;
            copy.mtime = out.mtime;
            copy.mtimeNs = out.mtimeNs;
            copy.mode = out.mode;
            return;
        case FileStatus::TooLarge:
            // The size is still reported for a file over the limit, so the list can tell how large
            // the file left out was.
            GiveUp(copy, NoCopyReason::RunLimit, {});
            copy.content.size = out.content.size;
            return;
        case FileStatus::WriteFailed:
            // NotSaved stands for trouble on the store's side, Unreadable below for trouble with
            // the source.
            GiveUp(copy, NoCopyReason::NotSaved, out.detail);
            return;
        case FileStatus::Changed:
            GiveUp(copy, NoCopyReason::Unreadable, keptChanging);
            return;
        default:
            GiveUp(copy, NoCopyReason::Unreadable, out.detail);
            return;
    }
}

}  // namespace

RegistryCopies RegistryCopies::Keep(RunStore& store, const std::vector<std::string>& sources,
                                    std::uint64_t room, const std::function<void()>& tick) {
    RegistryCopies kept;
    CompressedFiles& files = store.Files();
    const std::string dir = store.Directory();
    const std::string pack = dir + "/" + std::string(kPackName);
    // What the start found of each file, for the background work to hold the copy against.
    struct Later {
        // An index rather than a pointer, because the queued work runs on its own copy of the
        // list, after Keep's local one is gone.
        std::size_t file;
        HostEntry found;
        // The budget fixed at the start, when the files before this one had been charged.
        std::uint64_t most;
    };
    std::vector<Later> later;
    // Said in the words of now: the background work reads no text table.
    const std::string changing = T().storeKeptChanging;
    std::optional<FileOutcome> packed;
    std::uint64_t used = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        Kept& k = kept.files.emplace_back();
        k.source = sources[i];
        // Clamped so that the unsigned subtraction cannot wrap: with used at or above room,
        // nothing is left.
        const std::uint64_t left = room - std::min(used, room);
        const HostEntry found = FileSystem::HostEntryAt(k.source);
        if (found.kind == HostEntry::Kind::None) {
            GiveUp(k.copy, NoCopyReason::Unreadable, ErrorText(ENOENT));
            continue;
        }
        const auto size = static_cast<std::uint64_t>(std::max<std::int64_t>(0, found.stamp.size));
        // The first test refuses even an empty file once less than one block remains, as the
        // budget below would round down to zero.
        if (left < StoreLimits::kBlock || StoreLimits::OnDisk(size) > left) {
            GiveUp(k.copy, NoCopyReason::RunLimit, {});
            k.copy.content.size = size;
            continue;
        }
        // Rounded down to whole blocks: two and a half blocks left give a budget of two.
        const std::uint64_t most = left / StoreLimits::kBlock * StoreLimits::kBlock;
        // Charged by the uncompressed size and not given back if the copy fails, so what later
        // files may use does not depend on how well earlier ones compress.
        used += StoreLimits::OnDisk(size);
        if (found.kind == HostEntry::Kind::File) {
            // Counted as kept until the background work says otherwise.
            k.copy.index = 1;
            k.copy.content.size = size;
            later.push_back({i, found, most});
            continue;
        }
        // A link, or what cannot be looked at plainly: copied now, as the run's own files are.
        if (!packed) packed = files.BeginPack(pack);
        // The outcome of the one BeginPack is kept, so after a failure every further entry copied
        // here is given up with the same detail.
        if (packed->ok()) {
            PackCopy(files, k.source, most, k.copy, changing);
        } else {
            GiveUp(k.copy, NoCopyReason::NotSaved, packed->detail);
        }
        if (tick) tick();
    }
    // With plain files waiting the pack must stay open, since the queued work adds to it and ends
    // it.
    if (packed && packed->ok() && later.empty()) {
        const FileOutcome ended = files.EndPack();
        if (!ended.ok()) {
            // Copies in a pack that could not be ended cannot be relied on, so each entry counted
            // as kept turns into NotSaved.
            for (Kept& k : kept.files) {
                if (k.copy.has()) GiveUp(k.copy, NoCopyReason::NotSaved, ended.detail);
            }
        }
    }
    // The rest in the store's background work, which has the store's files to itself while
    // the run goes on; a stop waits for it. The pack, opened or not, is its to end.
    const bool open = packed && packed->ok() && !later.empty();
    // The list and the paths are captured by value because they outlive this call; only the
    // store's files are held by reference. This is queued even when no plain file waits, as the
    // list is written here and nowhere else.
    store.Later([&files, dir, pack, open, changing, later = std::move(later),
                 list = kept]() mutable {
        std::optional<FileOutcome> inPack;
        // Marks the pack as already begun, so the loop goes on adding to it instead of calling
        // BeginPack again.
        if (open) inPack = FileOutcome{};
        for (const Later& l : later) {
            StoredCopy& copy = list.files[l.file].copy;
            const std::string& source = list.files[l.file].source;
            // Begun only when a file needs it. A failed outcome stays in inPack, so the remaining
            // files are given up without another try.
            if (!inPack) inPack = files.BeginPack(pack);
            if (!inPack->ok()) {
                GiveUp(copy, NoCopyReason::NotSaved, inPack->detail);
                continue;
            }
            // Looked at before packing as well as after, so a file that has already changed costs
            // no compression and takes no space in the pack.
            if (!SameEntry(FileSystem::HostEntryAt(source), l.found)) {
                GiveUp(copy, NoCopyReason::Unreadable, changing);
                continue;
            }
            PackCopy(files, source, l.most, copy, changing);
            // Still the file the start found, all the while: its copy is the start's content.
            if (copy.has() && (!SameEntry(FileSystem::HostEntryAt(source), l.found) ||
                               copy.mtime != l.found.stamp.seconds ||
                               copy.mtimeNs != l.found.stamp.nanoseconds)) {
                GiveUp(copy, NoCopyReason::Unreadable, changing);
            }
        }
        std::vector<std::string> durable;
        if (inPack && inPack->ok()) {
            const FileOutcome ended = files.EndPack();
            if (ended.ok()) {
                durable.push_back(pack);
            } else {
                // This also covers the links packed during Keep, as they lie in the same pack.
                for (Kept& k : list.files) {
                    if (k.copy.has()) GiveUp(k.copy, NoCopyReason::NotSaved, ended.detail);
                }
            }
        }
        const std::string listPath = dir + "/" + std::string(kListName);
        // Formed only after the pack has ended, because a failure there turns copies into "nocopy"
        // lines.
        const std::string text = list.ToText();
        // Without the list nothing of the registry is compared: the stop says nothing of it.
        if (files.WriteStream(listPath, [&text](ByteSink& out) { out.Put(text); }, {},
                              CompressedFiles::Flush::Later).ok()) {
            durable.push_back(listPath);
        }
        // The list was written with its flush put off, so it is made durable here, in one call
        // with the pack ended above and their directory.
        files.MakeDurable(durable, {dir});
    });
    return kept;
}

std::optional<RegistryCopies> RegistryCopies::Read(const RunStore& store) {
    // No run, an unreadable list and one that fails to parse all give nullopt; the caller cannot
    // tell them apart.
    if (!store.HasRun()) return std::nullopt;
    ReadOutcome text = store.Files().ReadFile(store.Directory() + "/" + std::string(kListName),
                                              kMaxListBytes, Links::Refuse);
    if (!text.ok()) return std::nullopt;
    return Parse(text.bytes);
}

ReadOutcome RegistryCopies::ReadCopy(const RunStore& store, const Kept& kept,
                                     std::uint64_t maxBytes) {
    if (!kept.copy.has()) {
        ReadOutcome none;
        none.status = FileStatus::Missing;
        return none;
    }
    const CopyAt place(store.Directory() + "/" + std::string(kPackName), kept.copy.offset,
                       kept.copy.length);
    // The check covers the compressed bytes as they lie in the pack, so a damaged copy is refused
    // with its own status before the decompressor sees it.
    if (FileOutcome whole = store.Files().CheckCopy(place, kept.copy.frame); !whole.ok()) {
        ReadOutcome refused;
        refused.status = whole.status;
        refused.detail = whole.detail;
        return refused;
    }
    return store.Files().Decompress(place, kept.copy.content, maxBytes);
}

std::string RegistryCopies::ToText() const {
    std::string body = std::string(kHeader) + "\n";
    for (const Kept& k : files) {
        const StoredCopy& c = k.copy;
        if (c.has()) {
            // Twelve words with the tag, in the order Parse reads them by position; adding or
            // moving one means changing both. The copy's length is not written, as Parse takes it
            // from the frame size.
            body += "copy " + Hex(k.source) + " " + std::to_string(c.content.size) + " " +
                    ContentHash::ToHex(c.content.hash) + " " + std::to_string(c.frame.size) +
                    " " + ContentHash::ToHex(c.frame.hash) + " " + std::to_string(c.offset) +
                    " " + std::to_string(c.mtime) + " " + std::to_string(c.mtimeNs) + " " +
                    std::to_string(c.mode.mode) + " " + std::to_string(c.mode.uid) + " " +
                    std::to_string(c.mode.gid) + "\n";
        } else {
            // The reason is stored as its enum number, so renumbering NoCopyReason would change
            // the meaning of lists already written.
            body += "nocopy " + Hex(k.source) + " " +
                    std::to_string(static_cast<int>(c.missing)) + " " +
                    std::to_string(c.content.size) + " " + Hex(c.problem) + "\n";
        }
    }
    return body + std::string(kChecksum) + ContentHash::ToHex(ContentHash::Of(body)) + "\n";
}

std::optional<RegistryCopies> RegistryCopies::Parse(std::string_view text) {
    if (text.empty() || text.back() != '\n') return std::nullopt;
    // Finds the start of the last line by skipping the final newline. If that line is the only
    // one, the body is empty and the missing header refuses it at the end.
    std::size_t last = text.rfind('\n', text.size() - 2);
    last = last == std::string_view::npos ? 0 : last + 1;
    const std::string_view tail = text.substr(last, text.size() - 1 - last);
    std::uint64_t stored = 0;
    if (tail.substr(0, kChecksum.size()) != kChecksum ||
        !ContentHash::FromHex(tail.substr(kChecksum.size()), stored)) {
        return std::nullopt;
    }
    const std::string_view body = text.substr(0, last);
    if (ContentHash::Of(body) != stored) return std::nullopt;

    RegistryCopies list;
    std::size_t pos = 0;
    bool header = true;
    std::uint64_t packEnd = 0;
    while (pos < body.size()) {
        const std::size_t end = body.find('\n', pos);
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view line = body.substr(pos, end - pos);
        pos = end + 1;
        if (header) {
            if (line != kHeader) return std::nullopt;
            header = false;
            continue;
        }
        if (list.files.size() >= kMaxFiles) return std::nullopt;
        const std::vector<std::string_view> w = Words(line);
        Kept k;
        // Both kinds of record carry the source as their second word, so it is checked once here.
        // An empty line has a single word and is refused.
        std::optional<std::string> source = w.size() > 1 ? Unhex(w[1]) : std::nullopt;
        if (!source || !PlainPath(*source)) return std::nullopt;
        k.source = std::move(*source);
        // The exact word count comes first, which makes the fixed positions below valid to index.
        if (w[0] == "copy" && w.size() == 12) {
            auto size = Number<std::uint64_t>(w[2]);
            auto frameSize = Number<std::uint64_t>(w[4]);
            auto offset = Number<std::uint64_t>(w[6]);
            auto mtime = Number<std::int64_t>(w[7]);
            auto ns = Number<std::int32_t>(w[8]);
            auto mode = Number<std::uint32_t>(w[9]);
            auto uid = Number<std::uint32_t>(w[10]);
            auto gid = Number<std::uint32_t>(w[11]);
            std::uint64_t hash = 0, frameHash = 0;
            // One bad field refuses the whole list rather than this record alone. Nanoseconds must
            // stay within one second, and a frame cannot be empty.
            if (!size || !frameSize || !offset || !mtime || !ns || !mode || !uid || !gid ||
                !ContentHash::FromHex(w[3], hash) || !ContentHash::FromHex(w[5], frameHash) ||
                *frameSize == 0 || *offset != packEnd || *ns < 0 || *ns > 999'999'999) {
                return std::nullopt;
            }
            packEnd = *offset + *frameSize;
            k.copy.index = 1;
            k.copy.content = {*size, hash};
            k.copy.frame = {*frameSize, frameHash};
            k.copy.offset = *offset;
            k.copy.length = *frameSize;
            k.copy.mtime = *mtime;
            k.copy.mtimeNs = *ns;
            k.copy.mode = {*mode, *uid, *gid};
        } else if (w[0] == "nocopy" && w.size() == 5) {
            auto reason = Number<int>(w[2]);
            auto size = Number<std::uint64_t>(w[3]);
            auto problem = Unhex(w[4]);
            // The range is tested before the cast below, so a number outside these reasons never
            // becomes a NoCopyReason.
            if (!reason || *reason < static_cast<int>(NoCopyReason::TooLarge) ||
                *reason > static_cast<int>(NoCopyReason::NotSaved) || !size || !problem) {
                return std::nullopt;
            }
            k.copy.missing = static_cast<NoCopyReason>(*reason);
            k.copy.content.size = *size;
            k.copy.problem = std::move(*problem);
        } else {
            return std::nullopt;
        }
        list.files.push_back(std::move(k));
    }
    // Still set only when the body was empty. A header with no records after it is a valid list of
    // no files.
    if (header) return std::nullopt;
    return list;
}

}  // namespace tolmi
