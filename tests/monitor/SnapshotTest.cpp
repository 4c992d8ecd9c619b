/*
 * Checks how a directory search turns into a Snapshot and how a snapshot turns into report rows.
 * The search tests create real files in a temporary directory, map them to DOS drives through
 * FileSystem, call TakeSnapshot with a pattern and its directory part, and examine the entries.
 * The shared expectation is an order: names descending by unsigned bytes, ties settled by the host
 * name. CompareNames is therefore pinned down first, and ExpectStrictlyDescending reuses it.
 * KeepSnapshot is tested on hand-built snapshots, and a last test compares searches run with
 * different thread counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "monitor/Report.h"
#include "monitor/Snapshot.h"
#include "platform/FileSystem.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using testing::LocalTime;
using testing::TempDir;

// Copies the shown names in entry order, so a comparison with a literal list checks order and
// count together.
std::vector<std::string> Names(const Snapshot& s) {
    std::vector<std::string> names;
    for (const SnapshotEntry& e : s.entries) names.emplace_back(e.Name());
    return names;
}

// Compares neighbours only, which is enough because the order is transitive. A snapshot with no
// entry or one entry passes without any check.
void ExpectStrictlyDescending(const Snapshot& s) {
    for (std::size_t i = 1; i < s.entries.size(); ++i) {
        const SnapshotEntry& a = s.entries[i - 1];
        const SnapshotEntry& b = s.entries[i];
        int c = CompareNames(a.Name(), b.Name());
        // Equal shown names are allowed only when the host names still descend. An entry listed
        // twice has c == 0 and equal host names, so it fails here.
        EXPECT_TRUE(c > 0 || (c == 0 && CompareNames(a.HostName(), b.HostName()) > 0))
            << "position " << i << ": " << a.Name() << " before " << b.Name();
    }
}

TEST(CompareNamesTest, ByteWiseUnsignedWithPrefixSmaller) {
    struct Case {
        std::string a, b;
        int expected;
    } cases[] = {
        {"", "", 0},
        {"", "a", -1},
        {"a", "", 1},
        {"win.ini", "win.ini", 0},
        {"win", "win.ini", -1},
        {"system.ini", "win.ini", -1},
        {"\x83\x5c.ini", "z.ini", 1},  // a lead byte is above every ASCII byte
        {"\xff", "\x7f", 1},
        {"a\x80", "a\x7f", 1},
        {"Win.ini", "win.ini", -1},  // exact: no case folding
    };
    // The table relies on results of exactly -1, 0 or 1, not just on their sign. Checking the
    // swapped arguments against -c.expected also proves that the comparison is antisymmetric,
    // which a sort depends on.
    for (const Case& c : cases) {
        EXPECT_EQ(CompareNames(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareNames(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

class SnapshotTest : public ::testing::Test {
  protected:
    // Must stay declared before fs: members are initialised in declaration order, and fs is built
    // from tmp.Drives().
    TempDir tmp;
    FileSystem fs{tmp.Drives()};
};

TEST_F(SnapshotTest, EntriesAreLowerCasedAndInDescendingOrderWithTheirTimes) {
    const std::int64_t t = LocalTime(1995, 7, 14, 9, 5, 7);
    for (const char* name : {"CONTROL.INI", "WIN.INI", "SYSTEM.INI"}) {
        TempDir::SetTime(tmp.File(std::string("c/WINDOWS/") + name, "x"), t);
    }

    Snapshot s = TakeSnapshot(fs, "c:\\windows\\*.ini", "c:\\windows\\");

    EXPECT_EQ(Names(s), (std::vector<std::string>{"win.ini", "system.ini", "control.ini"}));
    for (const SnapshotEntry& e : s.entries) EXPECT_EQ(e.Mtime(), t);
    // The pattern is in lower case, yet the host path keeps the spelling on disk, which a
    // case-sensitive host needs to open the file.
    EXPECT_EQ(s.HostPath(0), tmp / "c/WINDOWS/WIN.INI");
    EXPECT_EQ(s.entries[0].HostName(), "WIN.INI");
    EXPECT_TRUE(s.skipped.empty());
}

TEST_F(SnapshotTest, OnlyOrdinaryVisibleMatchingFilesAreTaken) {
    tmp.File("c/WINDOWS/win.ini");
    // Each of the next three would be wrong to take for a different reason: a leading dot hides
    // the first, the second is a directory although its name matches, and the third has another
    // extension.
    tmp.File("c/WINDOWS/.hidden.ini");
    tmp.Dir("c/WINDOWS/sub.ini");
    tmp.File("c/WINDOWS/readme.txt");

    Snapshot s = TakeSnapshot(fs, "c:\\windows\\*.ini", "c:\\windows\\");

    EXPECT_EQ(Names(s), std::vector<std::string>{"win.ini"});
}

TEST_F(SnapshotTest, NothingFoundGivesAnEmptySnapshot) {
    tmp.File("c/WINDOWS/win.ini");
    struct Case {
        const char* pattern;
        const char* dirPart;
    } cases[] = {
        {"c:\\windows\\*.xyz", "c:\\windows\\"},  // no match
        {"c:\\nowhere\\*.ini", "c:\\nowhere\\"},  // no such directory
        {"q:\\*.ini", "q:\\"},                    // drive not in the table
    };
    for (const Case& c : cases) {
        Snapshot s = TakeSnapshot(fs, c.pattern, c.dirPart);
        EXPECT_TRUE(s.empty()) << c.pattern;
    }
}

TEST_F(SnapshotTest, TimeJustPastMidnightKeepsZeroPaddedFields) {
    // One-digit month, day, minute and second together with hour zero, so a field that lost its
    // padding would show in the row text below.
    TempDir::SetTime(tmp.File("c/a.txt"), LocalTime(2001, 2, 3, 0, 7, 9));

    Snapshot s = TakeSnapshot(fs, "c:\\*.txt", "c:\\");

    ASSERT_EQ(s.count(), 1u);
    StatusRows rows;
    rows.AppendListing(s);
    EXPECT_EQ(rows.Text(0), "001)\ta.txt\t01/02/03 00:07:09");
}

TEST_F(SnapshotTest, NamesDifferingOnlyInCaseAreKeptApartByHostPath) {
    // The two files can exist side by side only on a case-sensitive host file system. Their
    // different times reveal whether an entry was paired with the wrong file.
    TempDir::SetTime(tmp.File("c/Setup.ini", "1"), LocalTime(2020, 1, 1, 10, 0, 0));
    TempDir::SetTime(tmp.File("c/setup.ini", "2"), LocalTime(2020, 1, 1, 11, 0, 0));

    Snapshot s = TakeSnapshot(fs, "c:\\*.ini", "c:\\");

    ASSERT_EQ(s.count(), 2u);
    EXPECT_EQ(s.entries[0].Name(), "setup.ini");
    EXPECT_EQ(s.entries[1].Name(), "setup.ini");
    // Descending host path: "setup.ini" before "Setup.ini"; each keeps its own time.
    EXPECT_EQ(s.HostPath(0), tmp / "c/setup.ini");
    // 's' (0x73) is above 'S' (0x53), so the host name setup.ini comes first and must carry the
    // 11:00 time.
    EXPECT_EQ(s.entries[0].Mtime(), LocalTime(2020, 1, 1, 11, 0, 0));
    EXPECT_EQ(s.HostPath(1), tmp / "c/Setup.ini");
    EXPECT_EQ(s.entries[1].Mtime(), LocalTime(2020, 1, 1, 10, 0, 0));
}

// A host name may hold a line feed, a carriage return or a tab, which no DOS name can. Such
// a byte would split the report row into extra fields and the log and the clipboard into
// extra lines; the listing shows a visible substitute instead and still finds the file.
TEST_F(SnapshotTest, ControlCharactersInHostNamesAreShownAsSubstitutes) {
    const std::string lf = tmp.File("c/d/new\nline.ini");
    const std::string tab = tmp.File("c/d/tab\tbed.ini");
    const std::string cr = tmp.File("c/d/car\rriage.ini");

    Snapshot s = TakeSnapshot(fs, "c:\\d\\*.ini", "c:\\d\\");

    EXPECT_EQ(Names(s), (std::vector<std::string>{"tab?bed.ini", "new?line.ini", "car?riage.ini"}));
    ASSERT_EQ(s.count(), 3u);
    // The shown name with its '?' no longer names a file on disk, so the host path has to keep the
    // original control byte.
    EXPECT_EQ(s.HostPath(0), tab);
    EXPECT_EQ(s.HostPath(1), lf);
    EXPECT_EQ(s.HostPath(2), cr);
    StatusRows rows;
    rows.AppendListing(s);
    for (std::size_t i = 0; i < s.count(); ++i) {
        std::string row = rows.Text(i);
        // A row has three fields, number, name and time, so exactly two tabs are its own
        // separators; a third would come from the file name.
        EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 2) << row;
        EXPECT_EQ(row.find_first_of("\r\n"), std::string::npos) << row;
    }
}

// Many names, with long common beginnings and double-byte names, come out strictly
// descending and complete.
TEST_F(SnapshotTest, LargerDirectoryIsSortedCompletely) {
    // The C++ standard fixes the sequence of mt19937, so seed 7 yields the same names on each run
    // and a failure can be repeated.
    std::mt19937 random(7);
    std::set<std::string> expected;
    const std::string stems[] = {"a", "commonbeginning_of_names_", "commonbeginning_", "zz",
                                 "\xe8\xa1\xa8"};  // 表 in UTF-8 on the host
    while (expected.size() < 300) {
        std::string stem = stems[random() % 5];
        std::string name = stem + std::to_string(random() % 1000) + ".dat";
        // A repeated name is drawn again without creating a file, so the set and the directory
        // hold the same names. Five stems with 1000 numbers give 5000 possible names, enough to
        // reach 300.
        if (!expected.insert(name).second) continue;
        tmp.File("c/d/" + name);
    }

    Snapshot s = TakeSnapshot(fs, "c:\\d\\*.*", "c:\\d\\");

    // The count alone could hide one file missing and another doubled; strict descent rules out
    // doubles, so the two checks complement each other.
    EXPECT_EQ(s.count(), expected.size());
    ExpectStrictlyDescending(s);
}

TEST(KeepSnapshotTest, MovesEntriesAndListsEachWithItsPosition) {
    const std::int64_t t = LocalTime(1995, 7, 14, 9, 5, 7);
    Snapshot working;
    working.hostDir = "/h";
    // Counts down because snapshot entries are in descending order. Adding 10000 keeps the numbers
    // five digits wide, so byte order agrees with numeric order: f11001 down to f10001.
    for (int i = 1001; i >= 1; --i) {
        working.entries.emplace_back("f" + std::to_string(10000 + i), "F" + std::to_string(i), t);
    }
    Snapshot start;
    start.hostDir = "/h";
    // This entry must be gone afterwards: KeepSnapshot replaces what start held and does not add
    // to it, hence the count of 1001 and not 1002.
    start.entries.emplace_back("old", "old", t);
    StatusRows rows;
    // A row that is already present must survive, and the listing's numbers must still begin at
    // 001 although its first row has index 1.
    rows.Append(RowKind::Added, 0, "stays", 0, "/stays");
    const std::string stays = rows.Text(0);

    KeepSnapshot(working, start, rows);

    EXPECT_TRUE(working.empty());
    ASSERT_EQ(start.count(), 1001u);
    EXPECT_EQ(start.entries[0].Name(), "f11001");
    EXPECT_EQ(start.HostPath(0), "/h/F1001");
    ASSERT_EQ(rows.size(), 1002u);
    EXPECT_EQ(rows.Text(0), stays);
    EXPECT_EQ(rows.HostPath(0), "/stays");
    EXPECT_EQ(rows.Text(1), "001)\tf11001\t95/07/14 09:05:07");
    EXPECT_EQ(rows.HostPath(1), "/h/F1001");
    EXPECT_EQ(rows.Kind(1), RowKind::Listing);
    EXPECT_EQ(rows.Name(1), "f11001");
    // Position p shows f followed by 11002 - p, so 999 gives f10003. The next two rows cross from
    // three digits to four.
    EXPECT_EQ(rows.Text(999), "999)\tf10003\t95/07/14 09:05:07");
    EXPECT_EQ(rows.Text(1000), "1000)\tf10002\t95/07/14 09:05:07");
    EXPECT_EQ(rows.Text(1001), "1001)\tf10001\t95/07/14 09:05:07");
}

}  // namespace
}  // namespace tolmi

namespace tolmi {
namespace {

// The snapshot taken on one thread and on several is the same, entry for entry.
TEST(SnapshotThreadsTest, OneThreadOrManyGiveTheSameSnapshot) {
    TempDir tmp;
    FileSystem fs{tmp.Drives()};
    for (int i = 0; i < 2500; ++i) {
        const std::string n = std::to_string(i);
        // Times differ by one second per file, so an entry that got another file's time would be
        // noticed. The alternating capital mixes host spellings that share one lower-cased form.
        TempDir::SetTime(tmp.File("c/d/" + (i % 2 ? "Setup" + n : "setup" + n) + ".ini"), 1e9 + i);
        // Multiples of 50 are even, so the file above is spelled "setup" and this one differs from
        // it only in case. Both get the same shown name, which puts the host name tie-break to
        // work.
        if (i % 50 == 0) tmp.File("c/d/SETUP" + n + ".ini");         // a case twin
        if (i % 70 == 0) tmp.File("c/d/\xE3\x82\xA2" + n + ".INI");  // ア
    }
    std::vector<Snapshot> snapshots;
    for (unsigned threads : {1u, 2u, 9u}) {
        // The same FileSystem searches the unchanged directory each time, so the thread count is
        // the only thing that varies.
        fs.SetSearchThreads(threads);
        snapshots.push_back(TakeSnapshot(fs, "c:\\d\\*.ini", "c:\\d\\"));
    }
    const Snapshot& one = snapshots[0];
    // Twins occur at 0, 50, ..., 2450, which makes 50; the non-ASCII names at 0, 70, ..., 2450,
    // which makes 36. The total is 2586.
    ASSERT_EQ(one.count(), 2500u + 50u + 36u);
    ExpectStrictlyDescending(one);
    for (const Snapshot& s : snapshots) {
        // Fatal on purpose: with unequal counts the loop below would index past the end of the
        // shorter snapshot.
        ASSERT_EQ(s.count(), one.count());
        for (std::size_t i = 0; i < s.count(); ++i) {
            const SnapshotEntry& a = s.entries[i];
            const SnapshotEntry& b = one.entries[i];
            ASSERT_EQ(a.Name(), b.Name()) << i;
            ASSERT_EQ(a.HostName(), b.HostName()) << i;
            ASSERT_EQ(a.Mtime(), b.Mtime()) << i;
            ASSERT_EQ(a.Id(), b.Id()) << i;
            ASSERT_EQ(a.ExactName(), b.ExactName()) << i;
        }
        EXPECT_EQ(s.hostDir, one.hostDir);
        EXPECT_EQ(s.skipped, one.skipped);
        EXPECT_EQ(s.unreadable, one.unreadable);
        EXPECT_EQ(s.complete, one.complete);
    }
}

}  // namespace
}  // namespace tolmi
