#include "monitor/StatusRows.h"

#include <atomic>
#include <cstdio>
#include <utility>

#include "monitor/Snapshot.h"
#include "monitor/Texts.h"
#include "platform/TimeText.h"

namespace tolmi {

namespace {

// One counter for every StatusRows, so that rows assigned from another object never
// come back with a value a view has already seen.
std::uint64_t NextGeneration() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

const std::string& KindWord(RowKind kind) {
    switch (kind) {
        case RowKind::Deleted:
            return T().kindDeleted;
        case RowKind::Added:
            return T().kindAdded;
        case RowKind::Updated:
            return T().kindUpdated;
        case RowKind::Listing:
            break;
    }
    return T().kindUpdated;
}

}  // namespace

void StatusRows::Changed(bool rows) {
    generation_ = NextGeneration();
    if (rows) rowsGeneration_ = generation_;
}

void StatusRows::clear() {
    rows_.clear();
    Changed(true);
}

std::string StatusRows::Text(std::size_t i) const {
    const Row& row = rows_[i];
    char number[32];
    std::string_view first;
    if (row.marked) {
        first = T().deletedMark;
    } else if (row.kind == RowKind::Listing) {
        // Four and more digits are shown whole.
        int length = std::snprintf(number, sizeof number, "%03zu)", row.position);
        first = std::string_view(number, static_cast<std::size_t>(length));
    } else {
        first = KindWord(row.kind);
    }
    std::string text;
    text.reserve(first.size() + row.name.size() + row.timeText.size() + 2);
    text.append(first).append(1, '\t').append(row.name).append(1, '\t').append(row.timeText);
    return text;
}

void StatusRows::Mark(std::size_t i) {
    rows_[i].marked = true;
    Changed(false);
}

std::vector<std::string> StatusRows::Texts() const {
    std::vector<std::string> texts;
    texts.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) texts.push_back(Text(i));
    return texts;
}

void StatusRows::AppendListing(std::size_t position, const SnapshotEntry& entry) {
    rows_.push_back(
        {RowKind::Listing, false, position, entry.name, entry.time, entry.mtime, entry.hostPath});
    Changed(true);
}

void StatusRows::AppendReport(RowKind kind, const SnapshotEntry& entry) {
    rows_.push_back({kind, false, 0, entry.name, entry.time, entry.mtime, entry.hostPath});
    Changed(true);
}

void StatusRows::Append(RowKind kind, std::size_t position, std::string name, std::int64_t time,
                        std::string hostPath) {
    rows_.push_back({kind, false, kind == RowKind::Listing ? position : 0, std::move(name),
                     SnapshotTimeText(time), time, std::move(hostPath)});
    Changed(true);
}

}  // namespace tolmi
