#pragma once

#include <cstddef>

namespace tolmi {

// The entries of an open host directory, read straight from the kernel in large pieces
// into a buffer of its own: no directory stream to set up, check and free for every
// directory of a walk. It neither owns nor closes the descriptor.
class DirectoryEntries {
  public:
    struct Entry {
        const char* name;
        unsigned char type;  // DT_DIR, DT_REG, DT_LNK, … or DT_UNKNOWN
    };

    explicit DirectoryEntries(int fd) : fd_(fd) {}
    DirectoryEntries(const DirectoryEntries&) = delete;
    DirectoryEntries& operator=(const DirectoryEntries&) = delete;

    // The next entry ("." and ".." included); false at the end or on a read error, which
    // `Error()` then names.
    bool Next(Entry& entry);
    int Error() const { return error_; }

  private:
    int fd_;
    int error_ = 0;
    std::size_t size_ = 0;
    std::size_t at_ = 0;
    alignas(8) char buffer_[32768];
};

}  // namespace tolmi
