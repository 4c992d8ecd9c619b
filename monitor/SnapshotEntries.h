#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/FoundFile.h"

namespace tolmi {

// One matched file of a snapshot: its lower-cased DOS name, its modification time, its
// exact host name and which host file it is (see FoundFile).
using SnapshotEntry = FoundFile;

// The entries of a snapshot. A copy shares them with the original, so that the rows of the
// list can refer to a million entries without a second copy; changing entries that are
// shared first makes them its own.
class SnapshotEntries {
  public:
    using const_iterator = std::vector<SnapshotEntry>::const_iterator;

    SnapshotEntries() = default;
    explicit SnapshotEntries(std::vector<SnapshotEntry> entries)
        : entries_(std::make_shared<std::vector<SnapshotEntry>>(std::move(entries))) {}

    std::size_t size() const { return entries_ ? entries_->size() : 0; }
    bool empty() const { return size() == 0; }
    const SnapshotEntry& operator[](std::size_t i) const { return (*entries_)[i]; }
    const SnapshotEntry& front() const { return entries_->front(); }
    const SnapshotEntry& back() const { return entries_->back(); }
    const_iterator begin() const { return entries_ ? entries_->cbegin() : const_iterator(); }
    const_iterator end() const { return entries_ ? entries_->cend() : const_iterator(); }

    void clear() { entries_.reset(); }
    void reserve(std::size_t n) { Own().reserve(n); }
    void push_back(SnapshotEntry entry) { Own().push_back(std::move(entry)); }
    template <typename... Args>
    SnapshotEntry& emplace_back(Args&&... args) {
        return Own().emplace_back(std::forward<Args>(args)...);
    }
    // The entries to change, no longer shared with any copy.
    std::vector<SnapshotEntry>& Own() {
        if (!entries_) {
            entries_ = std::make_shared<std::vector<SnapshotEntry>>();
        } else if (entries_.use_count() > 1) {
            entries_ = std::make_shared<std::vector<SnapshotEntry>>(*entries_);
        }
        return *entries_;
    }

    // Whether the two hold the very same entries (one is a copy of the other).
    bool SameAs(const SnapshotEntries& other) const { return entries_ == other.entries_; }

  private:
    std::shared_ptr<std::vector<SnapshotEntry>> entries_;
};

}  // namespace tolmi
