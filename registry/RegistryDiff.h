#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "registry/WineRegistryFile.h"

namespace tolmi::registry {

// One change between two registry files, as the registry sees it.
struct RegistryChange {
    enum class Kind { KeyAdded, KeyRemoved, ValueAdded, ValueRemoved, ValueChanged };
    Kind kind;
    std::string key;       // decoded path
    std::string value;     // value name (empty with `defaultValue` for "@"); empty for a key
    bool defaultValue = false;
    bool flag = false;     // a key flag line (#class, #link) rather than a value
    std::string before;    // Wine's data text before (empty when added)
    std::string after;     // and after (empty when removed)
};

// The changes sorted by key path (case-insensitively, as the registry names keys), then by
// value name; a key added or removed lists its values after it.
struct RegistryDiffResult {
    std::vector<RegistryChange> changes;
    // Lines that differ only in what Wine rewrites on every start: a key's stamp, its
    // "#time=" line. They are never changes; this counts them for the reader.
    std::size_t hiddenLines = 0;
    std::size_t changedKeys = 0;  // keys added, removed, or with a value change

    // Only stamps and "#time=" lines changed.
    bool StampsOnly() const { return changes.empty() && hiddenLines > 0; }
};

RegistryDiffResult DiffRegistries(const WineRegistryFile& before, const WineRegistryFile& after);

}  // namespace tolmi::registry
