#include "monitor/Report.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/TimeText.h"

namespace tolmi {

void KeepSnapshot(Snapshot& working, Snapshot& start, StatusRows& rows) {
    // The listing rows refer to the start snapshot's entries rather than copy them.
    start = std::move(working);
    working = Snapshot{};
    rows.AppendListing(start);
}

namespace {

// Writes the rows of one merge; entries are named by their positions in the two snapshots.
class ReportWriter {
  public:
    ReportWriter(const Snapshot& stop, const Snapshot& start, StatusRows& rows,
                 const ContentCheck& contentDiffers)
        : stop_(stop), start_(start), rows_(rows), contentDiffers_(contentDiffers) {}

    const Snapshot& stop() const { return stop_; }
    const Snapshot& start() const { return start_; }

    void Deleted(std::size_t j) {
        // A stop that could not read the whole directory, or this file, does not know that
        // it has gone.
        if (!stop_.complete || stop_.Unknown(start_.entries[j].Name())) return;
        rows_.AppendReport(RowKind::Deleted, start_, j);
    }
    void Added(std::size_t i) {
        // Equally, the start may have missed a file that was there all along.
        if (!start_.complete || start_.Unknown(stop_.entries[i].Name())) return;
        rows_.AppendReport(RowKind::Added, stop_, i);
    }
    // A file counts as updated when the time it shows changed: two moments an hour apart
    // at the end of summer time show the same text. With a content check, a file whose
    // time shows no change but whose content differs counts as updated too.
    void Same(std::size_t i, std::size_t j) {
        const std::int64_t atStop = stop_.entries[i].Mtime();
        const std::int64_t atStart = start_.entries[j].Mtime();
        if ((atStop != atStart && SnapshotTimeText(atStop) != SnapshotTimeText(atStart)) ||
            (contentDiffers_ && contentDiffers_(stop_.HostPath(i), j))) {
            rows_.AppendReport(RowKind::Updated, stop_, i);
        }
    }

  private:
    const Snapshot& stop_;
    const Snapshot& start_;
    StatusRows& rows_;
    const ContentCheck& contentDiffers_;
};

// The host files of one name at the stop (positions i to i + countA - 1) and at the start
// (positions j to j + countB - 1), both in descending order of host name, when one side has
// several (case twins) or a name holds substitutes: a file is then known only by its exact
// host name, or by its host file. Pairs them, then writes the rows in descending order of
// host name.
void CompareTwins(std::size_t i, std::size_t countA, std::size_t j, std::size_t countB,
                  ReportWriter& report) {
    const SnapshotEntries& a = report.stop().entries;
    const SnapshotEntries& b = report.start().entries;
    std::vector<std::string> hostA, hostB;
    for (std::size_t k = 0; k < countA; ++k) hostA.push_back(a[i + k].HostName());
    for (std::size_t k = 0; k < countB; ++k) hostB.push_back(b[j + k].HostName());

    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> partnerOfA(countA, kNone);
    std::vector<std::size_t> partnerOfB(countB, kNone);
    auto pair = [&](auto&& same) {
        for (std::size_t x = 0; x < countA; ++x) {
            for (std::size_t y = 0; y < countB && partnerOfA[x] == kNone; ++y) {
                if (partnerOfB[y] == kNone && same(x, y)) {
                    partnerOfA[x] = y;
                    partnerOfB[y] = x;
                }
            }
        }
    };
    pair([&](std::size_t x, std::size_t y) { return hostA[x] == hostB[y]; });
    // A twin renamed only in case keeps its host file: it is no addition, and the row of
    // the new name must not offer to delete it.
    pair([&](std::size_t x, std::size_t y) {
        const FileId id = a[i + x].Id();
        return id == b[j + y].Id() && id != FileId{};
    });

    struct Item {
        std::string_view key;
        std::size_t stop;   // kNone: only at the start
        std::size_t start;  // kNone: only at the stop
    };
    std::vector<Item> items;
    for (std::size_t x = 0; x < countA; ++x) {
        items.push_back({hostA[x], i + x, partnerOfA[x] == kNone ? kNone : j + partnerOfA[x]});
    }
    for (std::size_t y = 0; y < countB; ++y) {
        if (partnerOfB[y] == kNone) items.push_back({hostB[y], kNone, j + y});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& x, const Item& y) { return CompareNames(x.key, y.key) > 0; });
    for (const Item& item : items) {
        if (item.stop != kNone && item.start != kNone) {
            report.Same(item.stop, item.start);
        } else if (item.stop != kNone) {
            report.Added(item.stop);
        } else {
            report.Deleted(item.start);
        }
    }
}

}  // namespace

void CompareSnapshots(const Snapshot& stop, const Snapshot& start, StatusRows& rows,
                      const ContentCheck& contentDiffers, const std::function<void()>& tick) {
    constexpr std::size_t kTickEvery = 32768;
    std::size_t nextTick = kTickEvery;
    const SnapshotEntries& a = stop.entries;
    const SnapshotEntries& b = start.entries;
    ReportWriter report(stop, start, rows, contentDiffers);
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        // A list that has run out stands for the empty text, below every name.
        int c = i == a.size() ? -1 : j == b.size() ? 1 : CompareNames(a[i].Name(), b[j].Name());
        if (c < 0) {
            report.Deleted(j++);
            continue;
        }
        if (c > 0) {
            report.Added(i++);
            continue;
        }
        std::size_t endA = i + 1;
        while (endA < a.size() && a[endA].Name() == a[i].Name()) ++endA;
        std::size_t endB = j + 1;
        while (endB < b.size() && b[endB].Name() == b[j].Name()) ++endB;
        // One host file on each side is one file, whatever its host spelling or its
        // directory's, unless a substitute hides what its name really is. By far the most
        // common case.
        if (endA - i == 1 && endB - j == 1 && a[i].ExactName() && b[j].ExactName()) {
            report.Same(i, j);
        } else {
            CompareTwins(i, endA - i, j, endB - j, report);
        }
        i = endA;
        j = endB;
        if (tick && i >= nextTick) {
            tick();
            nextTick = i + kTickEvery;
        }
    }
    // A report of a few changes need not keep a million entries alive.
    rows.LetGoOfSnapshots();
}

}  // namespace tolmi
