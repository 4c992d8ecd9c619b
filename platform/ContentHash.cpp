/*
 * Wraps xxHash's streaming XXH3 state, which the constructor creates and resets, Add feeds and the
 * destructor frees. Value leaves the state as it is, so more bytes may follow; Of gives the same
 * result for the same bytes at once.
 */
#include "platform/ContentHash.h"

#include <xxhash.h>

#include <cstdio>
#include <new>

namespace tolmi {

struct ContentHash::State {
    XXH3_state_t* xxh = nullptr;
};

ContentHash::ContentHash() : state_(std::make_unique<State>()) {
    state_->xxh = XXH3_createState();
    if (!state_->xxh) throw std::bad_alloc();
    XXH3_64bits_reset(state_->xxh);
}

ContentHash::~ContentHash() {
    XXH3_freeState(state_->xxh);
}

void ContentHash::Add(std::string_view bytes) {
    // An empty view may hold a null pointer, so it never reaches the library.
    if (!bytes.empty()) XXH3_64bits_update(state_->xxh, bytes.data(), bytes.size());
}

std::uint64_t ContentHash::Value() const {
    return XXH3_64bits_digest(state_->xxh);
}

std::uint64_t ContentHash::Of(std::string_view bytes) {
    return XXH3_64bits(bytes.data(), bytes.size());
}

std::string ContentHash::ToHex(std::uint64_t value) {
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
    return std::string(buffer, 16);
}

bool ContentHash::FromHex(std::string_view hex, std::uint64_t& value) {
    // Sixteen digits of four bits fill the value exactly, so the shift below loses nothing.
    if (hex.size() != 16) return false;
    std::uint64_t v = 0;
    for (char c : hex) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            return false;
        }
        v = (v << 4) | static_cast<std::uint64_t>(digit);
    }
    value = v;
    return true;
}

}  // namespace tolmi
