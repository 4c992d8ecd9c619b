/*
 * Builds the document by appending to one string, with no tree in between. Each value or key first
 * goes through BeforeValue, which alone places commas from a stack holding one flag per open
 * object or array. Strings and keys share one escaping routine. The caller must pair each Begin
 * with its End and write a value after each key, since nothing here checks it.
 */
#include "monitor/JsonWriter.h"

#include <cstdio>

#include "platform/Text.h"
#include "platform/TextValidity.h"

namespace tolmi {

namespace {

// Six characters and the terminating NUL fit the buffer, as long as the code is at most 0xFFFF.
void Escaped(std::string& out, unsigned code) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", code);
    out += buf;
}

}  // namespace

// A value right after a key takes no comma, as Key already placed the one for the whole member: in
// {"a":1,"b":2} the comma comes from the call for "b".
void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!filled_.empty()) {
        if (filled_.back()) out_ += ',';
        filled_.back() = true;
    }
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    out_ += '{';
    filled_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    out_ += '}';
    // The enclosing level's flag was set when this object began, so the next sibling gets its
    // comma. With nothing open, the pop is undefined behaviour.
    filled_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    out_ += '[';
    filled_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    out_ += ']';
    filled_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
    BeforeValue();
    String(key);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::Utf8(std::string_view s) {
    BeforeValue();
    String(s);
    return *this;
}

void JsonWriter::String(std::string_view s) {
    out_ += '"';
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = text::Utf8CharLength(s, i);
        if (n == 0) {
            // One escape per bad byte, then decoding resumes at the very next byte.
            Escaped(out_, 0xFFFD);
            ++i;
            continue;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        // Of the longer characters only E2 80 A8 and E2 80 A9 are escaped; the mask 0xFE matches
        // both, and 0x2000 + (0xA8 - 0x80) gives 0x2028.
        if (n == 1) {
            switch (c) {
                case '"':
                    out_ += "\\\"";
                    break;
                case '\\':
                    out_ += "\\\\";
                    break;
                case '\n':
                    out_ += "\\n";
                    break;
                case '\r':
                    out_ += "\\r";
                    break;
                case '\t':
                    out_ += "\\t";
                    break;
                default:
                    if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '&') {
                        Escaped(out_, c);
                    } else {
                        out_ += static_cast<char>(c);
                    }
            }
        } else if (n == 3 && c == 0xE2 && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xA8) {
            // The line and paragraph separators end a line in JavaScript.
            Escaped(out_, 0x2000u + (static_cast<unsigned char>(s[i + 2]) - 0x80u));
        } else {
            out_.append(s.substr(i, n));
        }
        i += n;
    }
    out_ += '"';
}

JsonWriter& JsonWriter::Cp932(std::string_view cp932) {
    // Utf8 does the BeforeValue; a second one here would put a comma after a key's colon.
    return Utf8(text::ToUtf8(cp932));
}

JsonWriter& JsonWriter::Number(std::int64_t n) {
    BeforeValue();
    out_ += std::to_string(n);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool b) {
    BeforeValue();
    out_ += b ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    out_ += "null";
    return *this;
}

JsonWriter& JsonWriter::Cp932Array(const std::vector<std::string>& texts) {
    BeginArray();
    for (const std::string& t : texts) Cp932(t);
    return EndArray();
}

std::string JsonWriter::Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        // Where char is signed, a byte from 0x80 up would otherwise give a negative index.
        const auto c = static_cast<unsigned char>(ch);
        out += kDigits[c >> 4];
        out += kDigits[c & 0xF];
    }
    return out;
}

}  // namespace tolmi
