#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/ManifestProblem.h"

namespace tolmi::record_lines {

// The line format every file of the run store and the history is written in: one record a
// line, fields separated by one blank; a field is its bytes with every byte up to 0x20,
// 0x7F and "%" written as "%" and two hexadecimal digits, and the empty field as a lone
// "%". The last line is "checksum " and the checksum of all the lines before.

inline constexpr std::string_view kChecksum = "checksum ";

constexpr bool NeedsEscape(unsigned char c) {
    return c <= 0x20 || c == 0x7F || c == '%';
}
// Appends `bytes` as one field.
void AppendField(std::string& out, std::string_view bytes);
// The inverse of AppendField; nullopt for anything it would not have written.
std::optional<std::string> Unfield(std::string_view f);
// The same without a string of its own, for a reader that keeps the whole file: the field
// itself when it holds no escape, otherwise its bytes decoded at `spare` (room for f.size()
// bytes: a field never grows by being decoded), which is moved on past them.
std::optional<std::string_view> UnfieldView(std::string_view f, char*& spare);
// A line's fields, split at every blank.
std::vector<std::string_view> Split(std::string_view line);

// A decimal number written by to_chars, and nothing else.
template <typename Int>
std::optional<Int> Number(std::string_view s) {
    Int value{};
    if (s.empty() || s.front() == '+') return std::nullopt;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// The lines of `text` before its checksum line, once that line is there (Truncated when it
// is not: a write cut short) and holds (ChecksumWrong).
ManifestProblem UnsealRecords(std::string_view text, std::string_view& body);
// `body` (whole lines) followed by its checksum line.
std::string SealRecords(std::string body);

// Reads the records of a file whose checksum has held.
class Reader {
  public:
    explicit Reader(std::string_view body) : body_(body) {}

    // The next line's tag and fields.
    std::optional<std::vector<std::string_view>> Line() {
        if (pos_ >= body_.size()) return std::nullopt;
        std::size_t end = body_.find('\n', pos_);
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
        return parts.size() == fields + 1 && parts[0] == tag;
    }

    bool AtEnd() const { return pos_ == body_.size(); }

    // The next line as RecordWriter::List writes it: `tag`, the count, then the fields.
    std::optional<std::vector<std::string>> List(std::string_view tag) {
        auto parts = Line();
        if (!parts || parts->size() < 2 || (*parts)[0] != tag) return std::nullopt;
        const std::optional<std::size_t> n = Number<std::size_t>((*parts)[1]);
        if (!n || *n != parts->size() - 2) return std::nullopt;
        std::vector<std::string> items;
        for (std::size_t i = 2; i < parts->size(); ++i) {
            std::optional<std::string> item = Unfield((*parts)[i]);
            if (!item) return std::nullopt;
            items.push_back(std::move(*item));
        }
        return items;
    }

    // Whether the next line carries `tag` and exactly `fields` fields, reading nothing.
    bool Peek(std::string_view tag, std::size_t fields) const {
        Reader copy = *this;
        auto parts = copy.Line();
        return parts && Is(*parts, tag, fields);
    }

  private:
    std::string_view body_;
    std::size_t pos_ = 0;
};

// Forms records in memory, for the small files written whole.
class RecordWriter {
  public:
    RecordWriter& Word(std::string_view word) {
        Blank();
        text_ += word;
        return *this;
    }
    RecordWriter& Field(std::string_view bytes);
    template <typename Int>
    RecordWriter& Number(Int value) {
        Blank();
        char digits[24];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
        text_.append(digits, end);
        return *this;
    }
    RecordWriter& EndLine() {
        text_ += '\n';
        started_ = false;
        return *this;
    }
    // One line: `tag`, how many items follow, and each item as a field.
    RecordWriter& List(std::string_view tag, const std::vector<std::string>& items);
    // Whole lines formed elsewhere.
    RecordWriter& Lines(std::string_view lines) {
        text_ += lines;
        return *this;
    }
    std::size_t Size() const { return text_.size(); }
    // The records and their checksum line.
    std::string Sealed() && { return SealRecords(std::move(text_)); }
    // The records alone, to go into another writer's.
    std::string Text() && { return std::move(text_); }

  private:
    void Blank() {
        if (started_) text_ += ' ';
        started_ = true;
    }
    std::string text_;
    bool started_ = false;
};

}  // namespace tolmi::record_lines
