#pragma once

#include <cstddef>
#include <string>

namespace tolmi::testing {

// Bytes of every value from a small linear congruential generator: the same seed gives the
// same bytes on every host, so a failure found with them can be reproduced.
inline std::string RandomBytes(unsigned seed, std::size_t count) {
    std::string bytes;
    unsigned state = seed;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>((state >> 16) & 0xFF);
    }
    return bytes;
}

}  // namespace tolmi::testing
