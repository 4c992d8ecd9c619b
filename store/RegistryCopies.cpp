#include "store/RegistryCopies.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "monitor/StoreLimits.h"
#include "monitor/Texts.h"
#include "platform/ContentHash.h"
#include "store/RunStore.h"

namespace tolmi {

namespace {

constexpr std::string_view kHeader = "TOLMI-REGISTRY 1";
constexpr std::string_view kChecksum = "checksum ";
// A list names three files: anything longer is no list of ours.
constexpr std::uint64_t kMaxListBytes = 64 * 1024;
constexpr std::size_t kMaxFiles = 16;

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
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t blank = line.find(' ', begin);
        words.push_back(line.substr(begin, blank == std::string_view::npos ? blank : blank - begin));
        if (blank == std::string_view::npos) return words;
        begin = blank + 1;
    }
}

// A host path the list may hand back: absolute, without NUL.
bool PlainPath(const std::string& path) {
    return path.size() > 1 && path.front() == '/' && path.find('\0') == std::string::npos;
}

}  // namespace

bool RegistryCopies::IsOwnedName(std::string_view name) {
    return name == kPackName || name == kListName;
}

RegistryCopies RegistryCopies::Keep(RunStore& store, const std::vector<std::string>& sources,
                                    std::uint64_t room, const std::function<void()>& tick) {
    RegistryCopies kept;
    CompressedFiles& files = store.Files();
    const std::string pack = store.Directory() + "/" + std::string(kPackName);
    std::optional<FileOutcome> packed;
    std::uint64_t used = 0;
    bool anyCopy = false;
    for (const std::string& source : sources) {
        Kept& k = kept.files.emplace_back();
        k.source = source;
        const std::uint64_t left = room - std::min(used, room);
        if (left < StoreLimits::kBlock) {
            k.copy.missing = NoCopyReason::RunLimit;
            continue;
        }
        const std::uint64_t most = left / StoreLimits::kBlock * StoreLimits::kBlock;
        if (!packed) packed = files.BeginPack(pack);
        CompressOutcome out;
        if (packed->ok()) {
            out = files.AddToPack(source, most);
            // Wine may be writing the file back right now: one more try before it is given up.
            if (out.status == FileStatus::Changed) out = files.AddToPack(source, most);
        } else {
            out.status = FileStatus::WriteFailed;
            out.detail = packed->detail;
        }
        if (tick) tick();
        switch (out.status) {
            case FileStatus::Ok:
                k.copy.index = 1;
                k.copy.offset = out.offset;
                k.copy.length = out.length;
                k.copy.content = out.content;
                k.copy.frame = out.frame;
                k.copy.mtime = out.mtime;
                k.copy.mtimeNs = out.mtimeNs;
                k.copy.mode = out.mode;
                used += StoreLimits::OnDisk(out.content.size);
                anyCopy = true;
                break;
            case FileStatus::TooLarge:
                k.copy.missing = NoCopyReason::RunLimit;
                k.copy.content.size = out.content.size;
                break;
            case FileStatus::WriteFailed:
                k.copy.missing = NoCopyReason::NotSaved;
                k.copy.problem = out.detail;
                break;
            case FileStatus::Changed:
                k.copy.missing = NoCopyReason::Unreadable;
                k.copy.problem = T().storeKeptChanging;
                break;
            default:
                k.copy.missing = NoCopyReason::Unreadable;
                k.copy.problem = out.detail;
                break;
        }
    }
    std::vector<std::string> durable;
    if (packed && packed->ok()) {
        const FileOutcome ended = files.EndPack();
        if (!ended.ok()) {
            for (Kept& k : kept.files) {
                if (!k.copy.has()) continue;
                k.copy = StoredCopy{};
                k.copy.missing = NoCopyReason::NotSaved;
                k.copy.problem = ended.detail;
            }
        } else if (anyCopy) {
            durable.push_back(pack);
        }
    }
    const std::string list = store.Directory() + "/" + std::string(kListName);
    const std::string text = kept.ToText();
    const FileOutcome written = files.WriteStream(
        list, [&text](ByteSink& out) { out.Put(text); }, tick, CompressedFiles::Flush::Later);
    if (!written.ok()) {
        // Without its list the pack is never read: every copy is as good as lost.
        for (Kept& k : kept.files) {
            k.copy = StoredCopy{};
            k.copy.missing = NoCopyReason::NotSaved;
            k.copy.problem = written.detail;
        }
    } else {
        durable.push_back(list);
    }
    store.PutOnDiskLater(std::move(durable));
    return kept;
}

std::optional<RegistryCopies> RegistryCopies::Read(const RunStore& store) {
    if (!store.HasRun()) return std::nullopt;
    ReadOutcome text = store.Files().ReadFile(store.Directory() + "/" + std::string(kListName),
                                              kMaxListBytes, Links::Refuse);
    if (!text.ok()) return std::nullopt;
    return Parse(text.bytes);
}

const RegistryCopies::Kept* RegistryCopies::Find(const std::string& source) const {
    for (const Kept& k : files) {
        if (k.source == source) return &k;
    }
    return nullptr;
}

CopyAt RegistryCopies::PlaceOf(const RunStore& store, const StoredCopy& copy) {
    return CopyAt(store.Directory() + "/" + std::string(kPackName), copy.offset, copy.length);
}

ReadOutcome RegistryCopies::ReadCopy(const RunStore& store, const Kept& kept,
                                     std::uint64_t maxBytes) {
    if (!kept.copy.has()) {
        ReadOutcome none;
        none.status = FileStatus::Missing;
        return none;
    }
    const CopyAt place = PlaceOf(store, kept.copy);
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
            body += "copy " + Hex(k.source) + " " + std::to_string(c.content.size) + " " +
                    ContentHash::ToHex(c.content.hash) + " " + std::to_string(c.frame.size) +
                    " " + ContentHash::ToHex(c.frame.hash) + " " + std::to_string(c.offset) +
                    " " + std::to_string(c.mtime) + " " + std::to_string(c.mtimeNs) + " " +
                    std::to_string(c.mode.mode) + " " + std::to_string(c.mode.uid) + " " +
                    std::to_string(c.mode.gid) + "\n";
        } else {
            body += "nocopy " + Hex(k.source) + " " +
                    std::to_string(static_cast<int>(c.missing)) + " " +
                    std::to_string(c.content.size) + " " + Hex(c.problem) + "\n";
        }
    }
    return body + std::string(kChecksum) + ContentHash::ToHex(ContentHash::Of(body)) + "\n";
}

std::optional<RegistryCopies> RegistryCopies::Parse(std::string_view text) {
    if (text.empty() || text.back() != '\n') return std::nullopt;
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
        std::optional<std::string> source = w.size() > 1 ? Unhex(w[1]) : std::nullopt;
        if (!source || !PlainPath(*source)) return std::nullopt;
        k.source = std::move(*source);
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
    if (header) return std::nullopt;
    return list;
}

}  // namespace tolmi
