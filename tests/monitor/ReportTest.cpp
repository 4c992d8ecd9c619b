/*
 * Tests the comparison of two directory snapshots, one from the start and one from the stop of a
 * run, which appends a row for each file added, deleted or updated. Snapshots are built by hand
 * with entries in descending order, handed to CompareSnapshots with the stop first, and the rows
 * are read back as texts and host paths. Beyond the plain merge, the tests cover names shared by
 * several host files, unreadable files, incomplete searches, repeated clock times and the progress
 * callback.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "monitor/Report.h"
#include "monitor/Snapshot.h"
#include "monitor/Texts.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

enum class Kind { Deleted, Added, Updated };

struct Expected {
    Kind kind;
    std::string name;
    std::string time;
};

// Builds a row as StatusRows shows it: kind, name and time with tabs between. The kind words come
// from the same text table as the program's, so the tests do not depend on their wording.
std::string RowText(const Expected& e) {
    const std::string& kind = e.kind == Kind::Deleted ? T().kindDeleted
                              : e.kind == Kind::Added ? T().kindAdded
                                                      : T().kindUpdated;
    return kind + "\t" + e.name + "\t" + e.time;
}

// Gives the paths in row order, so index i belongs to text i. They are checked apart from the
// texts because a row's text shows only the listed name, which case twins share.
std::vector<std::string> HostPaths(const StatusRows& rows) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < rows.size(); ++i) paths.push_back(rows.HostPath(i));
    return paths;
}

// The moment a time text "yy/mm/dd hh:nn:ss" shows, in the host's zone.
std::int64_t At(const std::string& text) {
    // Each field is two digits wide with one separator, so the fields begin at 0, 3, 6, 9, 12 and
    // 15.
    auto two = [&text](std::size_t at) { return std::stoi(text.substr(at, 2)); };
    const int yy = two(0);
    // The two-digit year turns at 70: "95" becomes 1995 and "21" becomes 2021.
    return testing::LocalTime(yy < 70 ? 2000 + yy : 1900 + yy, two(3), two(6), two(9), two(12),
                              two(15));
}

// Entries given in descending order, each name's host file in one directory.
Snapshot Make(std::vector<std::pair<std::string, std::string>> nameAndTime) {
    Snapshot s;
    s.hostDir = "/w";
    // Listed name and host name are the same here, so the host path of an entry is "/w/" plus its
    // name. The entries are taken in the order given and not sorted, so callers have to list them
    // in descending order.
    for (auto& [name, time] : nameAndTime) s.entries.emplace_back(name, name, At(time));
    return s;
}

const std::string t1 = "95/07/14 09:05:07";
const std::string t2 = "95/07/15 10:00:00";

// The start comes first here, while CompareSnapshots takes the stop first. Swapping the two in a
// call would turn additions into deletions.
struct MergeCase {
    const char* what;
    Snapshot start;
    Snapshot stop;
    std::vector<Expected> rows;
};

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, RowsComeOutInOneDescendingOrder) {
    const MergeCase& c = GetParam();
    StatusRows rows;
    // A row that is already there, to show that the comparison appends: it has to remain first and
    // unchanged. Its text is taken before the call, so the expectation cannot follow a later
    // change.
    rows.Append(RowKind::Listing, 1, "before", 0, "/before");
    const std::string before = rows.Text(0);

    CompareSnapshots(c.stop, c.start, rows);

    std::vector<std::string> expected{before};
    std::vector<std::string> expectedPaths{"/before"};
    for (const Expected& e : c.rows) {
        expected.push_back(RowText(e));
        expectedPaths.push_back("/w/" + e.name);
    }
    EXPECT_EQ(rows.Texts(), expected);
    EXPECT_EQ(HostPaths(rows), expectedPaths);
}

// In the second case win.ini has a new time, and system.ini is equal and gives no row. Then
// setup.ini is compared with control.ini and comes first, being the greater; the stop list is now
// used up, and control.ini is reported from what is left of the start. In the prefix case the
// order is win.ini.bak, win.ini, win, so the added name precedes the deleted one.
INSTANTIATE_TEST_SUITE_P(
    Report, MergeTest,
    ::testing::Values(MergeCase{"identical",
                                Make({{"win.ini", t1}, {"system.ini", t1}}),
                                Make({{"win.ini", t1}, {"system.ini", t1}}),
                                {}},
                      MergeCase{"updated, added, and deleted after the stop list ran out",
                                Make({{"win.ini", t1}, {"system.ini", t1}, {"control.ini", t1}}),
                                Make({{"win.ini", t2}, {"system.ini", t1}, {"setup.ini", t1}}),
                                {{Kind::Updated, "win.ini", t2},
                                 {Kind::Added, "setup.ini", t1},
                                 {Kind::Deleted, "control.ini", t1}}},
                      MergeCase{"added after the start list ran out",
                                Make({{"win.ini", t1}}),
                                Make({{"win.ini", t1}, {"aaa.ini", t2}}),
                                {{Kind::Added, "aaa.ini", t2}}},
                      MergeCase{"renamed: each side at its place",
                                Make({{"win.ini", t1}, {"old.ini", t1}, {"control.ini", t1}}),
                                Make({{"win.ini", t1}, {"new.ini", t1}, {"control.ini", t1}}),
                                {{Kind::Deleted, "old.ini", t1}, {Kind::Added, "new.ini", t1}}},
                      MergeCase{"time moved backwards counts as an update",
                                Make({{"a.ini", t2}}),
                                Make({{"a.ini", t1}}),
                                {{Kind::Updated, "a.ini", t1}}},
                      MergeCase{"everything replaced",
                                Make({{"b.ini", t1}}),
                                Make({{"c.ini", t2}, {"a.ini", t2}}),
                                {{Kind::Added, "c.ini", t2},
                                 {Kind::Deleted, "b.ini", t1},
                                 {Kind::Added, "a.ini", t2}}},
                      MergeCase{"a prefix is the smaller name",
                                Make({{"win.ini", t1}, {"win", t1}}),
                                Make({{"win.ini.bak", t1}, {"win.ini", t1}}),
                                {{Kind::Added, "win.ini.bak", t1}, {Kind::Deleted, "win", t1}}}),
    [](const ::testing::TestParamInfo<MergeCase>& info) {
        // Test names may hold only letters, digits and underscores, so the index is used and not
        // the description, which has spaces and punctuation.
        return "case" + std::to_string(info.index);
    });

// Setup.ini and setup.ini on a case-sensitive disk share the lower-case name. Each row must
// be about the right host file, and no change may be invented or lost.
TEST(CaseTwinsTest, MatchedByHostFile) {
    // An empty time leaves that twin out. The capital one is the first argument but the second
    // entry, because 's' (0x73) is above 'S' (0x53) in descending order.
    auto twins = [](std::string upperTime, std::string lowerTime) {
        Snapshot s;
        s.hostDir = "/w";
        // Descending host name: "setup.ini" before "Setup.ini".
        if (!lowerTime.empty()) s.entries.emplace_back("setup.ini", "setup.ini", At(lowerTime));
        if (!upperTime.empty()) s.entries.emplace_back("setup.ini", "Setup.ini", At(upperTime));
        return s;
    };
    // With two host files on one side, the exact spelling decides which one a row is about. With
    // one on each side they are the same file whatever the case: Setup.ini at t1 and setup.ini at
    // t2 give a single update, under the path of the stop, and no deletion beside it.
    struct Case {
        Snapshot start, stop;
        std::vector<std::pair<std::string, std::string>> rowsAndPaths;
    } cases[] = {
        {twins(t1, t1), twins(t1, t1), {}},
        {twins(t1, t1),
         twins(t2, t1),
         {{RowText({Kind::Updated, "setup.ini", t2}), "/w/Setup.ini"}}},
        {twins(t1, t1),
         twins("", t1),
         {{RowText({Kind::Deleted, "setup.ini", t1}), "/w/Setup.ini"}}},
        {twins(t1, t1),
         twins(t1, ""),
         {{RowText({Kind::Deleted, "setup.ini", t1}), "/w/setup.ini"}}},
        {twins(t1, ""), twins(t1, t2), {{RowText({Kind::Added, "setup.ini", t2}), "/w/setup.ini"}}},
        // Renamed from Setup.ini to setup.ini: on the DOS side the same name, one file.
        {twins(t1, ""), twins("", t1), {}},
        {twins(t1, ""),
         twins("", t2),
         {{RowText({Kind::Updated, "setup.ini", t2}), "/w/setup.ini"}}},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        StatusRows rows;
        CompareSnapshots(cases[k].stop, cases[k].start, rows);
        std::vector<std::string> expectedRows, expectedPaths;
        for (auto& [row, path] : cases[k].rowsAndPaths) {
            expectedRows.push_back(row);
            expectedPaths.push_back(path);
        }
        // Both twins are listed as "setup.ini", so the texts alone could not show a row about the
        // wrong one; the paths below settle that.
        EXPECT_EQ(rows.Texts(), expectedRows) << "case " << k;
        EXPECT_EQ(HostPaths(rows), expectedPaths) << "case " << k;
    }
}

// The comparison of a huge directory ticks as it goes, so that the window can be painted
// through it, and the ticks change nothing of the report.
TEST(CompareSnapshotsTest, AHugeComparisonTicksAsItGoes) {
    std::vector<std::pair<std::string, std::string>> names;
    // Counting down with six padded digits makes byte order the same as number order, which gives
    // the descending list the comparison needs. A name is 11 characters and a zero, so it fits the
    // buffer.
    for (int i = 69'999; i >= 0; --i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%06d.ini", i);
        names.push_back({name, t1});
    }
    Snapshot start = Make(names);
    // The only change among 70000 entries. Index 500 counted down from 69999 is number 69499,
    // hence f069499.ini in the one expected row.
    names[500].second = t2;
    Snapshot stop = Make(names);
    StatusRows rows;
    int ticks = 0;
    CompareSnapshots(stop, start, rows, {}, [&] { ++ticks; });
    // At least two ticks show that the callback runs during the work and not just once; the upper
    // bound keeps it rare enough to cost little.
    EXPECT_GE(ticks, 2);
    EXPECT_LE(ticks, 3) << "a tick is not a cost of every entry";
    EXPECT_EQ(rows.Texts(), (std::vector<std::string>{T().kindUpdated + "\tf069499.ini\t" + t2}));
}

TEST(CompareSnapshotsTest, LeavesBothSnapshotsAlone) {
    Snapshot start = Make({{"win.ini", t1}, {"control.ini", t1}});
    Snapshot stop = Make({{"win.ini", t2}, {"setup.ini", t1}});
    // Copies of their own, not sharing the entries.
    Snapshot startCopy = start, stopCopy = stop;
    // Has to happen before the comparison. If a copy still shared its entries with the original, a
    // change made through one would show in both, and the checks below would pass regardless.
    startCopy.entries.Own();
    stopCopy.entries.Own();
    StatusRows rows;

    CompareSnapshots(stop, start, rows);

    // One update, one addition and one deletion: the comparison went through every kind of row, so
    // the unchanged snapshots below mean something.
    EXPECT_EQ(rows.size(), 3u);
    // Fatal, because the loops index both snapshots up to the count of one of them.
    ASSERT_EQ(start.count(), startCopy.count());
    ASSERT_EQ(stop.count(), stopCopy.count());
    for (std::size_t i = 0; i < start.count(); ++i) {
        EXPECT_EQ(start.entries[i].Name(), startCopy.entries[i].Name());
        EXPECT_EQ(start.entries[i].Mtime(), startCopy.entries[i].Mtime());
        EXPECT_EQ(start.HostPath(i), startCopy.HostPath(i));
    }
    for (std::size_t i = 0; i < stop.count(); ++i) {
        EXPECT_EQ(stop.entries[i].Name(), stopCopy.entries[i].Name());
        EXPECT_EQ(stop.entries[i].Mtime(), stopCopy.entries[i].Mtime());
        EXPECT_EQ(stop.HostPath(i), stopCopy.HostPath(i));
    }
}

}  // namespace
}  // namespace tolmi

namespace tolmi {
namespace {

TEST(UnreadableEntries, AFileOneSearchCouldNotReadIsNeitherDeletedNorAdded) {
    const std::string t = "95/07/14 09:05:07";
    Snapshot start = Make({{"win.ini", t}, {"new.ini", t}});
    // setup.ini is in the stop list only and would look added, but the start search had met it
    // without being able to read it. new.ini is the mirror case: in the start list only,
    // unreadable at the stop, and so not a deletion.
    start.unreadable = {"setup.ini"};
    Snapshot stop = Make({{"win.ini", t}, {"setup.ini", t}, {"fresh.ini", t}});
    stop.unreadable = {"new.ini"};
    // fresh.ini appears at stop only and was readable at start: a real addition.
    StatusRows rows;
    CompareSnapshots(stop, start, rows);
    EXPECT_EQ(rows.Texts(), (std::vector<std::string>{T().kindAdded + "\tfresh.ini\t" + t}));
}

}  // namespace
}  // namespace tolmi

namespace tolmi {
namespace {

// How the host files of one name at the start and at the stop are paired.
TEST(PairingTest, ANameIsOneFileUnlessItHasSeveralHostFilesOnOneSide) {
    const std::string t1 = "95/07/14 09:05:07";
    const std::string t2 = "95/07/15 10:00:00";
    // One host file. The inode makes up its identity, and exact is false when the listed name is
    // only a substitute for a host name that cannot be shown as it is.
    struct File {
        std::string host;  // in /w
        std::string time;
        std::uint64_t inode;
        bool exact = true;
    };
    // Entries of one name, given in descending order of host path.
    auto snapshot = [](const std::string& name, std::vector<File> files) {
        Snapshot s;
        s.hostDir = "/w";
        for (const File& f : files) {
            // The first part of the identity is the same for all files, so the inode alone tells
            // them apart.
            s.entries.emplace_back(name, f.host, At(f.time), f.exact, FileId{1, f.inode});
        }
        return s;
    };
    const std::string kSub = "?.ini";
    // Pairing can be followed through the inodes. In the first case they are 1 and 2, yet a single
    // file on each side is still one file. In the twin renamed by case, setup.ini pairs by its
    // exact name and the remaining Setup.ini and SETUP.INI share inode 2, so no row appears.
    // Beside a new twin, SETUP.INI goes with Setup.ini through inode 1, and only setup.ini with
    // inode 5 is added. Substitutes get no such leniency: two different host names behind "?.ini"
    // are an addition and a deletion, even when each side has just one.
    struct Case {
        const char* what;
        Snapshot start, stop;
        std::vector<std::string> rowsAndPaths;  // "kind host" per row
    } cases[] = {
        {"one on each side, renamed by case",
         snapshot("setup.ini", {{"SETUP.INI", t1, 1}}),
         snapshot("setup.ini", {{"setup.ini", t1, 2}}),
         {}},
        {"renamed by case and rewritten",
         snapshot("setup.ini", {{"SETUP.INI", t1, 1}}),
         snapshot("setup.ini", {{"setup.ini", t2, 2}}),
         {"U setup.ini"}},
        {"twins paired by exact host name",
         snapshot("setup.ini", {{"setup.ini", t1, 1}, {"Setup.ini", t1, 2}}),
         snapshot("setup.ini", {{"setup.ini", t2, 1}, {"Setup.ini", t1, 2}}),
         {"U setup.ini"}},
        {"a twin renamed by case keeps its host file",
         snapshot("setup.ini", {{"setup.ini", t1, 1}, {"Setup.ini", t1, 2}}),
         snapshot("setup.ini", {{"setup.ini", t1, 1}, {"SETUP.INI", t1, 2}}),
         {}},
        {"renamed by case beside a new twin: only the new one is added",
         snapshot("setup.ini", {{"SETUP.INI", t1, 1}}),
         snapshot("setup.ini", {{"setup.ini", t1, 5}, {"Setup.ini", t1, 1}}),
         {"A setup.ini"}},
        {"an unpaired twin is a real deletion",
         snapshot("setup.ini", {{"setup.ini", t1, 1}, {"Setup.ini", t1, 2}}),
         snapshot("setup.ini", {{"setup.ini", t1, 1}}),
         {"D Setup.ini"}},
        {"substitutes of different host names are different files",
         snapshot(kSub, {{"\xC2\xA3.ini", t1, 1, false}}),
         snapshot(kSub, {{"\xE2\x82\xAC.ini", t1, 2, false}}),
         {"A \xE2\x82\xAC.ini", "D \xC2\xA3.ini"}},
        {"a substitute of the same host name is the same file",
         snapshot(kSub, {{"\xC2\xA3.ini", t1, 1, false}}),
         snapshot(kSub, {{"\xC2\xA3.ini", t2, 1, false}}),
         {"U \xC2\xA3.ini"}},
    };
    for (const Case& c : cases) {
        StatusRows rows;
        std::vector<std::string> got;
        CompareSnapshots(c.stop, c.start, rows);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::string kind = rows.Kind(i) == RowKind::Added     ? "A"
                                     : rows.Kind(i) == RowKind::Deleted ? "D"
                                                                        : "U";
            // Cuts off the leading "/w/", three characters, so that the cases need only the host
            // name.
            got.push_back(kind + " " + rows.HostPath(i).substr(3));
        }
        EXPECT_EQ(got, c.rowsAndPaths) << c.what;
    }
}

// A search that could not read its directory to the end knows nothing about the files it
// did not reach.
TEST(PairingTest, AnIncompleteSnapshotReportsNothingItCouldNotSee) {
    const std::string t = "95/07/14 09:05:07";
    Snapshot start = Make({{"win.ini", t}, {"old.ini", t}});
    Snapshot stop = Make({{"win.ini", t}, {"new.ini", t}});
    StatusRows rows;

    // old.ini is missing from a stop list that ended early, so it may still exist and is not
    // reported. new.ini is a sure addition, because the start search was complete.
    stop.complete = false;
    CompareSnapshots(stop, start, rows);
    EXPECT_EQ(rows.Texts(), (std::vector<std::string>{T().kindAdded + "\tnew.ini\t" + t}));

    // Needed between the two comparisons, since each one appends to the rows it is given.
    rows.clear();
    stop.complete = true;
    // Now the other way round: new.ini may have been there all along, unseen by the start, while
    // old.ini is surely gone from the complete stop list.
    start.complete = false;
    CompareSnapshots(stop, start, rows);
    EXPECT_EQ(rows.Texts(), (std::vector<std::string>{T().kindDeleted + "\told.ini\t" + t}));
}

}  // namespace
}  // namespace tolmi

namespace tolmi {
namespace {

// At the end of summer time the clock shows the same hour twice: a file written in the
// second one shows the time text it had, and a change only of the moment is no update.
TEST(UpdatedRows, OnlyAChangedTimeTextIsAnUpdate) {
    const char* old = std::getenv("TZ");
    // Copied at once, because the pointer from getenv() may no longer be valid after setenv()
    // changes the variable.
    const std::string saved = old ? old : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    const std::int64_t first = 1635640200;     // 21/10/31 02:30:00, summer time
    const std::int64_t second = first + 3600;  // 21/10/31 02:30:00 again
    auto one = [](std::int64_t t) {
        Snapshot s;
        s.hostDir = "/w";
        s.entries.emplace_back("a.ini", "a.ini", t);
        return s;
    };
    StatusRows sameText, later;
    CompareSnapshots(one(second), one(first), sameText);
    // One second more makes the text 02:30:01, which differs from 02:30:00, so this comparison
    // does give an update. It shows that the empty result above comes from the equal text and not
    // from the zone change hiding the file.
    CompareSnapshots(one(second + 1), one(first), later);
    // The zone goes back before any check, because a failing ASSERT leaves the function and would
    // skip this. A variable that was not set is removed again, as an empty TZ is not the same as
    // none, and tzset() then makes the C library read the restored state.
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    EXPECT_TRUE(sameText.empty());
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later.Kind(0), RowKind::Updated);
}

}  // namespace
}  // namespace tolmi
