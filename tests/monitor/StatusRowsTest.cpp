/*
 * Checks StatusRows, the list of rows behind the listing and the change report: their text, their
 * link to snapshot entries and their generation numbers. Most tests build snapshots in memory with
 * Files, append rows from them or through CompareSnapshots, and read the rows back by index. Two
 * concerns run through the tests: a row's own text does not depend on the window's language, and a
 * row keeps naming the right host file whether it shares a snapshot's entry or holds a copy.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitor/Report.h"
#include "monitor/Snapshot.h"
#include "monitor/StatusRows.h"
#include "monitor/Texts.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using testing::LocalTime;

const std::int64_t kTime = LocalTime(1995, 7, 14, 9, 5, 7);

// Builds a snapshot without touching the disk. Entries stay in the order given, so a caller that
// wants the descending order of a real search must pass the names that way.
Snapshot Files(const std::string& dir, const std::vector<std::string>& hostNames) {
    Snapshot s;
    s.hostDir = dir;
    for (const std::string& host : hostNames) {
        FoundFile& f = s.entries.emplace_back(host, host, kTime);
        // Folds only the shown name; the host name keeps its spelling, so "System.ini" is shown as
        // system.ini while its path still ends in System.ini.
        f.LowerName();
    }
    return s;
}

// The shown texts in another language change what the window shows of a row, never the row
// as the log and the clipboard take it.
TEST(StatusRowsTest, ARowsOwnTextStaysJapaneseWhateverTheWindowSpeaks) {
    StatusRows rows;
    rows.Append(RowKind::Added, 0, "a.txt", 0, "/x/a.txt");
    rows.Append(RowKind::Deleted, 0, "b.txt", 0, "/x/b.txt");
    // Taken before the translation is installed, as the reference for what must not change.
    const std::vector<std::string> japanese = rows.Texts();
    // Translates a single word and hands the others back unchanged, so one row has a translated
    // kind and the other falls back to Japanese.
    TranslateTexts([](const char*, const char* utf8) {
        return std::string(utf8) == "追加" ? std::string("added") : std::string(utf8);
    });
    EXPECT_EQ(rows.Texts(), japanese);
    EXPECT_EQ(rows.Text(0), japanese[0]);
    EXPECT_EQ(rows.Text(0, T()).substr(0, 6), "added\t");
    EXPECT_EQ(rows.Text(1, T()), japanese[1]);  // no translation: the Japanese word
    // The four bytes are two double-byte characters.
    EXPECT_EQ(JapaneseTexts().kindAdded, rows.Text(0, JapaneseTexts()).substr(0, 4));
    // The translation is global state. Left in place it would reach later tests in this process,
    // which compare a row's own text with words taken from T().
    TranslateTexts(nullptr);
    EXPECT_EQ(rows.Text(0, T()), japanese[0]);
}

TEST(StatusRowsTest, ListingNumbersHaveAtLeastThreeDigits) {
    struct Case {
        std::size_t position;
        const char* expected;
    } cases[] = {
        {1, "001)\twin.ini\t95/07/14 09:05:07"},
        {12, "012)\twin.ini\t95/07/14 09:05:07"},
        {999, "999)\twin.ini\t95/07/14 09:05:07"},
        {1000, "1000)\twin.ini\t95/07/14 09:05:07"},
        {123456, "123456)\twin.ini\t95/07/14 09:05:07"},
    };
    StatusRows rows;
    for (const Case& c : cases)
        rows.Append(RowKind::Listing, c.position, "win.ini", kTime, "/x/WIN.INI");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(rows.Text(i), cases[i].expected);
        // The position is stored with the row and is independent of its index: the row at index 3
        // has position 1000.
        EXPECT_EQ(rows.Position(i), cases[i].position);
        EXPECT_EQ(rows.HostPath(i), "/x/WIN.INI");
        EXPECT_EQ(rows.Time(i), kTime);
    }
}

// The rows of a listing are the snapshot's entries themselves, not copies of them.
TEST(StatusRowsTest, ListingRowsShareTheSnapshotsEntries) {
    const Snapshot s = Files("/d", {"WIN.INI", "System.ini", "control.ini"});
    StatusRows rows;
    rows.AppendListing(s);
    ASSERT_EQ(rows.size(), 3u);
    // Comparing addresses, not values, is what proves sharing; a copy would have equal contents.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(&rows.Entry(i), &s.entries[i]);
    EXPECT_EQ(rows.Texts(), (std::vector<std::string>{"001)\twin.ini\t95/07/14 09:05:07",
                                                      "002)\tsystem.ini\t95/07/14 09:05:07",
                                                      "003)\tcontrol.ini\t95/07/14 09:05:07"}));
    EXPECT_EQ(rows.HostPath(1), "/d/System.ini");
    EXPECT_EQ(rows.Name(1), "system.ini");
    EXPECT_EQ(rows.Kind(1), RowKind::Listing);
}

TEST(StatusRowsTest, AMarkChangesTheTextAndTheGenerationButNotTheRows) {
    const Snapshot s = Files("/d", {"new.ini", "gone.ini"});
    StatusRows rows;
    rows.AppendReport(RowKind::Added, s, 0);
    rows.AppendReport(RowKind::Deleted, s, 1);
    EXPECT_EQ(rows.Text(0), T().kindAdded + "\tnew.ini\t95/07/14 09:05:07");
    // Two counters are watched: Generation changes with anything that alters the shown text,
    // RowsGeneration only when the set of rows changes. A mark must move the first and leave the
    // second.
    const auto generation = rows.Generation();
    const auto rowsGeneration = rows.RowsGeneration();

    rows.Mark(0);

    EXPECT_TRUE(rows.Marked(0));
    EXPECT_FALSE(rows.Marked(1));
    // The mark replaces the kind word in the text only, so the row can still be recognised as an
    // addition.
    EXPECT_EQ(rows.Kind(0), RowKind::Added);
    EXPECT_EQ(rows.Text(0), "*** \tnew.ini\t95/07/14 09:05:07");
    EXPECT_EQ(rows.HostPath(0), "/d/new.ini");
    EXPECT_NE(rows.Generation(), generation);
    EXPECT_EQ(rows.RowsGeneration(), rowsGeneration);

    StatusRows other;
    // Belongs to a separate object, which shows that generation values are distinct across
    // StatusRows objects and not merely within one.
    other.AppendReport(RowKind::Added, s, 0);
    EXPECT_NE(other.Generation(), rows.Generation()) << "no two states share a generation";
    rows.clear();
    EXPECT_TRUE(rows.empty());
    EXPECT_NE(rows.RowsGeneration(), rowsGeneration);
}

// Rows drawn from ever more snapshots stay right once they can no longer refer to each.
TEST(StatusRowsTest, RowsOfManySnapshots) {
    std::vector<Snapshot> snapshots;
    // Each snapshot has its own directory but the same file name, so a row tied to the wrong
    // snapshot would show up in its host path. The vector is complete before any row is appended,
    // so no later growth moves the snapshots.
    for (int i = 0; i < 300; ++i) snapshots.push_back(Files("/d" + std::to_string(i), {"A.INI"}));
    StatusRows rows;
    for (const Snapshot& s : snapshots) rows.AppendReport(RowKind::Updated, s, 0);
    rows.Append(RowKind::Added, 0, "own.ini", kTime, "/own/OWN.INI");
    ASSERT_EQ(rows.size(), 301u);
    for (std::size_t i = 0; i < 300; ++i) {
        EXPECT_EQ(rows.HostPath(i), "/d" + std::to_string(i) + "/A.INI");
        EXPECT_EQ(rows.Text(i), T().kindUpdated + "\ta.ini\t95/07/14 09:05:07");
    }
    EXPECT_EQ(rows.HostPath(300), "/own/OWN.INI");
}

}  // namespace
}  // namespace tolmi

namespace tolmi {
namespace {

// A report of a few changes keeps copies of its entries, not the snapshots: they can go,
// and the rows still show and name the same files. A report of many shares them.
TEST(StatusRowsTest, AFewReportRowsLetTheSnapshotsGo) {
    std::vector<std::string> names;
    // Counts down from F999 to F100, giving 900 names in the descending order of a real search.
    // Index k holds F followed by 999 - k.
    for (int i = 999; i >= 100; --i) names.push_back("F" + std::to_string(i) + ".INI");
    StatusRows few, many;
    std::vector<std::string> fewTexts, manyTexts;
    {
        const Snapshot start = Files("/start", names);
        Snapshot stop = Files("/stop", names);
        // Own() gives access to the entries for changing them. Index 3 is 999 - 3 = 996.
        stop.entries.Own()[3].SetTimeAndId(kTime + 60, {});         // f996.ini updated
        stop.entries.Own().erase(stop.entries.Own().begin() + 10);  // f989.ini deleted
        CompareSnapshots(stop, start, few);
        // With nothing left at the stop, each of the 900 start entries counts as deleted, which
        // makes the large report.
        const Snapshot empty = Files("/stop", {});
        CompareSnapshots(empty, start, many);
        // Saved while both snapshots still exist, to compare with the texts read after the block
        // has destroyed them.
        fewTexts = few.Texts();
        manyTexts = many.Texts();
        ASSERT_EQ(few.size(), 2u);
        ASSERT_EQ(many.size(), 900u);
        for (std::size_t i = 0; i < few.size(); ++i) {
            // The cast gives both pointers one type, without which the braced list could not be
            // deduced.
            for (const Snapshot* s : {&start, static_cast<const Snapshot*>(&stop)}) {
                EXPECT_FALSE(&few.Entry(i) >= &s->entries.front() &&
                             &few.Entry(i) <= &s->entries.back());
            }
        }
        // The large report points into the start's entries, so it must itself keep them alive for
        // the reads after the block.
        EXPECT_EQ(&many.Entry(0), &start.entries[0]);
    }
    EXPECT_EQ(few.Texts(), fewTexts);
    EXPECT_EQ(few.Kind(0), RowKind::Updated);
    // An updated file is named by the stop's directory and a deleted one by the start's, where it
    // last existed.
    EXPECT_EQ(few.HostPath(0), "/stop/F996.INI");
    EXPECT_EQ(few.Kind(1), RowKind::Deleted);
    EXPECT_EQ(few.HostPath(1), "/start/F989.INI");
    EXPECT_EQ(many.Texts(), manyTexts);
    EXPECT_EQ(many.HostPath(899), "/start/F100.INI");
}

}  // namespace
}  // namespace tolmi
