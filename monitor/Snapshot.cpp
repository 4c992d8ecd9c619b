#include "monitor/Snapshot.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "monitor/Texts.h"
#include "platform/Text.h"
#include "platform/TimeText.h"

namespace tolmi {

int CompareNames(std::string_view a, std::string_view b) {
    std::size_t common = std::min(a.size(), b.size());
    // memcmp compares as unsigned char, which is the byte order the names are sorted by.
    int c = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (c != 0) return c < 0 ? -1 : 1;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

namespace {

// Entries are ordered by name, then by host path: names are unique within one directory
// except for files whose host names differ only in case, which the host path tells apart.
int CompareEntries(std::string_view nameA, std::string_view hostA, std::string_view nameB,
                   std::string_view hostB) {
    int c = CompareNames(nameA, nameB);
    return c != 0 ? c : CompareNames(hostA, hostB);
}

// The first sixteen bytes of a name as two big-endian words, so that most comparisons of
// the sort are two integer compares on a small contiguous array; padding with zero bytes
// keeps the byte order because a name never holds a zero byte.
struct SortKey {
    std::uint64_t high;
    std::uint64_t low;
    std::uint32_t index;
};

std::uint64_t BigEndianWord(std::string_view s, std::size_t offset) {
    unsigned char bytes[8] = {};
    if (offset < s.size())
        std::memcpy(bytes, s.data() + offset, std::min<std::size_t>(8, s.size() - offset));
    std::uint64_t w = 0;
    for (unsigned char b : bytes) w = (w << 8) | b;
    return w;
}

std::string Row(std::string_view first, std::string_view name, std::string_view time) {
    std::string row;
    row.reserve(first.size() + name.size() + time.size() + 2);
    row.append(first).append(1, '\t').append(name).append(1, '\t').append(time);
    return row;
}

}  // namespace

Snapshot TakeSnapshot(const FileSystem& fs, std::string_view pattern, std::string_view) {
    // The directory part is not needed here: the time of each file is the one the search
    // read from the exact host file it found, instead of a second query through the
    // directory part and the lower-cased name. A second query could reach the wrong file
    // on a case-sensitive disk (Setup.ini beside setup.ini) and could fail or see a new
    // time when the file changes between the two reads.
    return SnapshotOf(fs.FindFiles(pattern));
}

Snapshot SnapshotOf(SearchResult found) {
    Snapshot snapshot;
    snapshot.started = found.started;
    snapshot.complete = found.complete;
    snapshot.failure = std::move(found.failure);
    snapshot.skipped = std::move(found.skipped);
    snapshot.unreadable = std::move(found.unreadable);
    for (std::string& name : snapshot.unreadable) name = text::Lower(name);
    std::sort(snapshot.unreadable.begin(), snapshot.unreadable.end());
    if (!found.started) return snapshot;

    // The search gives DOS names, with a visible substitute for what no DOS name can hold
    // (a line feed or a tab would split a row, the log and the clipboard).
    std::vector<FoundFile>& files = found.files;
    std::vector<SortKey> keys;
    keys.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        files[i].name = text::Lower(files[i].name);
        keys.push_back({BigEndianWord(files[i].name, 0), BigEndianWord(files[i].name, 8),
                        static_cast<std::uint32_t>(i)});
    }

    // Descending order; the full comparison is needed only when the first sixteen bytes tie.
    std::sort(keys.begin(), keys.end(), [&files](const SortKey& a, const SortKey& b) {
        if (a.high != b.high) return a.high > b.high;
        if (a.low != b.low) return a.low > b.low;
        const FoundFile& fa = files[a.index];
        const FoundFile& fb = files[b.index];
        return CompareEntries(fa.name, fa.hostPath, fb.name, fb.hostPath) > 0;
    });

    // The files are visited in sorted order, which is a random walk through memory; asking
    // for entries a little ahead hides most of the cache misses.
    constexpr std::size_t kAhead = 8;
    snapshot.entries.reserve(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (k + kAhead < keys.size()) __builtin_prefetch(&files[keys[k + kAhead].index]);
        FoundFile& f = files[keys[k].index];
        // A search never reports one host file twice; should it, the merge would still need
        // strictly descending entries.
        if (!snapshot.entries.empty() && snapshot.entries.back().name == f.name &&
            snapshot.entries.back().hostPath == f.hostPath) {
            continue;
        }
        snapshot.entries.push_back({std::move(f.name), SnapshotTimeText(f.mtime),
                                    std::move(f.hostPath), f.exactName, f.id, f.mtime});
    }
    return snapshot;
}

std::string ListingRow(std::size_t position, const SnapshotEntry& entry) {
    char number[32];
    int length = std::snprintf(number, sizeof number, "%03zu)", position);
    return Row(std::string_view(number, static_cast<std::size_t>(length)), entry.name, entry.time);
}

void KeepSnapshot(Snapshot& working, Snapshot& start, StatusRows& rows) {
    start.entries.clear();
    start.entries.reserve(working.entries.size());
    start.skipped = std::move(working.skipped);
    start.unreadable = std::move(working.unreadable);
    start.started = working.started;
    start.complete = working.complete;
    start.failure = std::move(working.failure);
    rows.Reserve(working.entries.size());
    for (SnapshotEntry& entry : working.entries) {
        start.entries.push_back(std::move(entry));
        rows.AppendListing(start.entries.size(), start.entries.back());
    }
    working.entries.clear();
    working.skipped.clear();
    working.unreadable.clear();
}

namespace {

std::string_view HostNameOf(const SnapshotEntry& entry) {
    std::string_view path = entry.hostPath;
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Writes the rows of one merge.
class ReportWriter {
  public:
    ReportWriter(const Snapshot& stop, const Snapshot& start, StatusRows& rows,
                 const ContentCheck& contentDiffers)
        : stop_(stop), start_(start), rows_(rows), contentDiffers_(contentDiffers) {}

    void Deleted(const SnapshotEntry& entry) {
        // A stop that could not read the whole directory, or this file, does not know that
        // it has gone.
        if (!stop_.complete || Unreadable(stop_, entry.name)) return;
        rows_.AppendReport(RowKind::Deleted, entry);
    }
    void Added(const SnapshotEntry& entry) {
        // Equally, the start may have missed a file that was there all along.
        if (!start_.complete || Unreadable(start_, entry.name)) return;
        rows_.AppendReport(RowKind::Added, entry);
    }
    void Same(const SnapshotEntry& atStop, const SnapshotEntry& atStart) {
        if (atStop.time != atStart.time ||
            (contentDiffers_ &&
             contentDiffers_(atStop, static_cast<std::size_t>(&atStart - start_.entries.data())))) {
            rows_.AppendReport(RowKind::Updated, atStop);
        }
    }

  private:
    static bool Unreadable(const Snapshot& s, const std::string& name) {
        return !s.unreadable.empty() &&
               std::binary_search(s.unreadable.begin(), s.unreadable.end(), name);
    }
    const Snapshot& stop_;
    const Snapshot& start_;
    StatusRows& rows_;
    const ContentCheck& contentDiffers_;
};

// The host files of one name at the stop (a) and at the start (b), both in descending
// order of host path, when one side has several (case twins) or a name holds substitutes:
// a file is then known only by its exact host name, or by its host file. Pairs them, then
// writes the rows in descending order of host name.
void CompareTwins(const SnapshotEntry* a, std::size_t countA, const SnapshotEntry* b,
                  std::size_t countB, ReportWriter& report) {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> partnerOfA(countA, kNone);
    std::vector<std::size_t> partnerOfB(countB, kNone);
    auto pair = [&](auto&& same) {
        for (std::size_t i = 0; i < countA; ++i) {
            for (std::size_t j = 0; j < countB && partnerOfA[i] == kNone; ++j) {
                if (partnerOfB[j] == kNone && same(a[i], b[j])) {
                    partnerOfA[i] = j;
                    partnerOfB[j] = i;
                }
            }
        }
    };
    pair([](const SnapshotEntry& x, const SnapshotEntry& y) {
        return HostNameOf(x) == HostNameOf(y);
    });
    // A twin renamed only in case keeps its host file: it is no addition, and the row of
    // the new name must not offer to delete it.
    pair([](const SnapshotEntry& x, const SnapshotEntry& y) {
        return x.id == y.id && x.id != FileId{};
    });

    struct Item {
        std::string_view key;
        const SnapshotEntry* stop;
        const SnapshotEntry* start;
    };
    std::vector<Item> items;
    for (std::size_t i = 0; i < countA; ++i) {
        items.push_back(
            {HostNameOf(a[i]), &a[i], partnerOfA[i] == kNone ? nullptr : &b[partnerOfA[i]]});
    }
    for (std::size_t j = 0; j < countB; ++j) {
        if (partnerOfB[j] == kNone) items.push_back({HostNameOf(b[j]), nullptr, &b[j]});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& x, const Item& y) { return CompareNames(x.key, y.key) > 0; });
    for (const Item& item : items) {
        if (item.stop && item.start) {
            report.Same(*item.stop, *item.start);
        } else if (item.stop) {
            report.Added(*item.stop);
        } else {
            report.Deleted(*item.start);
        }
    }
}

}  // namespace

void CompareSnapshots(const Snapshot& stop, const Snapshot& start, StatusRows& rows,
                      const ContentCheck& contentDiffers) {
    const std::vector<SnapshotEntry>& a = stop.entries;
    const std::vector<SnapshotEntry>& b = start.entries;
    ReportWriter report(stop, start, rows, contentDiffers);
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        // A list that has run out stands for the empty text, below every name.
        int c = i == a.size() ? -1 : j == b.size() ? 1 : CompareNames(a[i].name, b[j].name);
        if (c < 0) {
            report.Deleted(b[j++]);
            continue;
        }
        if (c > 0) {
            report.Added(a[i++]);
            continue;
        }
        std::size_t endA = i + 1;
        while (endA < a.size() && a[endA].name == a[i].name) ++endA;
        std::size_t endB = j + 1;
        while (endB < b.size() && b[endB].name == b[j].name) ++endB;
        // One host file on each side is one file, whatever its host spelling or its
        // directory's, unless a substitute hides what its name really is. By far the most
        // common case.
        if (endA - i == 1 && endB - j == 1 && a[i].exactName && b[j].exactName) {
            report.Same(a[i], b[j]);
        } else {
            CompareTwins(&a[i], endA - i, &b[j], endB - j, report);
        }
        i = endA;
        j = endB;
    }
}

}  // namespace tolmi
