#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolmi::registry {

// Registry value types, as Windows numbers them.
enum : std::uint32_t {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegMultiSz = 7,
    kRegQword = 11,
};

// A value's data as the registry holds it, decoded from Wine's text form ("...",
// str(n):"...", dword:..., hex:..., hex(n):...). Strings are held as the registry holds
// them: UTF-16LE code units with their terminating NUL.
struct RegistryValueData {
    std::uint32_t type = kRegNone;
    std::vector<std::uint8_t> bytes;
    // The data for a reader: a string as text, a number as hex and decimal, binary data
    // as hex bytes. UTF-8.
    std::string text;
    // The data was written in Wine's quoted string form, which .reg files share.
    bool quoted = false;
    // False when the text form did not parse; `text` then holds it as written.
    bool ok = false;

    static RegistryValueData Decode(std::string_view wineData);
};

// "REG_SZ", "REG_DWORD", ... or "hex(N)" for a type without a name.
std::string TypeName(std::uint32_t type);

}  // namespace tolmi::registry
