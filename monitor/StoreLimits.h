#pragma once

#include <cstdint>

namespace tolmi {

// The limits and the switch in force when a run started. The files of the start snapshot
// are read for copies in its order until one of the run's limits is reached: `files` files
// read (with a copy or without), or `perRun` bytes on the disk, where every copy takes its
// size rounded up to whole blocks and at least one block. Each copy costs a file of its own,
// whatever its size, so it is the count that keeps a start on a huge directory short; see
// kDefaultFiles.
struct StoreLimits {
    static constexpr std::uint64_t kDefaultPerFile = 1024 * 1024;
    static constexpr std::uint64_t kDefaultPerRun = 64 * 1024 * 1024;
    // Each copy costs a start a file of its own whatever its size: the last run's copy
    // removed, the new one created, and its share of the flush, about 0.13 ms on the
    // machine of the README's figures. 1024 files keep that near a tenth of a second, so
    // that a start on a directory of a hundred thousand or a million files is only a
    // fraction of a second longer than without the store, while the few hundred files of a
    // Windows directory are all copied.
    static constexpr std::uint64_t kDefaultFiles = 1024;
    static constexpr std::uint64_t kBlock = 4096;
    bool enabled = true;
    std::uint64_t perFile = kDefaultPerFile;
    std::uint64_t perRun = kDefaultPerRun;
    std::uint64_t files = kDefaultFiles;
    bool operator==(const StoreLimits&) const = default;

    // What a copy of `size` bytes counts against `perRun`.
    static std::uint64_t OnDisk(std::uint64_t size) {
        return size <= kBlock ? kBlock : (size + kBlock - 1) / kBlock * kBlock;
    }
};

// How much of the history of runs is kept: the last `runs` runs, and no more than `bytes` of
// their copies, the oldest run dropped first. A pinned run is never dropped and counts
// toward neither. From [Store] HistoryRuns and HistoryBytes.
struct HistoryLimits {
    static constexpr std::uint64_t kDefaultRuns = 50;
    static constexpr std::uint64_t kDefaultBytes = 256ull * 1024 * 1024;
    std::uint64_t runs = kDefaultRuns;
    std::uint64_t bytes = kDefaultBytes;
    bool operator==(const HistoryLimits&) const = default;
};

}  // namespace tolmi
