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

bool PrintableAscii(const std::vector<std::uint8_t>& utf16le) {
    std::size_t n = utf16le.size();
    if (n < 2 || n % 2 != 0 || utf16le[n - 1] != 0 || utf16le[n - 2] != 0) return false;
    for (std::size_t i = 0; i + 2 < n; i += 2)
        if (utf16le[i + 1] != 0 || utf16le[i] < 0x20 || utf16le[i] > 0x7E) return false;
    return true;
}

// The data in .reg syntax; empty when it cannot be written exactly.
std::string RegData(std::string_view wineData) {
    RegistryValueData value = RegistryValueData::Decode(wineData);
    if (!value.ok) return {};
    if (value.quoted && value.type == kRegSz && PrintableAscii(value.bytes)) {
        std::string text;
        for (std::size_t i = 0; i + 2 < value.bytes.size(); i += 2) text += static_cast<char>(value.bytes[i]);
        return Quoted(text);
    }
    if (value.type == kRegDword && wineData.substr(0, 6) == "dword:") return std::string(wineData);
    std::string out;
    if (value.type == kRegBinary) {
        out = "hex:";
    } else {
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
        out = prefix;
    }
    char byte[4];
    for (std::size_t i = 0; i < value.bytes.size(); ++i) {
        std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", value.bytes[i]);
        out += byte;
    }
    return out;
}

}  // namespace

std::string RootKeyName(std::string_view relativeTo) {
    std::string root = FoldCase(relativeTo);
    if (root == "registry\\machine") return "HKEY_LOCAL_MACHINE";
    if (root == "registry\\user\\.default") return "HKEY_USERS\\.Default";
    if (root.rfind("registry\\user\\", 0) == 0) return "HKEY_CURRENT_USER";
    return {};
}

RegistryExport RegistryExport::Of(const RegistryDiffResult& diff, std::string_view relativeTo) {
    RegistryExport out;
    out.text = "REGEDIT4\r\n";
    std::string root = RootKeyName(relativeTo);
    if (root.empty()) {
        out.leftOut = diff.changes.size();
        return out;
    }
    const std::string* openKey = nullptr;  // the key whose header was written last
    const std::string* removedKey = nullptr;
    for (const RegistryChange& c : diff.changes) {
        if (c.kind == Kind::KeyRemoved) {
            out.text += "\r\n[-" + root + "\\" + c.key + "]\r\n";
            removedKey = &c.key;
            openKey = nullptr;
            continue;
        }
        if (removedKey && *removedKey == c.key) continue;  // gone with its key
        if (c.kind == Kind::KeyAdded) {
            out.text += "\r\n[" + root + "\\" + c.key + "]\r\n";
            openKey = &c.key;
            continue;
        }
        std::string data = c.kind == Kind::ValueRemoved ? "-" : RegData(c.after);
        if (c.flag || data.empty()) {
            ++out.leftOut;
            continue;
        }
        if (!openKey || *openKey != c.key) {
            out.text += "\r\n[" + root + "\\" + c.key + "]\r\n";
            openKey = &c.key;
        }
        out.text += ValueName(c) + "=" + data + "\r\n";
    }
    return out;
}

}  // namespace tolmi::registry
