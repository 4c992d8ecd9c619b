#pragma once

#include <string_view>

namespace tolmi {

// Byte-wise name ordering: first differing byte (0-255) decides, a proper prefix is smaller.
// The order a snapshot's entries are sorted and searched in.
int CompareNames(std::string_view a, std::string_view b);

}  // namespace tolmi
