/*
 * Turns registry diffs into the bytes of one .reg file. A first pass over the changes settles the
 * form, since a single non-ASCII key, name or string makes the whole file Unicode. A second pass
 * writes the text hive by hive in UTF-8, with RegData rendering the data, and only the finished
 * text is converted to UTF-16LE. The second pass leans on the diff's order: a key's changes stand
 * together, and a removed key comes before its values.
 */
#include "platform/Text.h"
#include "registry/RegistryExport.h"

#include <cstdio>

#include "registry/RegistryValueData.h"

namespace tolmi::registry {

namespace {

using Kind = RegistryChange::Kind;

std::string Quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + '"';
}

std::string ValueName(const RegistryChange& c) { return c.defaultValue ? "@" : Quoted(c.value); }

// Testing bytes is enough: in UTF-8 every byte of a non-ASCII character is 0x80 or above.
bool Ascii(std::string_view utf8) {
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A string's code units without the terminating NUL; false for data that is no string.
bool StringUnits(const RegistryValueData& value, std::u16string* units) {
    if (value.type != kRegSz && value.type != kRegExpandSz && value.type != kRegMultiSz) return false;
    if (value.bytes.size() % 2 != 0) return false;
    units->clear();
    for (std::size_t i = 0; i + 1 < value.bytes.size(); i += 2)
        *units += static_cast<char16_t>(value.bytes[i] | (value.bytes[i + 1] << 8));
    // Only one NUL goes; those between the parts of a multi-string stay in `units`.
    if (!units->empty() && units->back() == u'\0') units->pop_back();
    return true;
}

bool NeedsUnicode(const RegistryChange& c) {
    if (!Ascii(c.key) || !Ascii(c.value)) return true;
    // A removal writes only the name and "-", so its old data has no say. Data that does not
    // decode is left out later and does not count either.
    if (c.kind == RegistryChange::Kind::ValueRemoved || c.after.empty()) return false;
    RegistryValueData value = RegistryValueData::Decode(c.after);
    std::u16string units;
    if (!value.ok || !StringUnits(value, &units)) return false;
    for (char16_t u : units)
        if (u >= 0x80) return true;
    return false;
}

// Two bytes 41 00 of type 2 give "hex(2):41,00"; no bytes give the bare prefix. The buffers fit
// the longest case: eight hex digits of type, and a comma with two digits.
std::string HexBytes(std::uint32_t type, const std::vector<std::uint8_t>& bytes) {
    std::string out;
    if (type == kRegBinary) {
        out = "hex:";
    } else {
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "hex(%x):", type);
        out = prefix;
    }
    char byte[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", bytes[i]);
        out += byte;
    }
    return out;
}

// The data in .reg syntax; empty when it cannot be written exactly.
std::string RegData(std::string_view wineData, bool unicode) {
    RegistryValueData value = RegistryValueData::Decode(wineData);
    if (!value.ok) return {};
    // Wine's "dword:" text is already .reg syntax. A dword stored in another spelling is no string
    // and falls through to hex bytes.
    if (value.type == kRegDword && wineData.substr(0, 6) == "dword:") return std::string(wineData);
    std::u16string units;
    if (!StringUnits(value, &units)) return HexBytes(value.type, value.bytes);
    // Only a plain string has a quoted form, and a control character, such as a line break or an
    // inner NUL, sends it to hex as well.
    bool quotable = value.type == kRegSz;
    for (char16_t u : units)
        if (u < 0x20 || u == 0x7F) quotable = false;
    if (quotable) return Quoted(value.text);
    if (unicode) return HexBytes(value.type, value.bytes);
    // One ANSI byte a character, ASCII only here, with a one-byte terminator.
    std::vector<std::uint8_t> ansi(units.begin(), units.end());
    // Puts back the terminator StringUnits took off. An expandable "A", stored as 41 00 00 00,
    // becomes "hex(2):41,00" here but keeps its four bytes in the Unicode form.
    ansi.push_back(0);
    return HexBytes(value.type, ansi);
}

std::string Utf16LeWithMark(std::string_view utf8) {
    std::string out = "\xff\xfe";
    for (char16_t u : text::Utf8ToUtf16(utf8)) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

}  // namespace

std::string RootKeyName(std::string_view relativeTo) {
    std::string root = FoldCase(relativeTo);
    if (root == "registry\\machine") return "HKEY_LOCAL_MACHINE";
    // Must be tested before the general user prefix, which matches this root too and would turn it
    // into HKEY_CURRENT_USER.
    if (root == "registry\\user\\.default") return "HKEY_USERS\\.Default";
    if (root.rfind("registry\\user\\", 0) == 0) return "HKEY_CURRENT_USER";
    return {};
}

RegistryExport RegistryExport::Of(const RegistryDiffResult& diff, std::string_view relativeTo) {
    return Of(std::vector<Hive>{{&diff, std::string(relativeTo)}});
}

RegistryExport RegistryExport::Of(const std::vector<Hive>& hives) {
    RegistryExport out;
    // Runs to the end before any text is written, because both the header line and the form of
    // string data depend on the answer.
    for (const Hive& hive : hives)
        for (const RegistryChange& c : hive.diff->changes)
            if (!c.flag && NeedsUnicode(c)) out.unicode = true;
    std::string text = out.unicode ? "Windows Registry Editor Version 5.00\r\n" : "REGEDIT4\r\n";
    for (const Hive& hive : hives) {
        const RegistryDiffResult& diff = *hive.diff;
        std::string root = RootKeyName(hive.relativeTo);
        if (root.empty()) {
            out.leftOut += diff.changes.size();
            continue;
        }
        // Both pointers start afresh for each hive: the same path under another root is another
        // key and needs its own header.
        const std::string* openKey = nullptr;  // the key whose header was written last
        const std::string* removedKey = nullptr;
        for (const RegistryChange& c : diff.changes) {
            if (c.kind == Kind::KeyRemoved) {
                text += "\r\n[-" + root + "\\" + c.key + "]\r\n";
                removedKey = &c.key;
                openKey = nullptr;
                continue;
            }
            // This passes over flags as well, so they do not add to `leftOut`.
            if (removedKey && *removedKey == c.key) continue;  // gone with its key
            if (c.kind == Kind::KeyAdded) {
                // Written at once, so that an added key without values is still created.
                text += "\r\n[" + root + "\\" + c.key + "]\r\n";
                openKey = &c.key;
                continue;
            }
            std::string data = c.kind == Kind::ValueRemoved ? "-" : RegData(c.after, out.unicode);
            if (c.flag || data.empty()) {
                ++out.leftOut;
                continue;
            }
            // The header waits for the first value that can be written, so a key whose changes are
            // all left out leaves no empty header.
            if (!openKey || *openKey != c.key) {
                text += "\r\n[" + root + "\\" + c.key + "]\r\n";
                openKey = &c.key;
            }
            text += ValueName(c) + "=" + data + "\r\n";
        }
    }
    out.bytes = out.unicode ? Utf16LeWithMark(text) : std::move(text);
    return out;
}

}  // namespace tolmi::registry
