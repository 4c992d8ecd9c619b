#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolmi {

// Writes one JSON document, compact, members in the order they are written (a script reads
// "format" and "version" first). Strings are UTF-8 with every control character, the
// quote, the backslash, "<", ">", "&", U+2028 and U+2029 escaped, so that the text is safe
// to paste into a page or a shell; bytes that are not UTF-8 never reach the output.
class JsonWriter {
  public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // The name of the next member of the object being written.
    JsonWriter& Key(std::string_view key);
    // A UTF-8 string; an invalid byte is written as U+FFFD.
    JsonWriter& Utf8(std::string_view utf8);
    // A CP932 text, converted.
    JsonWriter& Cp932(std::string_view cp932);
    JsonWriter& Number(std::int64_t n);
    JsonWriter& Bool(bool b);
    JsonWriter& Null();
    // An array of CP932 texts.
    JsonWriter& Cp932Array(const std::vector<std::string>& texts);

    // The document, ended by a line feed.
    std::string Text() const { return out_ + "\n"; }

    // The bytes as lower-case hexadecimal, two digits a byte.
    static std::string Hex(std::string_view bytes);

  private:
    void BeforeValue();
    void String(std::string_view utf8);
    std::string out_;
    // Per open object or array: whether a value was written in it yet.
    std::vector<bool> filled_;
    bool afterKey_ = false;
};

}  // namespace tolmi
