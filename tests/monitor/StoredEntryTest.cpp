#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "monitor/StoredEntry.h"

namespace tolmi {
namespace {

// A run read back from the store lists and compares each file exactly as its start did:
// the same name, host file, time and time text, and what tells case twins apart.
TEST(StoredEntryTest, AnEntryComesBackAsTheStartHadIt) {
    for (std::int64_t t : {std::int64_t{0}, std::int64_t{-86'400}, std::int64_t{805'680'307},
                           std::int64_t{3'155'760'000}}) {
        Snapshot start;
        start.hostDir = "/c/windows";
        start.entries.push_back(SnapshotEntry("win.ini", "WIN.INI", t, false, FileId{8, 9}));
        const StoredEntry stored = StoredEntry::From(start, start.entries[0]);
        EXPECT_EQ(stored.hostPath, "/c/windows/WIN.INI");
        EXPECT_EQ(stored.HostDirectory(), start.hostDir);
        const SnapshotEntry back = stored.ToSnapshotEntry();
        EXPECT_EQ(back.Name(), "win.ini");
        EXPECT_EQ(back.HostName(), "WIN.INI");
        EXPECT_EQ(back.HostPathIn(stored.HostDirectory()), "/c/windows/WIN.INI");
        EXPECT_EQ(back.Mtime(), t);
        EXPECT_FALSE(back.ExactName());
        EXPECT_EQ(back.Id(), (FileId{8, 9}));
    }
}

}  // namespace
}  // namespace tolmi
