#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "monitor/StoredEntry.h"
#include "platform/TimeText.h"
#include "tests/ScopedEnv.h"

namespace tolmi {
namespace {

// A run read back from the store lists and compares each file by the very time text its
// start showed, in a zone with a change of clocks too: the hour that comes twice and the
// days around it, the turn of a century in two digits, the first second of the epoch.
void CheckRoundTrips() {
    const std::int64_t autumn = 1698541200;  // 2023-10-29 01:00 UTC, clocks go back at 03:00
    const std::int64_t moments[] = {
        0,          1,      805'680'307, 946'684'799,   946'684'800,   1'711'846'800, autumn - 3600,
        autumn - 1, autumn, autumn + 1,  autumn + 3599, autumn + 3600, 3'155'760'000 /* 2070 */};
    for (std::int64_t t : moments) {
        SnapshotEntry entry{"win.ini", SnapshotTimeText(t), "/c/windows/WIN.INI", false, {8, 9}};
        StoredEntry stored = StoredEntry::From(entry);
        SnapshotEntry back = stored.ToSnapshotEntry();
        EXPECT_EQ(back.time, entry.time) << t;
        EXPECT_EQ(back.name, entry.name);
        EXPECT_EQ(back.hostPath, entry.hostPath);
        EXPECT_FALSE(back.exactName);
        EXPECT_EQ(back.id, (FileId{8, 9}));
        // The number is the moment itself but where the text alone cannot say which.
        const bool ambiguous = (t >= autumn - 3600 && t < autumn + 3600) || t >= 3'155'760'000;
        if (!ambiguous) {
            EXPECT_EQ(stored.mtime, t) << entry.time;
        }
    }
}

TEST(StoredEntryTest, TheTimeTextComesBackAsTheStartShowedIt) {
    {
        testing::ScopedEnv zone("TZ", "Europe/Berlin");
        tzset();
        CheckRoundTrips();
    }
    tzset();
}

}  // namespace
}  // namespace tolmi
