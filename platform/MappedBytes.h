#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolmi {

// The bytes of a file held for reading without a copy of their own: the file mapped into
// memory, read only, or (where it cannot be mapped) the bytes read. Move-only; moving it
// leaves the bytes where they are, so that views of them stay valid.
class MappedBytes {
  public:
    MappedBytes() = default;
    // The bytes read, owned.
    explicit MappedBytes(std::string bytes);
    // A mapping of `size` bytes at `map`, unmapped when this goes.
    static MappedBytes Mapping(void* map, std::size_t size);
    MappedBytes(MappedBytes&& other) noexcept;
    MappedBytes& operator=(MappedBytes&& other) noexcept;
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;
    ~MappedBytes();

    std::string_view View() const { return view_; }

  private:
    void Release();

    void* map_ = nullptr;
    std::size_t mapSize_ = 0;
    // Held on the heap so that a move never moves the bytes (a short string would).
    std::string* owned_ = nullptr;
    std::string_view view_;
};

}  // namespace tolmi
