#include "platform/Text.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

#include "platform/TextValidity.h"

namespace tolmi::text {

bool IsTrailByte(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto c = static_cast<unsigned char>(out[i]);
        if (IsLeadByte(c)) {
            ++i;  // the trail byte may look like a capital letter (0x41 in "ア")
        } else if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto c = static_cast<unsigned char>(out[i]);
        if (IsLeadByte(c)) {
            ++i;  // the trail byte may look like a small letter (0x61 in "ヂ")
        } else if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

std::string TrimRight(std::string_view s) {
    // A blank is always a single byte: 0x20 is never a trail byte in CP932.
    std::size_t end = s.size();
    while (end > 0 && s[end - 1] == ' ') --end;
    return std::string(s.substr(0, end));
}

std::string TrimLeft(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size() && s[begin] == ' ') ++begin;
    return std::string(s.substr(begin));
}

std::size_t LastBackslash(std::string_view s) {
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (IsLeadByte(c)) {
            ++i;
        } else if (c == '\\') {
            found = i;
        }
    }
    return found;
}

std::string CutToBytes(std::string_view s, std::size_t capacity) {
    if (s.size() <= capacity) return std::string(s);
    std::size_t i = 0;
    while (i < capacity) {
        std::size_t width = IsLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
        if (i + width > capacity) break;
        i += width;
    }
    return std::string(s.substr(0, i));
}

std::size_t CharCount(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i, ++n) {
        if (IsLeadByte(static_cast<unsigned char>(s[i]))) ++i;
    }
    return n;
}

namespace {

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using Converter = std::unique_ptr<void, IconvCloser>;

bool IsAscii(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Converts one character at a time on failure, so that one bad character costs only
// itself. Returns false when some input had to be replaced.
bool Convert(iconv_t cd, std::string_view in, std::string& out, std::string_view replacement,
             bool inputIsUtf8) {
    bool exact = true;
    out.clear();
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[1024];
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (srcLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (rc != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: skip one input character and put the replacement.
        exact = false;
        out.append(replacement);
        std::size_t skip = 1;
        auto c = static_cast<unsigned char>(*src);
        if (inputIsUtf8) {
            if (c >= 0xF0 && c <= 0xF4) skip = 4;
            else if (c >= 0xE0) skip = 3;
            else if (c >= 0xC2 && c < 0xE0) skip = 2;
            // A lead byte followed by something that is not a continuation byte is
            // skipped alone.
            for (std::size_t k = 1; k < skip; ++k) {
                if (k >= srcLeft || (static_cast<unsigned char>(src[k]) & 0xC0) != 0x80) {
                    skip = 1;
                    break;
                }
            }
        } else if (IsLeadByte(c) && srcLeft >= 2) {
            skip = 2;
        }
        if (skip > srcLeft) skip = srcLeft;
        src += skip;
        srcLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return exact;
}

iconv_t ToUtf8Converter() {
    thread_local Converter cd(iconv_open("UTF-8", "CP932"));
    return static_cast<iconv_t>(cd.get());
}

iconv_t FromUtf8Converter() {
    thread_local Converter cd(iconv_open("CP932", "UTF-8"));
    return static_cast<iconv_t>(cd.get());
}

}  // namespace

std::string ToUtf8(std::string_view cp932, bool* exact) {
    if (IsAscii(cp932)) {
        if (exact) *exact = true;
        return std::string(cp932);
    }
    std::string out;
    bool ok = Convert(ToUtf8Converter(), cp932, out, "\xEF\xBF\xBD", false);
    if (exact) *exact = ok;
    return out;
}

std::string FromUtf8(std::string_view utf8, bool* exact) {
    if (IsAscii(utf8)) {
        if (exact) *exact = true;
        return std::string(utf8);
    }
    std::string out;
    bool ok = Convert(FromUtf8Converter(), utf8, out, "?", true);
    if (exact) *exact = ok;
    return out;
}

namespace {

std::size_t Utf8Length(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

bool NoDosNameHolds(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' ||
           c == '"' || c == '<' || c == '>' || c == '|';
}

// Character by character, so that only the characters without an exact form are replaced.
// The iconv table converts some characters one way only (U+00A3 to 0x8192, which reads
// back as U+FFE1); a character counts as exact only when it comes back unchanged.
std::string ExactCharactersOf(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t length = Utf8Length(static_cast<unsigned char>(utf8[i]));
        std::string_view ch = utf8.substr(i, length);
        bool exact = false;
        std::string cp932 = FromUtf8(ch, &exact);
        out += exact && ToUtf8(cp932) == ch ? cp932 : std::string("?");
        i += length;
    }
    return out;
}

}  // namespace

bool IsValidCp932(std::string_view bytes) {
    bool exact = true;
    ToUtf8(bytes, &exact);
    return exact;
}

std::string DosNameOfHostName(std::string_view hostName, bool* exact) {
    bool ok = true;
    std::string name;
    if (IsAscii(hostName)) {
        name = std::string(hostName);
    } else if (IsValidUtf8(hostName)) {
        name = FromUtf8(hostName, &ok);
        if (!ok || ToUtf8(name) != hostName) {
            ok = false;
            name = ExactCharactersOf(hostName);
        }
    } else if (IsValidCp932(hostName)) {
        name = std::string(hostName);
    } else {
        ok = false;
        name = FromUtf8(hostName);
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        if (IsLeadByte(c) && i + 1 < name.size()) {
            ++i;
        } else if (NoDosNameHolds(c)) {
            name[i] = '?';
            ok = false;
        }
    }
    if (exact) *exact = ok;
    return name;
}

bool EndsInSeparator(std::string_view directory) {
    if (directory.empty()) return false;
    // "/" is below the trail-byte range; a final 0x5C may be the second byte of "ソ".
    return directory.back() == '/' || LastBackslash(directory) + 1 == directory.size();
}

std::string JoinPath(std::string_view directory, std::string_view name) {
    std::string out(directory);
    bool dirEnds = EndsInSeparator(directory);
    bool nameBegins = !name.empty() && name.front() == '\\';
    if (dirEnds && nameBegins) {
        name.remove_prefix(1);
    } else if (!dirEnds && !nameBegins && !directory.empty()) {
        out += '\\';
    }
    out.append(name);
    return out;
}

}  // namespace tolmi::text
