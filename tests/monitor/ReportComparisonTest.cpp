/*
 * Checks how two run reports are compared row by row, and how the outcome is written as text and
 * as JSON. Rows and runs are built in memory by Row and RunOf, paired by ReportComparison::Of, and
 * the result goes to the writers together with the same two runs. Compared lines refer to rows by
 * index, so the runs have to keep their rows unchanged while a comparison of them is in use. The
 * tests also cover runs that are refused, warnings that leave the lines in place, and names that
 * are not plain ASCII.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "monitor/ComparisonExport.h"
#include "monitor/ReportComparison.h"
#include "monitor/ReportTexts.h"
#include "monitor/RunReport.h"
#include "platform/Text.h"

namespace tolmi {
namespace {

// The time text and mtimeNs come from the same number, so Row(A, "x.ini", 5) and Row(A, "x.ini",
// 6) differ in both: "5" and 5000000000 against "6" and 6000000000. An empty host gives "/w/" plus
// the name; rows that share a name need explicit host paths to be told apart.
ReportRow Row(RowKind kind, const std::string& name, std::int64_t seconds,
              const std::string& host = {}) {
    ReportRow r;
    r.kind = kind;
    r.name = name;
    r.time = std::to_string(seconds);
    r.mtimeNs = seconds * 1'000'000'000;
    r.hostPath = host.empty() ? "/w/" + name : host;
    return r;
}

// Directory and times are the same for every run made here, so two runs differ only in their rows
// and field until a test changes a member. A different field alone leaves dirPart equal, which is
// what separates a warning from a refusal.
RunReport RunOf(std::vector<ReportRow> rows, const std::string& field = "c:\\windows\\*.ini") {
    RunReport r;
    r.field = field;
    r.dirPart = "c:\\windows\\";
    r.startTime = "03/01(Fri) 09:00";
    r.stopTime = "03/01(Fri) 09:10";
    r.rows = std::move(rows);
    return r;
}

constexpr RowKind A = RowKind::Added, D = RowKind::Deleted, U = RowKind::Updated;

// One expected line. The members a and b are indices into the rows of run A and run B, and nullopt
// stands for a run in which the name has no row.
struct Expected {
    CompareCode code;
    std::string name;
    std::optional<std::size_t> a, b;
};

TEST(ReportComparisonTest, EachNameGetsTheCodeOfHowItFaresInBothRuns) {
    struct Case {
        const char* what;
        std::vector<ReportRow> a, b;
        std::vector<Expected> lines;
    };
    // In the merge case win.ini pairs first. B's system.ini comes before setup.ini because 'y' is
    // above 'e', so it is only in B; setup.ini then pairs A's row 1 with B's row 2. A's b.ini is
    // above a.ini, and once A has run out, B's row 3 is left. In the 0x83 case a comparison of
    // signed chars would put that byte below 'z' and swap the two lines.
    const std::vector<Case> cases = {
        {"the same kind and time",
         {Row(A, "x.ini", 5)},
         {Row(A, "x.ini", 5)},
         {{CompareCode::Same, "x.ini", 0, 0}}},
        {"the same kind, a new build",
         {Row(A, "x.ini", 5)},
         {Row(A, "x.ini", 6)},
         {{CompareCode::TimeDiffers, "x.ini", 0, 0}}},
        {"added first, updated at the reinstall",
         {Row(A, "x.ini", 5)},
         {Row(U, "x.ini", 5)},
         {{CompareCode::KindDiffers, "x.ini", 0, 0}}},
        {"only the old version",
         {Row(D, "old.ini", 5)},
         {},
         {{CompareCode::OnlyA, "old.ini", 0, std::nullopt}}},
        {"only the new version",
         {},
         {Row(A, "new.ini", 5)},
         {{CompareCode::OnlyB, "new.ini", std::nullopt, 0}}},
        {"one merge in descending byte order, each list running out",
         {Row(U, "win.ini", 1), Row(A, "setup.ini", 2), Row(D, "b.ini", 3)},
         {Row(U, "win.ini", 9), Row(A, "system.ini", 2), Row(A, "setup.ini", 2),
          Row(A, "a.ini", 4)},
         {{CompareCode::TimeDiffers, "win.ini", 0, 0},
          {CompareCode::OnlyB, "system.ini", std::nullopt, 1},
          {CompareCode::Same, "setup.ini", 1, 2},
          {CompareCode::OnlyA, "b.ini", 2, std::nullopt},
          {CompareCode::OnlyB, "a.ini", std::nullopt, 3}}},
        {"names compared as bytes: 0x83 above every ASCII letter",
         {Row(A, "\x83\x41.ini", 1)},
         {Row(A, "z.ini", 1)},
         {{CompareCode::OnlyA, "\x83\x41.ini", 0, std::nullopt},
          {CompareCode::OnlyB, "z.ini", std::nullopt, 0}}},
        {"case twins pair by their host files",
         {Row(A, "setup.ini", 1, "/w/setup.ini"), Row(A, "setup.ini", 2, "/w/Setup.ini")},
         {Row(A, "setup.ini", 2, "/w/Setup.ini")},
         {{CompareCode::OnlyA, "setup.ini", 0, std::nullopt},
          {CompareCode::Same, "setup.ini", 1, 0}}},
    };
    for (const Case& c : cases) {
        const RunReport a = RunOf(c.a), b = RunOf(c.b);
        const ReportComparison cmp = ReportComparison::Of(a, b);
        ASSERT_FALSE(cmp.refused) << c.what;
        // Fatal on purpose: the loop below indexes both lists with one counter and would run past
        // the shorter one.
        ASSERT_EQ(cmp.lines.size(), c.lines.size()) << c.what;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(cmp.lines[i].code, c.lines[i].code) << c.what << " line " << i;
            EXPECT_EQ(cmp.lines[i].name, c.lines[i].name) << c.what << " line " << i;
            EXPECT_EQ(cmp.lines[i].a, c.lines[i].a) << c.what << " line " << i;
            EXPECT_EQ(cmp.lines[i].b, c.lines[i].b) << c.what << " line " << i;
        }
    }
}

TEST(ReportComparisonTest, RunsOfTwoDirectoriesAreRefusedAndOtherDifferencesWarned) {
    RunReport a = RunOf({Row(A, "x.ini", 5)});
    RunReport b = RunOf({Row(A, "x.ini", 5)});
    // The rows still match exactly, so the refusal can only come from dirPart, and it leaves no
    // lines even for a name found in both runs.
    b.dirPart = "c:\\other\\";
    const ReportComparison refused = ReportComparison::Of(a, b);
    EXPECT_TRUE(refused.refused);
    EXPECT_TRUE(refused.lines.empty());
    EXPECT_NE(RefusalText(a, b).find("c:\\other\\"), std::string::npos);
    const std::string json = ComparisonJson(refused, a, b);
    EXPECT_NE(json.find("\"refused\":true"), std::string::npos) << json;

    // Same directory with another file pattern: the runs stay comparable and the difference
    // becomes a warning.
    b = RunOf({Row(A, "x.ini", 5)}, "c:\\windows\\*.*");
    ReportComparison warned = ReportComparison::Of(a, b);
    EXPECT_FALSE(warned.refused);
    EXPECT_TRUE(warned.fieldsDiffer);
    EXPECT_FALSE(warned.excludesDiffer);
    ASSERT_EQ(WarningTexts(warned, a, b).size(), 1u);
    // rfind with position 0 matches only at the start of the string, so this is a prefix test;
    // whatever the warning says after the fixed text is left open.
    EXPECT_EQ(WarningTexts(warned, a, b)[0].rfind(RT().fieldsDiffer, 0), 0u);

    b = RunOf({Row(A, "x.ini", 5)});
    b.excludes = {"*.log"};
    warned = ReportComparison::Of(a, b);
    EXPECT_FALSE(warned.fieldsDiffer);
    EXPECT_TRUE(warned.excludesDiffer);
    EXPECT_EQ(WarningTexts(warned, a, b), (std::vector<std::string>{RT().excludesDiffer}));
    EXPECT_TRUE(WarningTexts(ReportComparison::Of(a, a), a, a).empty());
}

TEST(ReportComparisonTest, FilesUpdatedInBothRunsAreExcludeCandidates) {
    // Only rows that are Updated on both sides become candidates. The time plays no part: win.ini
    // has 1 and 2, cache.dat has 1 twice, and both are taken. system.ini and new.ini are updated
    // in one run and added in the other, which makes the two KindDiffers lines counted below.
    const RunReport a = RunOf({Row(U, "win.ini", 1), Row(U, "system.ini", 1), Row(A, "new.ini", 1),
                               Row(U, "cache.dat", 1)});
    const RunReport b = RunOf({Row(U, "win.ini", 2), Row(A, "system.ini", 1), Row(U, "new.ini", 1),
                               Row(U, "cache.dat", 1)});
    const ReportComparison cmp = ReportComparison::Of(a, b);
    EXPECT_EQ(cmp.excludeCandidates, (std::vector<std::string>{"win.ini", "cache.dat"}));
    EXPECT_EQ(cmp.Count(CompareCode::KindDiffers), 2u);
}

TEST(ReportComparisonTest, TheTextAndTheJsonListEveryLineWithItsCode) {
    const RunReport a = RunOf({Row(U, "win.ini", 1), Row(D, "old.ini", 3)});
    const RunReport b = RunOf({Row(U, "win.ini", 2), Row(A, "new.ini", 3)});
    const ReportComparison cmp = ReportComparison::Of(a, b);
    // After the mark each line has five tab-separated fields: kind and time in A, the name, kind
    // and time in B. A run without the row leaves its two fields empty but keeps their tabs, so
    // the name stays in the same column. old.ini precedes new.ini because the order is descending.
    EXPECT_EQ(ComparisonText(cmp, a, b),
              "実行 A: 03/01(Fri) 09:00 ～ 03/01(Fri) 09:10  c:\\windows\\*.ini\n"
              "実行 B: 03/01(Fri) 09:00 ～ 03/01(Fri) 09:10  c:\\windows\\*.ini\n"
              "~\t更新\t1\twin.ini\t更新\t2\n"
              "<\t削除\t3\told.ini\t\t\n"
              ">\t\t\tnew.ini\t追加\t3\n"
              "両方に出た更新 (除外候補)\n  win.ini\n");
    const std::string json = ComparisonJson(cmp, a, b);
    EXPECT_EQ(json.rfind("{\"format\":\"tolmi-comparison\",\"version\":1,\"a\":{\"field\":", 0), 0u)
        << json;
    EXPECT_NE(json.find("\"lines\":[{\"code\":\"~\",\"name\":\"win.ini\",\"a\":{\"kind\":"
                        "\"updated\",\"time\":\"1\",\"mtime_ns\":1000000000},\"b\":{\"kind\":"
                        "\"updated\",\"time\":\"2\",\"mtime_ns\":2000000000}},{\"code\":"
                        "\"\\u003c\",\"name\":\"old.ini\",\"a\":{\"kind\":\"deleted\",\"time\":"
                        "\"3\",\"mtime_ns\":3000000000},\"b\":null},{\"code\":\"\\u003e\","
                        "\"name\":\"new.ini\",\"a\":null,"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"exclude_candidates\":[\"win.ini\"]}"), std::string::npos) << json;
    // Neither name above has this code, so its mark is checked directly.
    EXPECT_EQ(std::string(CodeMark(CompareCode::KindDiffers)), "≠");
}

// A line of the text has the same bytes whatever its name holds: plain ASCII, a CP932
// name, a raw lead byte with nothing after it, a carriage return.
TEST(ReportComparisonTest, EveryNameIsWrittenAsItsLineConvertsWhole) {
    struct Case {
        const char* what;
        std::string name;
        std::string utf8;  // the name in the line, as the text has it
    };
    const Case cases[] = {
        {"plain", "win.ini", "win.ini"},
        {"CP932", "\x83\x41.ini", "ア.ini"},
        {"a raw lead byte", "x\x83", text::ToUtf8("x\x83")},
        {"a carriage return", "a\rb.ini", "a\rb.ini"},
    };
    for (const Case& c : cases) {
        const RunReport a = RunOf({Row(U, c.name, 1)});
        const RunReport b = RunOf({Row(U, c.name, 2)});
        const ReportComparison cmp = ReportComparison::Of(a, b);
        const std::string text = ComparisonText(cmp, a, b);
        // The leading line feed pins the mark to the start of its line, after the two header
        // lines, and the closing one pins the end, so extra bytes on either side of the name would
        // be noticed.
        EXPECT_NE(text.find("\n~\t更新\t1\t" + c.utf8 + "\t更新\t2\n"), std::string::npos)
            << c.what << ": " << text;
    }
}

}  // namespace
}  // namespace tolmi
