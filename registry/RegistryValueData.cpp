/*
 * Turns one value's data from Wine's text form into a type, raw bytes and text for a reader.
 * Decode tries the quoted string form first, then dword:, then hex: and hex(n):, and a form that
 * does not parse returns early with ok still false. Quoted strings go from escapes to UTF-16 units
 * to bytes, hex data from bytes back to units, and both meet in StringText so that the same string
 * reads the same whichever way it was written.
 */
#include "platform/Text.h"
#include "registry/RegistryValueData.h"

#include <cstdio>

#include "registry/WineRegistryFile.h"

namespace tolmi::registry {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes one to eight digits, which is as much as 32 bits hold, so the multiplication cannot
// overflow. *out is written on success alone.
bool ParseHexNumber(std::string_view s, std::uint32_t* out) {
    if (s.empty() || s.size() > 8) return false;
    std::uint32_t value = 0;
    for (char c : s) {
        int d = HexDigit(c);
        if (d < 0) return false;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    *out = value;
    return true;
}

// "aa,bb,cc" (empty for no bytes).
bool ParseHexBytes(std::string_view s, std::vector<std::uint8_t>* out) {
    out->clear();
    if (s.empty()) return true;
    std::size_t i = 0;
    while (true) {
        // The length is tested first, so neither digit is read past the end. A comma at the very
        // end fails here on the next turn: "01," is refused, "01,ff" gives 1 and 255.
        if (i + 2 > s.size() || HexDigit(s[i]) < 0 || HexDigit(s[i + 1]) < 0) return false;
        out->push_back(static_cast<std::uint8_t>(HexDigit(s[i]) * 16 + HexDigit(s[i + 1])));
        i += 2;
        if (i == s.size()) return true;
        if (s[i] != ',') return false;
        ++i;
    }
}

// Low byte first, then a two-byte NUL: "A" becomes 41 00 00 00. An empty string still gives two
// bytes.
std::vector<std::uint8_t> Utf16LeBytes(std::u16string_view units) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(units.size() * 2 + 2);
    for (char16_t u : units) {
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

std::u16string Utf16LeUnits(const std::vector<std::uint8_t>& bytes) {
    std::u16string units;
    // A lone last byte would be dropped; Decode calls this with an even count.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    return units;
}

std::string NumberText(unsigned long long value, int hexDigits) {
    char buffer[64];
    // The width comes from hexDigits: 255 with 8 digits gives "0x000000ff (255)". The longest
    // 64-bit result takes 41 characters, which the buffer holds.
    std::snprintf(buffer, sizeof buffer, "0x%0*llx (%llu)", hexDigits, value, value);
    return buffer;
}

// A multi-string's parts, each quoted, for a reader; a string as itself.
std::string StringText(std::uint32_t type, std::u16string units) {
    while (!units.empty() && units.back() == u'\0') units.pop_back();
    if (type != kRegMultiSz) return text::Utf16ToUtf8(units);
    std::string text;
    std::size_t begin = 0;
    // With "<=" an empty list still runs once and shows as "" in quotes. Units a, NUL, b give "a"
    // "b"; the last part sets begin past the size and ends the loop.
    while (begin <= units.size()) {
        std::size_t end = units.find(u'\0', begin);
        if (end == std::u16string::npos) end = units.size();
        if (!text.empty()) text += ' ';
        text += '"' + text::Utf16ToUtf8(std::u16string_view(units).substr(begin, end - begin)) + '"';
        begin = end + 1;
    }
    return text;
}

std::string BytesText(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    text.reserve(bytes.size() * 3);
    char buffer[4];
    for (std::uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        std::snprintf(buffer, sizeof buffer, "%02x", b);
        text += buffer;
    }
    return text;
}

bool IsStringType(std::uint32_t type) {
    return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

}  // namespace

RegistryValueData RegistryValueData::Decode(std::string_view data) {
    RegistryValueData value;
    // Set before parsing, so that each early return below leaves the data as written.
    value.text = std::string(data);
    std::uint32_t type = kRegSz;
    std::string_view rest = data;
    if (rest.substr(0, 4) == "str(") {
        std::size_t close = rest.find("):");
        // The number in the brackets is hex and replaces the REG_SZ default: str(2): gives
        // REG_EXPAND_SZ.
        if (close == std::string_view::npos || !ParseHexNumber(rest.substr(4, close - 4), &type))
            return value;
        rest = rest.substr(close + 2);
    }
    if (!rest.empty() && rest.front() == '"') {
        std::size_t close = ClosingQuote(rest, 1);
        // The closing quote has to be the last character; a missing one gives npos, which fails
        // the same test.
        if (close != rest.size() - 1) return value;
        bool good = true;
        std::u16string units = UnescapeWineString(rest.substr(1, close - 1), &good);
        if (!good) return value;
        value.type = type;
        value.quoted = true;
        value.bytes = Utf16LeBytes(units);
        value.text = StringText(type, std::move(units));
        value.ok = true;
        return value;
    }
    if (data.substr(0, 6) == "dword:") {
        std::uint32_t number = 0;
        // 14 is the six characters of "dword:" and exactly eight digits.
        if (data.size() != 14 || !ParseHexNumber(data.substr(6), &number)) return value;
        value.type = kRegDword;
        // Stored low byte first: dword:00000102 gives 02 01 00 00 and reads as 258.
        for (int i = 0; i < 4; ++i) value.bytes.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
        value.text = NumberText(number, 8);
        value.ok = true;
        return value;
    }
    std::string_view bytesText;
    if (data.substr(0, 4) == "hex:") {
        type = kRegBinary;
        bytesText = data.substr(4);
    } else if (data.substr(0, 4) == "hex(") {
        std::size_t close = data.find("):");
        if (close == std::string_view::npos || !ParseHexNumber(data.substr(4, close - 4), &type))
            return value;
        bytesText = data.substr(close + 2);
    } else {
        return value;
    }
    // On failure the bytes before the bad pair stay in value.bytes, so ok has to be tested before
    // they are used.
    if (!ParseHexBytes(bytesText, &value.bytes)) return value;
    value.type = type;
    value.ok = true;
    // String data of odd length is no whole number of UTF-16 units and falls through to the hex
    // byte listing, as does a number of the wrong size.
    if (IsStringType(type) && value.bytes.size() % 2 == 0) {
        value.text = StringText(type, Utf16LeUnits(value.bytes));
    } else if (type == kRegDword && value.bytes.size() == 4) {
        std::uint32_t n = 0;
        // Goes from the last byte down, because the highest byte is stored last: 02 01 00 00 gives
        // 0x102.
        for (int i = 3; i >= 0; --i) n = (n << 8) | value.bytes[static_cast<std::size_t>(i)];
        value.text = NumberText(n, 8);
    } else if (type == kRegQword && value.bytes.size() == 8) {
        unsigned long long n = 0;
        for (int i = 7; i >= 0; --i) n = (n << 8) | value.bytes[static_cast<std::size_t>(i)];
        value.text = NumberText(n, 16);
    } else {
        value.text = BytesText(value.bytes);
    }
    return value;
}

std::string TypeName(std::uint32_t type) {
    switch (type) {
        case kRegNone: return "REG_NONE";
        case kRegSz: return "REG_SZ";
        case kRegExpandSz: return "REG_EXPAND_SZ";
        case kRegBinary: return "REG_BINARY";
        case kRegDword: return "REG_DWORD";
        case kRegMultiSz: return "REG_MULTI_SZ";
        case kRegQword: return "REG_QWORD";
        default: {
            char buffer[24];
            // The number is hex, as in Wine's own form: type 16 gives "hex(10)".
            std::snprintf(buffer, sizeof buffer, "hex(%x)", type);
            return buffer;
        }
    }
}

}  // namespace tolmi::registry
