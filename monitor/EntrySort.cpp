#include "monitor/EntrySort.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "monitor/NameOrder.h"
#include "platform/WorkPool.h"

namespace tolmi {

namespace {

// A bucket per byte value, and one more for the names that end before the byte looked at:
// bucket 0 holds the byte 0xFF and bucket 255 the byte 0x00, so that the buckets in their
// own order are the names in descending order, the names that end (the smallest) last.
constexpr std::size_t kBuckets = 257;
constexpr std::size_t kEnded = 256;
// Below this many entries a bucket is put in order by insertion.
constexpr std::size_t kSmallRun = 24;
// Names alike in this many bytes beyond what all names share are compared whole from there
// on, which keeps the depth of the recursion, and the stack it takes, bounded.
constexpr std::size_t kDeepest = 48;

std::size_t BucketAt(const SnapshotEntry& e, std::size_t depth) {
    const std::string_view name = e.Name();
    return depth < name.size() ? 255 - static_cast<unsigned char>(name[depth]) : kEnded;
}

// Entries alike in their first `depth` name bytes, compared on the rest and then on their
// host names.
int CompareFrom(const SnapshotEntry& a, const SnapshotEntry& b, std::size_t depth) {
    const std::string_view x = a.Name();
    const std::string_view y = b.Name();
    const int c =
        CompareNames(x.substr(std::min(depth, x.size())), y.substr(std::min(depth, y.size())));
    return c != 0 ? c : CompareNames(a.HostName(), b.HostName());
}

// How many first name bytes all entries share.
std::size_t CommonPrefix(const SnapshotEntry* first, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view head = first[0].Name();
    std::size_t common = head.size();
    for (std::size_t i = 1; i < size && common > 0; ++i) {
        const std::string_view name = first[i].Name();
        std::size_t k = 0;
        const std::size_t most = std::min(common, name.size());
        while (k < most && name[k] == head[k]) ++k;
        common = k;
    }
    return common;
}

struct Run {
    SnapshotEntry* first = nullptr;
    std::size_t size = 0;
    std::size_t depth = 0;  // the name bytes all its entries share
};

class Sorter {
  public:
    Sorter(std::size_t total, unsigned threads)
        : grain_(std::max<std::size_t>(total / (std::size_t{threads} * 4), 4096)) {
        if (threads > 1 && total >= 2 * grain_) {
            pool_.emplace([this](Run& run) { Sort(run); }, threads - 1);
        }
    }

    void SortAll(SnapshotEntry* first, std::size_t size) {
        base_ = CommonPrefix(first, size);
        Sort(Run{first, size, base_});
        if (pool_) pool_->Finish([](const auto&) {});
    }

    // A run of entries whose names all agree in their first `depth` bytes, where the bytes
    // of the names all entries share end at `common`; on this thread alone.
    void SortPart(SnapshotEntry* first, std::size_t size, std::size_t common, std::size_t depth) {
        base_ = common;
        Sort(Run{first, size, depth});
    }

    bool FoundDoubles() const { return doubles_.load(std::memory_order_relaxed); }

  private:
    void Sort(Run run) {
        std::array<std::size_t, kBuckets> count;
        for (;;) {
            if (run.size <= kSmallRun) return Insert(run);
            if (run.depth >= base_ + kDeepest) return Compare(run);
            count.fill(0);
            for (std::size_t i = 0; i < run.size; ++i) ++count[BucketAt(run.first[i], run.depth)];
            const auto full = std::find(count.begin(), count.end(), run.size);
            if (full == count.end()) break;
            // Every name has the same byte here, or every name ends here (and then they
            // differ in their host names alone, if at all).
            if (full - count.begin() == static_cast<std::ptrdiff_t>(kEnded)) return Compare(run);
            ++run.depth;
        }
        std::array<std::size_t, kBuckets + 1> start;
        start[0] = 0;
        for (std::size_t b = 0; b < kBuckets; ++b) start[b + 1] = start[b] + count[b];
        Distribute(run, start);
        for (std::size_t b = 0; b < kBuckets; ++b) {
            const std::size_t size = start[b + 1] - start[b];
            if (size < 2) continue;
            Run part{run.first + start[b], size, run.depth + 1};
            if (b == kEnded) {
                part.depth = run.depth;
                Compare(part);
            } else if (pool_ && size >= grain_) {
                pool_->Queue(std::make_unique<Run>(part));
            } else {
                Sort(part);
            }
        }
    }

    // Moves every entry of the run into its bucket, each in a few moves: the entry taken
    // out goes to the next free place of its bucket, whose entry is taken out in turn.
    static void Distribute(const Run& run, const std::array<std::size_t, kBuckets + 1>& start) {
        std::array<std::size_t, kBuckets> next;
        std::copy(start.begin(), start.end() - 1, next.begin());
        for (std::size_t b = 0; b < kBuckets; ++b) {
            while (next[b] < start[b + 1]) {
                SnapshotEntry& here = run.first[next[b]];
                std::size_t to = BucketAt(here, run.depth);
                if (to == b) {
                    ++next[b];
                    continue;
                }
                SnapshotEntry held = std::move(here);
                do {
                    std::size_t at = next[to]++;
                    while (BucketAt(run.first[at], run.depth) == to) at = next[to]++;
                    std::swap(held, run.first[at]);
                    to = BucketAt(held, run.depth);
                } while (to != b);
                run.first[next[b]++] = std::move(held);
            }
        }
    }

    // Insertion compares every pair of entries that end up side by side, so doubles are
    // noticed on the way.
    void Insert(const Run& run) {
        bool doubles = false;
        for (std::size_t i = 1; i < run.size; ++i) {
            int c = CompareFrom(run.first[i - 1], run.first[i], run.depth);
            if (c >= 0) {
                doubles |= c == 0;
                continue;
            }
            SnapshotEntry held = std::move(run.first[i]);
            std::size_t j = i;
            do {
                run.first[j] = std::move(run.first[j - 1]);
                --j;
            } while (j > 0 && (c = CompareFrom(run.first[j - 1], held, run.depth)) < 0);
            doubles |= j > 0 && c == 0;
            run.first[j] = std::move(held);
        }
        if (doubles) doubles_.store(true, std::memory_order_relaxed);
    }

    void Compare(const Run& run) {
        const std::size_t depth = run.depth;
        std::sort(run.first, run.first + run.size,
                  [depth](const SnapshotEntry& a, const SnapshotEntry& b) {
                      return CompareFrom(a, b, depth) > 0;
                  });
        for (std::size_t i = 1; i < run.size; ++i) {
            if (CompareFrom(run.first[i - 1], run.first[i], depth) == 0) {
                doubles_.store(true, std::memory_order_relaxed);
                return;
            }
        }
    }

    const std::size_t grain_;
    std::size_t base_ = 0;  // the name bytes all entries share
    std::atomic<bool> doubles_{false};
    // Last, so that its threads end before what they use goes.
    std::optional<WorkPool<Run>> pool_;
};

// Up to this many entries the table's memory is little, and the entries' moves to places
// all over the list stay within the caches.
constexpr std::size_t kMostThroughTable = std::size_t{1} << 18;

// A row of the table: an entry's five name bytes from the place all names share on, as
// one number, inverted so that sorting the rows upward gives the names downward (a name
// that ends counts as bytes 0, so a greater number is always a greater name, and names
// with equal numbers are sorted further once they stand together), above where the entry
// lies.
constexpr unsigned kIndexBits = 24;
constexpr std::uint64_t kIndexMask = (std::uint64_t{1} << kIndexBits) - 1;
constexpr std::size_t kKeyBytes = (64 - kIndexBits) / 8;

std::uint64_t RowOf(std::string_view name, std::size_t from, std::size_t index) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < kKeyBytes; ++i) {
        key <<= 8;
        if (from + i < name.size()) key |= static_cast<unsigned char>(name[from + i]);
    }
    return (~key << kIndexBits) | index;
}

// Returns whether two entries are equal. Names hold no byte 0, so bytes past the end of a
// name are 0 and the rows of two names differ only where the names differ.
bool SortThroughTable(std::vector<SnapshotEntry>& entries, std::size_t common) {
    const std::size_t n = entries.size();
    std::vector<std::uint64_t> rows(n);
    for (std::size_t i = 0; i < n; ++i) rows[i] = RowOf(entries[i].Name(), common, i);
    // Byte by byte from the last of the name bytes, each pass keeping the order of the one
    // before; a byte that all rows share needs no pass.
    {
        std::vector<std::uint64_t> spare(n);
        for (unsigned shift = kIndexBits; shift < 64; shift += 8) {
            std::array<std::size_t, 256> count{};
            for (const std::uint64_t r : rows) ++count[(r >> shift) & 0xFF];
            if (std::find(count.begin(), count.end(), n) != count.end()) continue;
            std::size_t at = 0;
            for (std::size_t& c : count) at += std::exchange(c, at);
            for (const std::uint64_t r : rows) spare[count[(r >> shift) & 0xFF]++] = r;
            rows.swap(spare);
        }
    }
    // Each entry moved once: the place freed by an entry that moved takes the one meant
    // for it, until the cycle closes. The entries to come are fetched some steps ahead,
    // so that their reads from all over the list overlap instead of waiting on each other
    // (a place done points at itself, so looking ahead stops where the cycle closes).
    auto source = [&rows](std::size_t at) {
        return static_cast<std::size_t>(rows[at] & kIndexMask);
    };
    constexpr int kAhead = 16;
    for (std::size_t i = 0; i < n; ++i) {
        if (source(i) == i) continue;
        SnapshotEntry held = std::move(entries[i]);
        std::size_t to = i;
        std::size_t ahead = i;
        for (int k = 0; k < kAhead; ++k) ahead = source(ahead);
        for (;;) {
            const std::size_t from = source(to);
            rows[to] = (rows[to] & ~kIndexMask) | to;
            if (from == i) break;
            ahead = source(ahead);
            __builtin_prefetch(&entries[ahead]);
            __builtin_prefetch(reinterpret_cast<const char*>(&entries[ahead]) +
                               sizeof(SnapshotEntry) - 1);
            entries[to] = std::move(entries[from]);
            to = from;
        }
        entries[to] = std::move(held);
    }
    // Entries whose rows have the same name bytes now stand side by side, sorted further
    // from the bytes after those on.
    Sorter alike(n, 1);
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && (rows[j] >> kIndexBits) == (rows[i] >> kIndexBits)) ++j;
        if (j - i > 1) alike.SortPart(&entries[i], j - i, common, common + kKeyBytes);
        i = j;
    }
    return alike.FoundDoubles();
}

}  // namespace

void SortEntriesDescending(std::vector<SnapshotEntry>& entries, unsigned threads,
                           EntrySortWay way) {
    // A row has room for the places of 16,777,216 entries.
    if (way == EntrySortWay::Fitting || entries.size() > kIndexMask + 1) {
        way = entries.size() <= kMostThroughTable ? EntrySortWay::ThroughTable
                                                  : EntrySortWay::WhereTheyLie;
    }
    bool doubles = false;
    if (way == EntrySortWay::ThroughTable) {
        doubles = SortThroughTable(entries, CommonPrefix(entries.data(), entries.size()));
    } else {
        Sorter sorter(entries.size(), std::max(threads, 1u));
        sorter.SortAll(entries.data(), entries.size());
        doubles = sorter.FoundDoubles();
    }
    // A search never reports one host file twice; should it, the merge would still need
    // strictly descending entries.
    if (doubles) {
        entries.erase(std::unique(entries.begin(), entries.end(),
                                  [](const SnapshotEntry& a, const SnapshotEntry& b) {
                                      return CompareFrom(a, b, 0) == 0;
                                  }),
                      entries.end());
    }
}

}  // namespace tolmi
