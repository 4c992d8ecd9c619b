#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "monitor/EntrySort.h"
#include "monitor/Snapshot.h"

namespace tolmi {
namespace {

int CompareWhole(const SnapshotEntry& a, const SnapshotEntry& b) {
    const int c = CompareNames(a.Name(), b.Name());
    return c != 0 ? c : CompareNames(a.HostName(), b.HostName());
}

// What the sort must give: a plain comparison sort, descending, doubles dropped.
std::vector<SnapshotEntry> Expected(std::vector<SnapshotEntry> entries) {
    std::sort(entries.begin(), entries.end(), [](const SnapshotEntry& a, const SnapshotEntry& b) {
        return CompareWhole(a, b) > 0;
    });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const SnapshotEntry& a, const SnapshotEntry& b) {
                                  return CompareWhole(a, b) == 0;
                              }),
                  entries.end());
    return entries;
}

std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// Names drawn from stems that share long beginnings, that are beginnings of one another,
// that hold bytes above 0x7F, with twins that differ only in the case of their host
// names, and with exact doubles of the same host file.
std::vector<SnapshotEntry> Entries(std::size_t count, unsigned seed, std::size_t variety) {
    std::mt19937 random(seed);
    const std::string stems[] = {
        "",
        "a",
        "ab",
        "data",
        std::string(60, 'c'),  // alike far beyond the bytes looked at one by one
        std::string(60, 'c') + "\xff",
        "\x83\x5c",  // ソ: a trail byte that is a backslash
        "\xe8\xa1\xa8",
        "\x80\x7f\x01",
    };
    std::vector<SnapshotEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& stem = stems[random() % std::size(stems)];
        std::string name = stem + (variety ? std::to_string(random() % variety) : "");
        if (name.empty()) name = "z";
        const std::int64_t t = static_cast<std::int64_t>(i);
        switch (random() % 8) {
            case 0:  // a host name in capitals beside it
                entries.emplace_back(name, Upper(name), t);
                break;
            case 1:  // the same host file twice
                entries.emplace_back(name, name, t);
                entries.emplace_back(name, name, t);
                break;
            default:
                entries.emplace_back(name, name, t);
        }
    }
    return entries;
}

const std::pair<EntrySortWay, unsigned> kWays[] = {
    {EntrySortWay::Fitting, 1},      {EntrySortWay::ThroughTable, 1},
    {EntrySortWay::WhereTheyLie, 1}, {EntrySortWay::WhereTheyLie, 2},
    {EntrySortWay::WhereTheyLie, 4}, {EntrySortWay::WhereTheyLie, 9},
};

std::string Way(EntrySortWay way) {
    switch (way) {
        case EntrySortWay::Fitting:
            return "fitting";
        case EntrySortWay::ThroughTable:
            return "through a table";
        case EntrySortWay::WhereTheyLie:
            return "where they lie";
    }
    return "?";
}

TEST(EntrySortTest, GivesTheComparisonSortsOrderWithoutDoublesEitherWayOnAnyNumberOfThreads) {
    struct Case {
        const char* what;
        std::size_t count;
        std::size_t variety;  // how many different endings follow a stem; 0: none
    } cases[] = {
        {"nothing", 0, 10},
        {"one entry", 1, 10},
        {"a few", 5, 3},
        {"a small run", 20, 100},
        {"every name alike", 3000, 0},
        {"few different names", 5000, 7},
        {"many names", 40000, 100000},
    };
    for (const Case& c : cases) {
        const std::vector<SnapshotEntry> input =
            Entries(c.count, 3 + static_cast<unsigned>(c.count), c.variety);
        const std::vector<SnapshotEntry> expected = Expected(input);
        for (const auto& [way, threads] : kWays) {
            std::vector<SnapshotEntry> sorted = input;
            SortEntriesDescending(sorted, threads, way);
            const std::string how =
                std::string(c.what) + ", " + Way(way) + ", threads " + std::to_string(threads);
            ASSERT_EQ(sorted.size(), expected.size()) << how;
            for (std::size_t i = 0; i < sorted.size(); ++i) {
                ASSERT_EQ(sorted[i].Name(), expected[i].Name()) << how << ", " << i;
                ASSERT_EQ(sorted[i].HostName(), expected[i].HostName()) << how << ", " << i;
            }
        }
    }
}

// Entries that the search left in order already, or in the reverse order, come out as
// any others.
TEST(EntrySortTest, SortedAndReversedInputs) {
    std::vector<SnapshotEntry> ascending;
    for (int i = 0; i < 20000; ++i) {
        const std::string name = "file" + std::to_string(100000 + i) + ".txt";
        ascending.emplace_back(name, name, i);
    }
    std::vector<SnapshotEntry> descending(ascending.rbegin(), ascending.rend());
    for (const auto& [way, threads] : kWays) {
        for (const auto* input : {&ascending, &descending}) {
            std::vector<SnapshotEntry> sorted = *input;
            SortEntriesDescending(sorted, threads, way);
            ASSERT_EQ(sorted.size(), descending.size());
            for (std::size_t i = 0; i < sorted.size(); ++i) {
                ASSERT_EQ(sorted[i].Name(), descending[i].Name()) << i;
                ASSERT_EQ(sorted[i].Mtime(), descending[i].Mtime()) << i;
            }
        }
    }
}

}  // namespace
}  // namespace tolmi
