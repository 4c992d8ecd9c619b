#include "monitor/StoredEntry.h"

#include <ctime>
#include <optional>

#include "platform/TimeText.h"

namespace tolmi {

namespace {

// The moment a "yy/mm/dd hh:nn:ss" text of the host's local time stands for. The snapshot
// keeps a file's time as that text alone; whichever moment of an hour that a change of
// clocks makes twice is taken, it gives the same text back, and that text is all a resumed
// run compares.
std::optional<std::int64_t> SecondsOfSnapshotTime(const std::string& text) {
    if (text.size() != 17) return std::nullopt;
    auto two = [&text](std::size_t at) -> int {
        const char a = text[at], b = text[at + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
        return (a - '0') * 10 + (b - '0');
    };
    const int yy = two(0), mon = two(3), day = two(6), hour = two(9), min = two(12), sec = two(15);
    if (yy < 0 || mon < 1 || day < 1 || hour < 0 || min < 0 || sec < 0) return std::nullopt;
    std::tm tm{};
    // Two digits of the year: the years the host's clock can give a file most likely.
    tm.tm_year = yy < 70 ? yy + 100 : yy;
    tm.tm_mon = mon - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = min;
    tm.tm_sec = sec;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<std::int64_t>(t);
}

}  // namespace

StoredEntry StoredEntry::From(const SnapshotEntry& entry, std::int64_t mtime,
                              std::int32_t mtimeNs) {
    return {entry.name,      entry.hostPath,  mtime,         mtimeNs,
            entry.exactName, entry.id.device, entry.id.inode};
}

StoredEntry StoredEntry::From(const SnapshotEntry& entry) {
    return From(entry, SecondsOfSnapshotTime(entry.time).value_or(0));
}

SnapshotEntry StoredEntry::ToSnapshotEntry() const {
    return {name, SnapshotTimeText(mtime), hostPath, exactName, FileId{device, inode}};
}

}  // namespace tolmi
