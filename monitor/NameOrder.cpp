#include "monitor/NameOrder.h"

#include <algorithm>
#include <cstring>

namespace tolmi {

int CompareNames(std::string_view a, std::string_view b) {
    std::size_t common = std::min(a.size(), b.size());
    // memcmp compares as unsigned char, which is the byte order the names are sorted by.
    int c = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (c != 0) return c < 0 ? -1 : 1;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace tolmi
