#pragma once

#include <string_view>

namespace tolmi {

// The names under which the registry's copies lie in the store's directory: known to the
// copies that write them and to the store that removes its own files.
inline constexpr std::string_view kRegistryPackName = "registry";
inline constexpr std::string_view kRegistryListName = "registry.list";

inline bool IsRegistryCopyName(std::string_view name) {
    return name == kRegistryPackName || name == kRegistryListName;
}

}  // namespace tolmi
