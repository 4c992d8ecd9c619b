#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitor/Snapshot.h"
#include "monitor/Texts.h"

namespace tolmi {
namespace {

enum class Kind { Deleted, Added, Updated };

struct Expected {
    Kind kind;
    std::string name;
    std::string time;
};

std::string RowText(const Expected& e) {
    const std::string& kind = e.kind == Kind::Deleted ? T().kindDeleted
                              : e.kind == Kind::Added ? T().kindAdded
                                                      : T().kindUpdated;
    return kind + "\t" + e.name + "\t" + e.time;
}

// Entries given in descending order, each name's host file in one directory.
Snapshot Make(std::vector<std::pair<std::string, std::string>> nameAndTime) {
    Snapshot s;
    for (auto& [name, time] : nameAndTime) s.entries.push_back({name, time, "/w/" + name});
    return s;
}

const std::string t1 = "95/07/14 09:05:07";
const std::string t2 = "95/07/15 10:00:00";

struct MergeCase {
    const char* what;
    Snapshot start;
    Snapshot stop;
    std::vector<Expected> rows;
};

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, RowsComeOutInOneDescendingOrder) {
    const MergeCase& c = GetParam();
    std::vector<std::string> rows{"before"};
    std::vector<std::string> hostPaths{"/before"};

    CompareSnapshots(c.stop, c.start, rows, &hostPaths);

    std::vector<std::string> expected{"before"};
    std::vector<std::string> expectedPaths{"/before"};
    for (const Expected& e : c.rows) {
        expected.push_back(RowText(e));
        expectedPaths.push_back("/w/" + e.name);
    }
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(hostPaths, expectedPaths);
}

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
        return "case" + std::to_string(info.index);
    });

// Setup.ini and setup.ini on a case-sensitive disk share the lower-case name. Each row must
// be about the right host file, and no change may be invented or lost.
TEST(CaseTwinsTest, MatchedByHostFile) {
    auto twins = [](std::string upperTime, std::string lowerTime) {
        Snapshot s;
        // Descending host path: ".../setup.ini" before ".../Setup.ini".
        if (!lowerTime.empty()) s.entries.push_back({"setup.ini", lowerTime, "/w/setup.ini"});
        if (!upperTime.empty()) s.entries.push_back({"setup.ini", upperTime, "/w/Setup.ini"});
        return s;
    };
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
        // Renamed from Setup.ini to setup.ini: a different host file.
        {twins(t1, ""),
         twins("", t1),
         {{RowText({Kind::Added, "setup.ini", t1}), "/w/setup.ini"},
          {RowText({Kind::Deleted, "setup.ini", t1}), "/w/Setup.ini"}}},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        std::vector<std::string> rows, paths;
        CompareSnapshots(cases[k].stop, cases[k].start, rows, &paths);
        std::vector<std::string> expectedRows, expectedPaths;
        for (auto& [row, path] : cases[k].rowsAndPaths) {
            expectedRows.push_back(row);
            expectedPaths.push_back(path);
        }
        EXPECT_EQ(rows, expectedRows) << "case " << k;
        EXPECT_EQ(paths, expectedPaths) << "case " << k;
    }
}

TEST(CompareSnapshotsTest, LeavesBothSnapshotsAlone) {
    Snapshot start = Make({{"win.ini", t1}, {"control.ini", t1}});
    Snapshot stop = Make({{"win.ini", t2}, {"setup.ini", t1}});
    Snapshot startCopy = start, stopCopy = stop;
    std::vector<std::string> rows;

    CompareSnapshots(stop, start, rows);

    EXPECT_EQ(rows.size(), 3u);
    ASSERT_EQ(start.count(), startCopy.count());
    ASSERT_EQ(stop.count(), stopCopy.count());
    for (std::size_t i = 0; i < start.count(); ++i) {
        EXPECT_EQ(start.entries[i].name, startCopy.entries[i].name);
        EXPECT_EQ(start.entries[i].time, startCopy.entries[i].time);
    }
    for (std::size_t i = 0; i < stop.count(); ++i) {
        EXPECT_EQ(stop.entries[i].name, stopCopy.entries[i].name);
        EXPECT_EQ(stop.entries[i].time, stopCopy.entries[i].time);
    }
}

}  // namespace
}  // namespace tolmi

namespace tolmi {
namespace {

TEST(UnreadableEntries, AFileOneSearchCouldNotReadIsNeitherDeletedNorAdded) {
    const std::string t = "95/07/14 09:05:07";
    Snapshot start = Make({{"win.ini", t}, {"new.ini", t}});
    start.unreadable = {"/w/setup.ini"};
    Snapshot stop = Make({{"win.ini", t}, {"setup.ini", t}, {"fresh.ini", t}});
    stop.unreadable = {"/w/new.ini"};
    // fresh.ini appears at stop only and was readable at start: a real addition.
    std::vector<std::string> rows;
    CompareSnapshots(stop, start, rows);
    EXPECT_EQ(rows, (std::vector<std::string>{T().kindAdded + "\tfresh.ini\t" + t}));
}

}  // namespace
}  // namespace tolmi
