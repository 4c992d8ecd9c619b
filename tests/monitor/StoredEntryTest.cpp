#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "monitor/StoredEntry.h"
#include "platform/TimeText.h"

namespace tolmi {
namespace {

// A run read back from the store lists and compares each file exactly as its start did:
// the same name, host file, time and time text, and what tells case twins apart.
TEST(StoredEntryTest, AnEntryComesBackAsTheStartHadIt) {
    for (std::int64_t t : {std::int64_t{0}, std::int64_t{-86'400}, std::int64_t{805'680'307},
                           std::int64_t{3'155'760'000}}) {
        SnapshotEntry entry{"win.ini", SnapshotTimeText(t), "/c/windows/WIN.INI", false, {8, 9}, t};
        SnapshotEntry back = StoredEntry::From(entry).ToSnapshotEntry();
        EXPECT_EQ(back.name, entry.name);
        EXPECT_EQ(back.time, entry.time);
        EXPECT_EQ(back.mtime, t);
        EXPECT_EQ(back.hostPath, entry.hostPath);
        EXPECT_FALSE(back.exactName);
        EXPECT_EQ(back.id, (FileId{8, 9}));
    }
}

}  // namespace
}  // namespace tolmi
