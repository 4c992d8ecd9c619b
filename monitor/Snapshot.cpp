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

int CompareEntries(const SnapshotEntry& a, const SnapshotEntry& b) {
    return CompareEntries(a.name, a.hostPath, b.name, b.hostPath);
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

// The name as the listing shows it. A host name may hold control characters (a line feed,
// a tab) that no DOS name can; they would break a row into extra fields and the log and
// the clipboard into extra lines, so they are shown as "?" like any other host character
// without a DOS form. No trail byte lies below 0x40, so no double-byte character is touched.
std::string ShownName(std::string_view hostName) {
    std::string name = text::Lower(hostName);
    for (char& c : name) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) c = '?';
    }
    return name;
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
    snapshot.skipped = std::move(found.skipped);
    snapshot.unreadable = std::move(found.unreadable);
    std::sort(snapshot.unreadable.begin(), snapshot.unreadable.end());
    if (!found.started) return snapshot;

    std::vector<FoundFile>& files = found.files;
    std::vector<SortKey> keys;
    keys.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        files[i].name = ShownName(files[i].name);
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
        snapshot.entries.push_back(
            {std::move(f.name), SnapshotTimeText(f.mtime), std::move(f.hostPath)});
    }
    return snapshot;
}

std::string ListingRow(std::size_t position, const SnapshotEntry& entry) {
    char number[32];
    int length = std::snprintf(number, sizeof number, "%03zu)", position);
    return Row(std::string_view(number, static_cast<std::size_t>(length)), entry.name, entry.time);
}

void KeepSnapshot(Snapshot& working, Snapshot& start, std::vector<std::string>& rows,
                  std::vector<std::string>* rowHostPaths) {
    start.entries.clear();
    start.entries.reserve(working.entries.size());
    start.skipped = std::move(working.skipped);
    start.unreadable = std::move(working.unreadable);
    rows.reserve(rows.size() + working.entries.size());
    if (rowHostPaths) rowHostPaths->reserve(rowHostPaths->size() + working.entries.size());
    for (SnapshotEntry& entry : working.entries) {
        start.entries.push_back(std::move(entry));
        const SnapshotEntry& kept = start.entries.back();
        rows.push_back(ListingRow(start.entries.size(), kept));
        if (rowHostPaths) rowHostPaths->push_back(kept.hostPath);
    }
    working.entries.clear();
    working.skipped.clear();
    working.unreadable.clear();
}

void CompareSnapshots(const Snapshot& stop, const Snapshot& start, std::vector<std::string>& rows,
                      std::vector<std::string>* rowHostPaths) {
    const std::vector<SnapshotEntry>& a = stop.entries;
    const std::vector<SnapshotEntry>& b = start.entries;
    const Texts& texts = T();
    std::size_t i = 0, j = 0;
    auto append = [&](const std::string& kind, const SnapshotEntry& entry,
                      const std::string& time) {
        rows.push_back(Row(kind, entry.name, time));
        if (rowHostPaths) rowHostPaths->push_back(entry.hostPath);
    };
    // A file the other search could not read is missing from that snapshot without having
    // gone away or come new; the user has been told it was skipped.
    auto unreadableIn = [](const Snapshot& s, const SnapshotEntry& entry) {
        return !s.unreadable.empty() &&
               std::binary_search(s.unreadable.begin(), s.unreadable.end(), entry.hostPath);
    };
    while (i < a.size() || j < b.size()) {
        // A list that has run out stands for the empty text, below every entry.
        int c = i == a.size() ? -1 : j == b.size() ? 1 : CompareEntries(a[i], b[j]);
        if (c < 0) {
            if (!unreadableIn(stop, b[j])) append(texts.kindDeleted, b[j], b[j].time);
            ++j;
        } else if (c > 0) {
            if (!unreadableIn(start, a[i])) append(texts.kindAdded, a[i], a[i].time);
            ++i;
        } else {
            if (a[i].time != b[j].time) append(texts.kindUpdated, a[i], a[i].time);
            ++i;
            ++j;
        }
    }
}

}  // namespace tolmi
