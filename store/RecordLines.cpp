/*
 * Turns arbitrary bytes into fields free of blanks and line breaks, turns them back, and closes a
 * text of such lines with a checksum. Since AppendField escapes both separators, a file can be cut
 * into lines and fields before anything is decoded. A reader calls UnsealRecords first and decodes
 * fields last; a writer appends its fields and calls SealRecords once the body is complete.
 */
#include "store/RecordLines.h"

#include "platform/ContentHash.h"

namespace tolmi::record_lines {

void AppendField(std::string& out, std::string_view bytes) {
    if (bytes.empty()) {
        out += '%';
        return;
    }
    static const char kHex[] = "0123456789ABCDEF";
    // Runs of plain bytes go in one piece: a manifest holds a million names.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (!NeedsEscape(c)) continue;
        // "a b%" goes out as "a", "%20", "b", "%25". Each escape first flushes the plain bytes
        // before it, and the append after the loop takes the tail.
        out.append(bytes.data() + plain, i - plain);
        const char escape[3] = {'%', kHex[c >> 4], kHex[c & 15]};
        out.append(escape, 3);
        plain = i + 1;
    }
    out.append(bytes.data() + plain, bytes.size() - plain);
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes field `f` into `out`, which holds f.size() bytes and may be f's own place; how
// many bytes it decoded to.
std::optional<std::size_t> DecodeField(std::string_view f, char* out) {
    if (f == "%") return 0;
    if (f.empty()) return std::nullopt;
    // Most fields hold no escape at all: checked and taken in one piece.
    std::size_t plain = 0;
    while (plain < f.size() && !NeedsEscape(static_cast<unsigned char>(f[plain]))) ++plain;
    // When decoding in place the prefix already lies where it belongs. Later writes cannot
    // overtake the reading either, since three bytes become one and n stays at or behind i.
    if (out != f.data()) f.copy(out, plain);
    if (plain == f.size()) return plain;
    std::size_t n = plain;
    for (std::size_t i = plain; i < f.size(); ++i) {
        auto c = static_cast<unsigned char>(f[i]);
        if (c != '%') {
            if (NeedsEscape(c)) return std::nullopt;
            out[n++] = f[i];
            continue;
        }
        // An escape needs two digits after it: "%2" at the end of a field is refused here.
        if (i + 2 >= f.size()) return std::nullopt;
        int hi = HexDigit(f[i + 1]);
        int lo = HexDigit(f[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        auto decoded = static_cast<unsigned char>(hi * 16 + lo);
        // "%41" is refused, because AppendField writes "A" as itself; with upper-case digits only,
        // each value keeps a single spelling.
        if (!NeedsEscape(decoded)) return std::nullopt;
        out[n++] = static_cast<char>(decoded);
        i += 2;
    }
    return n;
}

}  // namespace

std::optional<std::string> Unfield(std::string_view f) {
    std::string out(f.size(), '\0');
    const std::optional<std::size_t> n = DecodeField(f, out.data());
    if (!n) return std::nullopt;
    out.resize(*n);
    return out;
}

std::optional<std::string_view> UnfieldView(std::string_view f, char*& spare) {
    if (f == "%") return std::string_view();
    std::size_t plain = 0;
    while (plain < f.size() && !NeedsEscape(static_cast<unsigned char>(f[plain]))) ++plain;
    if (plain == f.size() && !f.empty()) return f;
    const std::optional<std::size_t> n = DecodeField(f, spare);
    if (!n) return std::nullopt;
    const std::string_view decoded(spare, *n);
    // Moved only after a successful decode, so the next escaped field lands behind this one and
    // earlier views stay intact.
    spare += *n;
    return decoded;
}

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

ManifestProblem UnsealRecords(std::string_view text, std::string_view& body) {
    // The checksum line is the last one; a file cut anywhere before its end has none.
    if (text.empty() || text.back() != '\n') return ManifestProblem::Truncated;
    // For a text of just "\n" the start position wraps to npos, the search finds that same
    // newline, and the empty last line is refused below.
    std::size_t lastStart = text.rfind('\n', text.size() - 2);
    lastStart = lastStart == std::string_view::npos ? 0 : lastStart + 1;
    std::string_view last = text.substr(lastStart, text.size() - 1 - lastStart);
    std::uint64_t stored = 0;
    if (last.substr(0, kChecksum.size()) != kChecksum ||
        !ContentHash::FromHex(last.substr(kChecksum.size()), stored)) {
        return ManifestProblem::Truncated;
    }
    body = text.substr(0, lastStart);
    if (ContentHash::Of(body) != stored) return ManifestProblem::ChecksumWrong;
    return ManifestProblem::None;
}

std::string SealRecords(std::string body) {
    // Taken before the checksum line is appended to the same string, as UnsealRecords hashes only
    // what precedes that line.
    const std::uint64_t hash = ContentHash::Of(body);
    body += kChecksum;
    body += ContentHash::ToHex(hash);
    body += '\n';
    return body;
}

RecordWriter& RecordWriter::Field(std::string_view bytes) {
    Blank();
    AppendField(text_, bytes);
    return *this;
}

RecordWriter& RecordWriter::List(std::string_view tag, const std::vector<std::string>& items) {
    Word(tag).Number(items.size());
    for (const std::string& item : items) Field(item);
    return EndLine();
}

}  // namespace tolmi::record_lines
