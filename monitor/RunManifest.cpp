/*
 * Writes and reads a run's record as lines of blank-separated fields, closed by a checksum over
 * all lines before it. ToText passes free texts through Field, so that none brings a blank or line
 * feed of its own. Parse checks the last line and the hash first; ParseBody then takes the records
 * through Reader in the order ToText writes them. One record out of place, range or order gives up
 * the whole manifest. A changed record needs both sides changed, and a raised kVersion lets older
 * readers answer NewerVersion instead of Malformed.
 */
#include "monitor/RunManifest.h"

#include <charconv>
#include <optional>

#include "platform/ContentHash.h"

namespace tolmi {

namespace {

using namespace std::string_literals;

constexpr std::string_view kHeader = "TOLMI-RUN";
constexpr int kVersion = 1;
// The trailing blank belongs to the prefix Parse looks for, with the hex digits right after it.
// ToText cuts it off, since its `line` puts a blank between fields itself.
constexpr std::string_view kChecksum = "checksum ";

constexpr std::int32_t kMaxNs = 999'999'999;

// These words are part of the file format. ReasonOf searches through this same function, so a word
// is spelled in one place, but a new reason has to join the list there too or it can be written
// and not read back.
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
        case NoCopyReason::None:
            break;
    }
    return "";
}

// None is left out of the list, so the empty word is not taken for a reason.
std::optional<NoCopyReason> ReasonOf(std::string_view word) {
    for (NoCopyReason r :
         {NoCopyReason::TooLarge, NoCopyReason::RunLimit, NoCopyReason::SwitchedOff,
          NoCopyReason::Unreadable, NoCopyReason::NotSaved}) {
        if (word == ReasonWord(r)) return r;
    }
    return std::nullopt;
}

// Field and Unfield both go by this set; changing it alters which existing files can be read.
// Bytes from 0x80 up stay as they are, so CP932 and UTF-8 text is not widened.
bool NeedsEscape(unsigned char c) {
    return c <= 0x20 || c == 0x7F || c == '%';
}

std::string Field(std::string_view bytes) {
    // A lone "%" stands for the empty text, since Unfield refuses an empty field. It cannot be
    // mistaken for an escape, which has two digits after the sign: "a b%" becomes "a%20b%25".
    if (bytes.empty()) return "%";
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (NeedsEscape(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// Lower-case digits are refused because Field writes upper-case ones, which leaves each text a
// single spelling.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The inverse of Field; nullopt for anything Field would not have written.
std::optional<std::string> Unfield(std::string_view f) {
    if (f == "%") return std::string();
    if (f.empty()) return std::nullopt;
    std::string out;
    out.reserve(f.size());
    for (std::size_t i = 0; i < f.size(); ++i) {
        auto c = static_cast<unsigned char>(f[i]);
        if (c != '%') {
            if (NeedsEscape(c)) return std::nullopt;
            out += f[i];
            continue;
        }
        // Both digits have to be there: in "a%2" the sign is at 1 and the size is 3, so 1 + 2 >= 3
        // refuses it, while "%20" passes with 0 + 2 < 3.
        if (i + 2 >= f.size()) return std::nullopt;
        int hi = HexDigit(f[i + 1]);
        int lo = HexDigit(f[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        auto decoded = static_cast<unsigned char>(hi * 16 + lo);
        // An escape for a byte that needs none is refused: "%41" would give "A", which Field
        // writes plainly.
        if (!NeedsEscape(decoded)) return std::nullopt;
        out += static_cast<char>(decoded);
        i += 2;
    }
    return out;
}

// The whole field has to be a number that fits `Int`: "12x" fails on the end pointer, a value too
// large on the error code, and "-1" for an unsigned type since from_chars takes no minus there.
template <typename Int>
std::optional<Int> Number(std::string_view s) {
    Int value{};
    if (s.empty() || s.front() == '+') return std::nullopt;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Blanks are not merged: "a  b" gives "a", an empty part and "b", so a doubled blank upsets the
// field count. The parts look into the manifest's text and copy nothing.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    for (;;) {
        std::size_t blank = line.find(' ', begin);
        parts.push_back(
            line.substr(begin, blank == std::string_view::npos ? blank : blank - begin));
        if (blank == std::string_view::npos) return parts;
        begin = blank + 1;
    }
}

// A host path the store may hand back: absolute, no NUL, no empty, "." or ".." component.
bool PlainAbsolute(const std::string& path) {
    // Refuses the bare root and a trailing slash as well, so that the path ends in a file name.
    if (path.size() < 2 || path.front() != '/' || path.back() == '/') return false;
    if (path.find('\0') != std::string::npos) return false;
    std::size_t begin = 1;
    for (;;) {
        std::size_t slash = path.find('/', begin);
        std::string_view part = std::string_view(path).substr(
            begin, slash == std::string::npos ? std::string::npos : slash - begin);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        begin = slash + 1;
    }
}

// Expects a path with a slash in it, which PlainAbsolute has made sure of for both callers' paths;
// "/d/f" gives "/d".
std::string_view DirectoryOf(std::string_view path) {
    return path.substr(0, path.rfind('/'));
}

// Reads the records of a manifest whose checksum has held.
class Reader {
  public:
    explicit Reader(std::string_view body) : body_(body) {}

    // The next line's tag and fields.
    std::optional<std::vector<std::string_view>> Line() {
        if (pos_ >= body_.size()) return std::nullopt;
        std::size_t end = body_.find('\n', pos_);
        // A line counts only with its line feed; a rest without one is left unread, and AtEnd then
        // stays false.
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view line = body_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return Split(line);
    }

    // The fields of the next line, which must carry `tag` and exactly `fields` fields.
    std::optional<std::vector<std::string_view>> Next(std::string_view tag, std::size_t fields) {
        auto parts = Line();
        if (!parts || !Is(*parts, tag, fields)) return std::nullopt;
        parts->erase(parts->begin());
        return parts;
    }

    static bool Is(const std::vector<std::string_view>& parts, std::string_view tag,
                   std::size_t fields) {
        // The tag is itself a part, hence one more than the fields.
        return parts.size() == fields + 1 && parts[0] == tag;
    }

    bool AtEnd() const { return pos_ == body_.size(); }

  private:
    std::string_view body_;
    std::size_t pos_ = 0;
};

std::optional<RunManifest> ParseBody(std::string_view body, bool& newer) {
    Reader r(body);
    RunManifest m;
    auto header = r.Next(kHeader, 1);
    if (!header) return std::nullopt;
    auto version = Number<int>((*header)[0]);
    if (!version) return std::nullopt;
    if (*version != kVersion) {
        // Only a larger version sets `newer`; a smaller one is reported as Malformed.
        newer = *version > kVersion;
        return std::nullopt;
    }

    auto state = r.Next("state", 1);
    if (!state) return std::nullopt;
    if ((*state)[0] == "open") {
        m.state = RunState::Open;
    } else if ((*state)[0] == "stopped") {
        m.state = RunState::Stopped;
    } else {
        return std::nullopt;
    }

    // Each step reads only if the one before it succeeded, so an empty `complete` covers a failure
    // anywhere in the chain, and the dereferences below are sound once it holds.
    auto pattern = r.Next("pattern", 1);
    auto start = pattern ? r.Next("start", 2) : std::nullopt;
    auto stop = start ? r.Next("stop", 1) : std::nullopt;
    auto stamps = stop ? r.Next("stamps", 4) : std::nullopt;
    auto limits = stamps ? r.Next("limits", 3) : std::nullopt;
    auto complete = limits ? r.Next("complete", 1) : std::nullopt;
    if (!complete) return std::nullopt;
    auto patternText = Unfield((*pattern)[0]);
    auto startSeconds = Number<std::int64_t>((*start)[0]);
    auto startText = Unfield((*start)[1]);
    auto stopText = Unfield((*stop)[0]);
    auto enabled = Number<int>((*limits)[0]);
    auto perFile = Number<std::uint64_t>((*limits)[1]);
    auto perRun = Number<std::uint64_t>((*limits)[2]);
    auto whole = Number<int>((*complete)[0]);
    if (!patternText || !startSeconds || !startText || !stopText || !enabled || !perFile ||
        !perRun || (*enabled != 0 && *enabled != 1) || !whole || (*whole != 0 && *whole != 1)) {
        return std::nullopt;
    }
    m.complete = *whole == 1;
    m.pattern = *patternText;
    m.startSeconds = *startSeconds;
    m.startTime = *startText;
    m.stopTime = *stopText;
    m.limits = {*enabled == 1, *perFile, *perRun};
    for (std::size_t i = 0; i < m.backupStamps.size(); ++i) {
        auto stamp = Unfield((*stamps)[i]);
        if (!stamp) return std::nullopt;
        m.backupStamps[i] = *stamp;
    }

    auto entries = r.Next("entries", 1);
    if (!entries) return std::nullopt;
    auto count = Number<std::size_t>((*entries)[0]);
    // Each entry takes two lines of at least a dozen bytes: a count beyond that is damage,
    // not a reason to reserve memory.
    if (!count || *count > body.size() / 16) return std::nullopt;
    m.entries.reserve(*count);
    m.copies.reserve(*count);
    // Copies are numbered 1, 2, 3 in the order of their entries, with no number spent on an entry
    // without a copy. Index 0 is thus free to mean that no copy was stored.
    std::uint32_t nextCopy = 1;
    for (std::size_t i = 0; i < *count; ++i) {
        auto e = r.Next("entry", 7);
        if (!e) return std::nullopt;
        auto mtime = Number<std::int64_t>((*e)[0]);
        auto ns = Number<std::int32_t>((*e)[1]);
        auto exact = Number<int>((*e)[2]);
        auto device = Number<std::uint64_t>((*e)[3]);
        auto inode = Number<std::uint64_t>((*e)[4]);
        auto name = Unfield((*e)[5]);
        auto host = Unfield((*e)[6]);
        // The checks run on the decoded texts, because an escape such as "%00" can bring in a byte
        // that the raw line does not show.
        if (!mtime || !ns || *ns < 0 || *ns > kMaxNs || !exact || (*exact != 0 && *exact != 1) ||
            !device || !inode || !name || name->empty() || name->find('\0') != std::string::npos ||
            !host || !PlainAbsolute(*host)) {
            return std::nullopt;
        }
        StoredEntry entry{*name, *host, *mtime, *ns, *exact == 1, *device, *inode};
        if (!m.entries.empty()) {
            const StoredEntry& prev = m.entries.back();
            // Comparing with the entry before is enough to hold all entries to one directory.
            if (DirectoryOf(prev.hostPath) != DirectoryOf(entry.hostPath)) return std::nullopt;
            int c = CompareNames(prev.name, entry.name);
            // Names descend, and case twins of one name descend by host path: b before a passes, a
            // before b is refused. An entry equal to the last in both gives 0 and is refused, so
            // no file is listed twice.
            if (c < 0 || (c == 0 && CompareNames(prev.hostPath, entry.hostPath) <= 0))
                return std::nullopt;
        }
        m.entries.push_back(std::move(entry));

        StoredCopy copy;
        // The entry's second line tells of its copy. Exactly one StoredCopy is added per entry,
        // which keeps `copies[i]` the partner of `entries[i]`.
        auto line = r.Line();
        if (!line) return std::nullopt;
        const std::vector<std::string_view>& c = *line;
        if (Reader::Is(c, "copy", 6)) {
            auto index = Number<std::uint32_t>(c[1]);
            auto size = Number<std::uint64_t>(c[2]);
            std::uint64_t hash = 0;
            bool hashOk = ContentHash::FromHex(c[3], hash);
            auto cmtime = Number<std::int64_t>(c[4]);
            auto cns = Number<std::int32_t>(c[5]);
            auto changed = Number<int>(c[6]);
            // A number that skips or repeats is refused: after copy 1 only copy 2 will do, even
            // with entries without a copy in between.
            if (!index || *index != nextCopy || !size || !hashOk || !cmtime || !cns || *cns < 0 ||
                *cns > kMaxNs || !changed || (*changed != 0 && *changed != 1)) {
                return std::nullopt;
            }
            ++nextCopy;
            copy.index = *index;
            copy.content = {*size, hash};
            copy.mtime = *cmtime;
            copy.mtimeNs = *cns;
            copy.timeChanged = *changed == 1;
        } else if (Reader::Is(c, "nocopy", 3)) {
            auto reason = ReasonOf(c[1]);
            auto size = Number<std::uint64_t>(c[2]);
            auto problem = Unfield(c[3]);
            if (!reason || !size || !problem) return std::nullopt;
            copy.missing = *reason;
            copy.content.size = *size;
            copy.problem = *problem;
        } else {
            return std::nullopt;
        }
        m.copies.push_back(std::move(copy));
    }

    auto unreadable = r.Next("unreadable", 1);
    if (!unreadable) return std::nullopt;
    auto unreadableCount = Number<std::size_t>((*unreadable)[0]);
    if (!unreadableCount || *unreadableCount > body.size() / 8) return std::nullopt;
    for (std::size_t i = 0; i < *unreadableCount; ++i) {
        auto n = r.Next("name", 1);
        if (!n) return std::nullopt;
        auto name = Unfield((*n)[0]);
        // A name of the directory, as the search gave it: never a path of its own.
        if (!name || name->empty() || name->find_first_of("/\0"s) != std::string::npos)
            return std::nullopt;
        // These names ascend strictly, unlike the entries, and a repeated name fails too. ToText
        // writes them as they stand, so whoever fills the list has to keep it sorted and free of
        // duplicates.
        if (!m.unreadable.empty() && !(m.unreadable.back() < *name)) return std::nullopt;
        m.unreadable.push_back(std::move(*name));
    }
    // Records left over after the counted names mean that a count and its lines disagree.
    if (!r.AtEnd()) return std::nullopt;
    return m;
}

}  // namespace

std::string RunManifest::ToText() const {
    std::string out;
    // The fields are views, often of temporaries such as a std::to_string result. Those live until
    // the end of the calling statement, so the list has to be written in the call itself and not
    // kept in a variable.
    auto line = [&out](std::initializer_list<std::string_view> fields) {
        bool first = true;
        for (std::string_view f : fields) {
            if (!first) out += ' ';
            out += f;
            first = false;
        }
        out += '\n';
    };
    line({kHeader, std::to_string(kVersion)});
    line({"state", state == RunState::Open ? "open" : "stopped"});
    line({"pattern", Field(pattern)});
    line({"start", std::to_string(startSeconds), Field(startTime)});
    line({"stop", Field(stopTime)});
    line({"stamps", Field(backupStamps[0]), Field(backupStamps[1]), Field(backupStamps[2]),
          Field(backupStamps[3])});
    line({"limits", limits.enabled ? "1" : "0", std::to_string(limits.perFile),
          std::to_string(limits.perRun)});
    line({"complete", complete ? "1" : "0"});
    line({"entries", std::to_string(entries.size())});
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const StoredEntry& e = entries[i];
        line({"entry", std::to_string(e.mtime), std::to_string(e.mtimeNs), e.exactName ? "1" : "0",
              std::to_string(e.device), std::to_string(e.inode), Field(e.name), Field(e.hostPath)});
        // Stands in where `copies` is shorter than `entries`, so that every entry still gets the
        // second line ParseBody asks for.
        static const StoredCopy kNone = [] {
            StoredCopy none;
            none.missing = NoCopyReason::NotSaved;
            return none;
        }();
        const StoredCopy& c = i < copies.size() ? copies[i] : kNone;
        // The index is written as it stands; ParseBody later accepts only the unbroken sequence
        // from 1.
        if (c.has() && c.index != 0) {
            line({"copy", std::to_string(c.index), std::to_string(c.content.size),
                  ContentHash::ToHex(c.content.hash), std::to_string(c.mtime),
                  std::to_string(c.mtimeNs), c.timeChanged ? "1" : "0"});
        } else {
            // Content that was taken but has no index was not stored, and is written as
            // "not-saved" so that no reader looks for it.
            NoCopyReason why = c.has() ? NoCopyReason::NotSaved : c.missing;
            line({"nocopy", ReasonWord(why), std::to_string(c.content.size), Field(c.problem)});
        }
    }
    line({"unreadable", std::to_string(unreadable.size())});
    for (const std::string& n : unreadable) line({"name", Field(n)});
    // The hash is worked out before `line` appends anything, so it covers the text up to the start
    // of this line, the same stretch Parse calls `body`.
    line({kChecksum.substr(0, kChecksum.size() - 1), ContentHash::ToHex(ContentHash::Of(out))});
    return out;
}

ManifestRead RunManifest::Parse(std::string_view text) {
    ManifestRead result;
    // The checksum line is the last one; a manifest cut anywhere before its end has none.
    if (text.empty() || text.back() != '\n') {
        result.problem = ManifestProblem::Truncated;
        return result;
    }
    // Begins before the closing line feed to find the one that ends the line above. In
    // "ab\nchecksum x\n", 14 bytes, the search from 12 finds 2, and the last line starts at 3. For
    // a text of one line feed the subtraction wraps round to a search of the whole text; the last
    // line comes out empty and the answer is Truncated.
    std::size_t lastStart = text.rfind('\n', text.size() - 2);
    lastStart = lastStart == std::string_view::npos ? 0 : lastStart + 1;
    std::string_view last = text.substr(lastStart, text.size() - 1 - lastStart);
    std::uint64_t stored = 0;
    if (last.substr(0, kChecksum.size()) != kChecksum ||
        !ContentHash::FromHex(last.substr(kChecksum.size()), stored)) {
        result.problem = ManifestProblem::Truncated;
        return result;
    }
    std::string_view body = text.substr(0, lastStart);
    // Checked before any record is read, so that damage is reported as ChecksumWrong, and
    // Malformed is left for a text whose hash holds but whose records do not.
    if (ContentHash::Of(body) != stored) {
        result.problem = ManifestProblem::ChecksumWrong;
        return result;
    }
    bool newer = false;
    std::optional<RunManifest> m = ParseBody(body, newer);
    if (!m) {
        result.problem = newer ? ManifestProblem::NewerVersion : ManifestProblem::Malformed;
        return result;
    }
    result.manifest = std::move(*m);
    return result;
}

}  // namespace tolmi
