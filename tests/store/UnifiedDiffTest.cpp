/*
 * Checks unified diffs by handing them to the real patch and diff tools rather than by comparing
 * them with stored text. One test lets patch turn a copy of the old content into the new one, and
 * another compares the hunks with those of diff -u. The remaining tests cover file names that need
 * quoting and the diff of a whole run, built from report rows and a callback that supplies their
 * contents. Each test is skipped when the tool it needs is not installed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "monitor/RunReport.h"
#include "store/UnifiedDiff.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using testing::TempDir;

bool HaveTool(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Single quotes keep the shell from reading anything in the path. A quote inside closes the
// string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string Quoted(const std::string& path) {
    std::string out = "'";
    for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Applies `patch` to the directory with the real tool; its exit status.
int Patch(const std::string& dir, const std::string& diff) {
    // The patch file lies beside the patched directory, not in it, so it cannot collide with a
    // file under test. The directory must already exist for ".." to resolve.
    const std::string file = dir + "/../change.patch";
    TempDir::Write(file, diff);
    // -p0 takes the header's names as they stand, and --batch keeps patch from stopping the test
    // with a question. The path after -i is read after the cd.
    return std::system(("cd " + Quoted(dir) +
                        " && patch -p0 -s --batch --no-backup-if-mismatch -i " + Quoted(file) +
                        " >/dev/null 2>&1")
                           .c_str());
}

// Both ends count: Lines(4, 8) is five lines. With from above to it is empty.
std::string Lines(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
}

struct Case {
    const char* what;
    std::string before, after;
};

TEST(UnifiedDiffTest, PatchTurnsTheBeforeCopyIntoTheAfterStateByteForByte) {
    if (!HaveTool("patch")) GTEST_SKIP() << "patch is not installed";
    // Without a line feed, "a\rb\rc\r" is a single unterminated line to patch. The CP932 case
    // holds 0x5c, the backslash byte, as the second half of a character.
    const std::vector<Case> cases = {
        {"one line in the middle", Lines(1, 20), Lines(1, 9) + "changed\n" + Lines(11, 20)},
        {"two changes far apart", Lines(1, 40),
         "first\n" + Lines(2, 30) + "second\n" + Lines(32, 40)},
        {"two changes close together", Lines(1, 20),
         Lines(1, 4) + "x\n" + Lines(6, 10) + "y\n" + Lines(12, 20)},
        {"lines appended", Lines(1, 5), Lines(1, 5) + "[new]\nkey=1\n"},
        {"lines removed at the start", Lines(1, 8), Lines(4, 8)},
        {"CR LF line ends", "[boot]\r\nshell=progman.exe\r\n\r\n[386Enh]\r\n",
         "[boot]\r\nshell=setup.exe\r\n\r\n[386Enh]\r\ndevice=x.386\r\n"},
        {"CR line ends alone", "a\rb\rc\r", "a\rB\rc\r"},
        {"only the line ends changed", "a\nb\nc\n", "a\r\nb\r\nc\r\n"},
        {"the last line loses its line end", "a\nb\n", "a\nb"},
        {"the last line gains one", "a\nb", "a\nb\n"},
        {"neither ends in a line end", "a\nold", "a\nnew"},
        {"an empty file gets lines", "", "x\ny\n"},
        {"every line removed", "x\ny\n", ""},
        {"CP932 and UTF-8", "\x83\x5c\x83\x74\x83\x67=1\r\n", "ソフト=2\n"},
        {"a tab and a backslash in lines", "\tpath=c:\\old\n", "\tpath=c:\\new\n"},
        {"a line that looks like a header", "--- a\n+++ b\n@@ -1 +1 @@\n", "--- c\n+++ d\n@@ x\n"},
    };
    for (const Case& c : cases) {
        TempDir tmp;
        const std::string dir = tmp.Dir("w");
        const std::string file = tmp.File("w/win.ini", c.before);
        const std::string diff = UnifiedFileDiff("win.ini", c.before, c.after);
        // rfind with position 0 is a test for a prefix, so an empty diff or a changed header stops
        // the test here.
        ASSERT_EQ(diff.rfind("--- win.ini\n+++ win.ini\n@@ -", 0), 0u) << c.what << "\n" << diff;
        EXPECT_EQ(Patch(dir, diff), 0) << c.what << "\n" << diff;
        EXPECT_EQ(TempDir::Read(file), c.after) << c.what << "\n" << diff;
    }
    // Equal contents give no header either, just an empty string.
    EXPECT_EQ(UnifiedFileDiff("win.ini", "same\n", "same\n"), "");
}

TEST(UnifiedDiffTest, HunksFollowTheFormatOfDiffU) {
    if (!HaveTool("diff")) GTEST_SKIP() << "diff is not installed";
    const std::vector<Case> cases = {
        {"one change", Lines(1, 20), Lines(1, 9) + "changed\n" + Lines(11, 20)},
        {"two hunks", Lines(1, 40), "first\n" + Lines(2, 30) + "second\n" + Lines(32, 40)},
        {"a missing line end", "a\nb\nc", "a\nB\nc"},
        {"six lines between two changes: one hunk", Lines(1, 20),
         Lines(1, 4) + "x\n" + Lines(6, 11) + "y\n" + Lines(13, 20)},
        {"seven lines between: two hunks", Lines(1, 20),
         Lines(1, 4) + "x\n" + Lines(6, 12) + "y\n" + Lines(14, 20)},
        {"a change in the first and the last line", Lines(1, 5), "x\n" + Lines(2, 4) + "y\n"},
        {"from nothing", "", "x\n"},
    };
    for (const Case& c : cases) {
        TempDir tmp;
        const std::string a = tmp.File("a", c.before);
        const std::string b = tmp.File("b", c.after);
        const std::string out = tmp / "out";
        // The pipe's status is tail's: diff itself ends with 1 for files that differ.
        ASSERT_EQ(std::system(
                      ("diff -u " + Quoted(a) + " " + Quoted(b) + " | tail -n +3 > " + Quoted(out))
                          .c_str()),
                  0);
        const std::string ours = UnifiedFileDiff("x", c.before, c.after);
        EXPECT_EQ(ours.substr(ours.find("@@")), TempDir::Read(out)) << c.what;
    }
}

TEST(UnifiedDiffTest, NamesThatAHeaderCannotHoldAreQuoted) {
    if (!HaveTool("patch")) GTEST_SKIP() << "patch is not installed";
    const std::vector<std::string> names = {"a b.ini",         "a\tb.ini",         "q\"uote.ini",
                                            "back\\slash.ini", "\xE3\x82\xBD.ini", "\x83\x5c.ini"};
    for (const std::string& name : names) {
        TempDir tmp;
        const std::string dir = tmp.Dir("w");
        const std::string file = tmp.File("w/" + name, "old\n");
        // Patch gets no file name on its command line, so it must read the name back from the
        // quoted header.
        EXPECT_EQ(Patch(dir, UnifiedFileDiff(name, "old\n", "new\n")), 0) << name;
        EXPECT_EQ(TempDir::Read(file), "new\n") << name;
    }
    // Each header line is 11 bytes with its line feed, so 22 covers both.
    EXPECT_EQ(UnifiedFileDiff("a\tb", "x\n", "y\n").substr(0, 22),
              "--- \"a\\tb\"\n+++ \"a\\tb\"\n");
}

TEST(UnifiedDiffTest, ARunsDiffHoldsEveryUpdatedTextFileWithBothContents) {
    if (!HaveTool("patch")) GTEST_SKIP() << "patch is not installed";
    TempDir tmp;
    const std::string dir = tmp.Dir("w");
    RunReport report;
    report.hostDir = dir;
    struct File {
        RowKind kind;
        std::string name, before, after;
        bool hasBefore;
    };
    // Only the first two rows belong in the diff. The others hold a NUL byte, have no earlier
    // content, or are added rather than updated.
    const std::vector<File> files = {
        {RowKind::Updated, "win.ini", "[windows]\r\nload=\r\n", "[windows]\r\nload=x.exe\r\n",
         true},
        {RowKind::Updated, "system.ini", "[boot]\n", "[boot]\nshell=y\n", true},
        {RowKind::Updated, "data.bin", std::string("\0\1", 2), std::string("\0\2", 2), true},
        {RowKind::Updated, "nocopy.ini", "", "new\n", false},
        {RowKind::Added, "new.ini", "", "added\n", false},
    };
    std::map<std::size_t, RowContents> contents;
    for (const File& f : files) {
        ReportRow row;
        row.kind = f.kind;
        row.name = f.name;
        row.hostPath = dir + "/" + f.name;
        if (f.kind != RowKind::Added) tmp.File("w/" + f.name, f.before);
        RowContents c;
        if (f.hasBefore) c.before = f.before;
        c.after = f.after;
        // The key is the index the row is about to get, so this must come before the push_back.
        contents[report.rows.size()] = c;
        report.rows.push_back(row);
    }
    const std::string diff =
        UnifiedDiff(report, [&contents](std::size_t row) { return contents.at(row); });
    EXPECT_EQ(diff.find("data.bin"), std::string::npos);
    EXPECT_EQ(diff.find("nocopy.ini"), std::string::npos);
    EXPECT_EQ(diff.find("new.ini"), std::string::npos);
    // One patch run covers both files, so the reads below mean nothing unless it succeeded.
    ASSERT_EQ(Patch(dir, diff), 0) << diff;
    EXPECT_EQ(TempDir::Read(dir + "/win.ini"), files[0].after);
    EXPECT_EQ(TempDir::Read(dir + "/system.ini"), files[1].after);
    EXPECT_EQ(TempDir::Read(dir + "/data.bin"), files[2].before);
}

}  // namespace
}  // namespace tolmi
