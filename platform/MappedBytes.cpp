/*
 * Owns either a memory mapping or a heap string and shows both through one view. Moves hand the
 * pointers over and empty the source, so Release frees each resource once.
 */
#include "platform/MappedBytes.h"

#include <sys/mman.h>

#include <utility>

namespace tolmi {

// Reading *owned_ here relies on owned_ being declared before view_, and so initialised first.
MappedBytes::MappedBytes(std::string bytes)
    : owned_(new std::string(std::move(bytes))), view_(*owned_) {}

MappedBytes MappedBytes::Mapping(void* map, std::size_t size) {
    MappedBytes m;
    m.map_ = map;
    m.mapSize_ = size;
    m.view_ = std::string_view(static_cast<const char*>(map), size);
    return m;
}

MappedBytes::MappedBytes(MappedBytes&& other) noexcept
    : map_(std::exchange(other.map_, nullptr)),
      mapSize_(std::exchange(other.mapSize_, 0)),
      owned_(std::exchange(other.owned_, nullptr)),
      view_(std::exchange(other.view_, {})) {}

MappedBytes& MappedBytes::operator=(MappedBytes&& other) noexcept {
    if (this != &other) {
        // Frees the bytes held so far before their pointers are overwritten; without the self test
        // a self-move would lose its own.
        Release();
        map_ = std::exchange(other.map_, nullptr);
        mapSize_ = std::exchange(other.mapSize_, 0);
        owned_ = std::exchange(other.owned_, nullptr);
        view_ = std::exchange(other.view_, {});
    }
    return *this;
}

MappedBytes::~MappedBytes() {
    Release();
}

void MappedBytes::Release() {
    if (map_ != nullptr) munmap(map_, mapSize_);
    delete owned_;
    map_ = nullptr;
    mapSize_ = 0;
    owned_ = nullptr;
    view_ = {};
}

}  // namespace tolmi
