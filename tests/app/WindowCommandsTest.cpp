/*
 * Runs the window's commands on a model and checks what they leave in the rows, the view, the
 * disk, the log, the clipboard and the message box. The deletion tests share one path: a press
 * starts a run on a pattern, a file is created, a second press stops the run and turns the
 * differences into rows, and the added row is selected and offered for deletion. That order
 * matters, because a file made before the first press would belong to the start's listing and not
 * to the report.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/MainWindowModel.h"
#include "app/MonitoringRun.h"
#include "app/WindowCommands.h"
#include "app/WindowView.h"
#include "monitor/Texts.h"
#include "platform/Text.h"
#include "platform/TimeText.h"
#include "tests/Japanese.h"
#include "tests/TempDir.h"
#include "tests/TestMachine.h"

namespace tolmi {
namespace {

using testing::TempDir;

struct Machine : testing::TestMachine {
    // Serves both ends of a run: ToggleMonitoring starts one when the model is idle and stops it
    // otherwise, so tests press twice with a change on disk in between.
    void Press(const std::string& pattern) {
        model.input.patternText = pattern;
        ToggleMonitoring(model, services);
    }
    // Searching backwards from position 0 can match only at index 0, so this is a prefix test that
    // does not scan the whole row. The first match wins, and -1 means none; check for it before a
    // cast to std::size_t, where -1 would become a huge index.
    int RowOf(const std::string& start) const {
        for (std::size_t i = 0; i < model.session.rows.size(); ++i) {
            if (model.session.rows.Text(i).rfind(start, 0) == 0) return static_cast<int>(i);
        }
        return -1;
    }
};

using testing::J;

TEST(StartButton, FollowsWhetherThePatternHoldsMoreThanBlanks) {
    // Blanks around a pattern do not count against it, and a double-byte character counts as
    // content like any other.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", false}, {"   ", false}, {"a", true}, {"  *.ini  ", true}, {J("表"), true}};
    for (const auto& [pattern, enabled] : cases) {
        MainWindowModel model;
        model.input.patternText = pattern;
        EXPECT_EQ(ViewOf(model).cmdOnOffEnabled, enabled) << pattern;
    }
}

TEST(SelectRow, OnlyAnAddedRowEnablesTheDeleteButton) {
    MainWindowModel model;
    const std::int64_t t = testing::LocalTime(1999, 1, 1, 0, 0, 0);
    StatusRows& rows = model.session.rows;
    // One row of each kind, then a second added row that gets marked, so that the kind and the
    // mark are tested apart.
    rows.Append(RowKind::Listing, 1, "a.ini", t, "/w/a.ini");
    rows.Append(RowKind::Deleted, 0, "b.ini", t, "/w/b.ini");
    rows.Append(RowKind::Added, 0, "c.ini", t, "/w/c.ini");
    rows.Append(RowKind::Updated, 0, "d.ini", t, "/w/d.ini");
    rows.Append(RowKind::Added, 0, "e.ini", t, "/w/e.ini");
    // Marking replaces the kind word with "*** ", which leaves index 2 as the one unmarked added
    // row.
    rows.Mark(4);
    // A listing row starts with its number padded to three digits, the others with their kind. A
    // tab, the name, a tab and the time with a two-digit year follow.
    EXPECT_EQ(rows.Texts(),
              (std::vector<std::string>{
                  "001)\ta.ini\t99/01/01 00:00:00", J("削除\tb.ini\t99/01/01 00:00:00"),
                  J("追加\tc.ini\t99/01/01 00:00:00"), J("更新\td.ini\t99/01/01 00:00:00"),
                  "*** \te.ini\t99/01/01 00:00:00"}));
    for (int i = 0; i < 5; ++i) {
        SelectRow(model, i);
        EXPECT_EQ(SelectedRow(model), i);
        EXPECT_EQ(ViewOf(model).cmdDelEnabled, i == 2) << i;
    }
    // Row 2 is selected first so that the button is on, and -1 is seen to turn it off.
    SelectRow(model, 2);
    SelectRow(model, -1);
    EXPECT_FALSE(ViewOf(model).cmdDelEnabled);
    // Five rows end at index 4, so 5 is one past the last and must count as no deletable row.
    SelectRow(model, 5);
    EXPECT_FALSE(ViewOf(model).cmdDelEnabled);
}

// A run on C:\DATA during which setup.ini appears beside an older Setup.ini: the added
// row names setup.ini, and only that host file may ever be deleted.
struct CaseTwinRun : Machine {
    // Host paths of the two files as the temporary directory returns them, for checking the disk
    // without going through the program's own name lookup.
    std::string older, added;
    int row = -1;
    // The older file has to exist before the first press and the new one must appear after it;
    // otherwise both would be in the listing, or both in the report. The two names are separate
    // files only where the file system tells case apart.
    CaseTwinRun() {
        older = tmp.File("c/DATA/Setup.ini", "old");
        Press("C:\\DATA\\*.INI");
        added = tmp.File("c/DATA/setup.ini", "new");
        Press("C:\\DATA\\*.INI");
        row = RowOf(T().kindAdded);
    }
};

TEST(DeleteAddedFile, OkDeletesExactlyTheListedFileAndMarksTheRow) {
    CaseTwinRun m;
    ASSERT_GE(m.row, 0);
    SelectRow(m.model, m.row);
    ASSERT_TRUE(ViewOf(m.model).cmdDelEnabled);
    // Copied now, because the deletion rewrites the row's text.
    const std::string before = m.model.session.rows.Text(static_cast<std::size_t>(m.row));
    // Queued before the command runs, since the question is asked and answered inside the call.
    m.box.answers = {mb::kIdOk};

    DeleteAddedFile(m.model, m.services);

    ASSERT_EQ(m.box.shown.size(), 1u);
    // The question shows the directory in lower case although the pattern was typed in capitals.
    EXPECT_EQ(m.box.shown[0].text, T().confirmDelete + "\nc:\\data\\setup.ini");
    EXPECT_EQ(m.box.shown[0].style, 305);
    EXPECT_EQ(m.box.shown[0].title, T().confirmDeleteTitle);
    EXPECT_FALSE(std::filesystem::exists(m.added));
    EXPECT_EQ(TempDir::Read(m.older), "old") << "the case twin is never touched";
    // Only the kind word changes. The tab, name and time after it stay as they were.
    EXPECT_EQ(m.model.session.rows.Text(static_cast<std::size_t>(m.row)),
              "*** " + before.substr(T().kindAdded.size()));
    EXPECT_TRUE(m.model.session.rows.Marked(static_cast<std::size_t>(m.row)));
    EXPECT_FALSE(ViewOf(m.model).cmdDelEnabled);

    // The marked row never enables the button again.
    SelectRow(m.model, m.row);
    EXPECT_FALSE(ViewOf(m.model).cmdDelEnabled);
}

TEST(DeleteAddedFile, CancelLeavesFileRowAndButton) {
    CaseTwinRun m;
    SelectRow(m.model, m.row);
    // A copy of the texts from before the question, to compare with the rows after it.
    const auto rows = m.model.session.rows.Texts();
    m.box.answers = {mb::kIdCancel};
    DeleteAddedFile(m.model, m.services);
    EXPECT_TRUE(std::filesystem::exists(m.added));
    EXPECT_TRUE(std::filesystem::exists(m.older));
    EXPECT_EQ(m.model.session.rows.Texts(), rows);
    EXPECT_TRUE(ViewOf(m.model).cmdDelEnabled);
}

TEST(DeleteAddedFile, AFailureKeepsRowAndButtonAndSaysWhy) {
    CaseTwinRun m;
    SelectRow(m.model, m.row);
    const auto rows = m.model.session.rows.Texts();
    // Gone behind the program's back; the case twin must not be taken in its place.
    std::filesystem::remove(m.added);
    m.box.answers = {mb::kIdOk};

    DeleteAddedFile(m.model, m.services);

    // The first box is the question and the second the failure, so the OK was accepted before the
    // missing file was noticed.
    ASSERT_EQ(m.box.shown.size(), 2u);
    const std::string& told = m.box.shown[1].text;
    const std::string expectedStart = T().deleteFailed + "\nc:\\data\\setup.ini\n";
    // Just the fixed start of the message is compared, which leaves the wording of the reason
    // open.
    EXPECT_EQ(told.substr(0, expectedStart.size()), expectedStart);
    EXPECT_GT(told.size(), expectedStart.size()) << "the reason follows";
    EXPECT_EQ(m.box.shown[1].style, 48);
    EXPECT_EQ(m.model.session.rows.Texts(), rows);
    // The row is still an unmarked added row, so the user can try again.
    EXPECT_TRUE(ViewOf(m.model).cmdDelEnabled);
    EXPECT_EQ(TempDir::Read(m.older), "old");
}

TEST(DeleteAddedFile, ANameWithoutDirectoryAndWithDoubleByteCharactersIsUsedWhole) {
    Machine m;
    m.tmp.File("c/keep.txt");
    // Back where it was however the test ends, never left inside a removed directory.
    struct InDirectory {
        // Member initialisers run before the constructor's body, so this holds the directory from
        // before the change.
        std::filesystem::path before = std::filesystem::current_path();
        explicit InDirectory(const std::string& dir) { std::filesystem::current_path(dir); }
        // Runs on an early return from a failed ASSERT too. Being declared after the machine, the
        // guard is destroyed first, while the temporary directory still exists.
        ~InDirectory() { std::filesystem::current_path(before); }
    } inC(m.tmp / "c");
    m.Press("*.txt");
    // Both characters have a backslash as their trail byte, so a split at plain backslash bytes
    // would cut this name short.
    const std::string name = J("表ソ.txt");
    // The host file gets the name in UTF-8, while the row and the question keep the unconverted
    // name.
    m.tmp.File("c/" + text::ToUtf8(name));
    m.Press("*.txt");
    const int row = m.RowOf(T().kindAdded);
    ASSERT_GE(row, 0);
    SelectRow(m.model, row);
    // No answer is queued here, and the deletion is still expected to go through.
    DeleteAddedFile(m.model, m.services);
    ASSERT_FALSE(m.box.shown.empty());
    // The pattern has no directory, so the question shows the bare name.
    EXPECT_EQ(m.box.shown[0].text, T().confirmDelete + "\n" + name);
    EXPECT_FALSE(std::filesystem::exists(m.tmp / ("c/" + text::ToUtf8(name))));
    EXPECT_TRUE(std::filesystem::exists(m.tmp / "c/keep.txt"));
}

// With "/" in the pattern, which the search takes as a separator, the question names the
// file that is deleted, not another one in the drive's current directory.
TEST(DeleteAddedFile, TheQuestionNamesTheFileThatIsDeletedWhenThePatternHasSlashes) {
    Machine m;
    // Has the same file name one directory higher, where a lookup that loses the "w" would end up.
    const std::string other = m.tmp.File("c/setup.ini", "another file");
    m.tmp.File("c/w/old.ini", "old");
    m.Press("c:/w/*.ini");
    const std::string added = m.tmp.File("c/w/setup.ini", "new");
    m.Press("c:/w/*.ini");
    int row = m.RowOf(T().kindAdded);
    ASSERT_GE(row, 0);
    SelectRow(m.model, row);
    m.box.answers = {mb::kIdOk};
    const std::string question = T().confirmDelete + "\nc:/w/setup.ini";
    // Proves that the name shown in the question leads to the added file. It has to come before
    // the deletion, after which there is nothing left to resolve.
    ASSERT_EQ(m.fs.ResolveExisting("c:/w/setup.ini"), added);

    DeleteAddedFile(m.model, m.services);

    ASSERT_EQ(m.box.shown.size(), 1u);
    EXPECT_EQ(m.box.shown[0].text, question);
    EXPECT_FALSE(std::filesystem::exists(added));
    EXPECT_EQ(TempDir::Read(other), "another file");
}

// Names unpacked from an old archive as raw CP932 bytes are those names all the way: the
// listing, the report, the log, the question and the deletion.
TEST(DeleteAddedFile, RawCp932NamesAreListedReportedLoggedAndDeletedExactly) {
    Machine m;
    const std::string hyo = "\x95\x5C.ini";    // 表: its trail byte is a backslash
    const std::string minus = "\x81\x7C.ini";  // −: its trail byte is a bar
    const std::string so = "\x83\x5C.ini";     // ソ
    // Present at both the start and the stop, so it shows up in the listing but not in the report.
    m.tmp.File("c/DATA/" + hyo, "1");
    const std::string gone = m.tmp.File("c/DATA/" + minus, "2");
    // The log's directory is made before the stop that writes the log into it.
    m.tmp.Dir("c/TOLMI");
    m.model.options.logAtStop = true;
    m.model.paths.logFilePath = "C:\\TOLMI\\TOLMILOG.TXT";

    m.Press("c:\\data\\*.ini");
    ASSERT_EQ(m.model.session.rows.size(), 2u);
    // The number, its bracket and the tab take 5 bytes, so the comparison covers "001)", the tab
    // and the raw name, and leaves out the time.
    EXPECT_EQ(m.model.session.rows.Text(0).substr(0, 5 + hyo.size()), "001)\t" + hyo);
    EXPECT_EQ(m.model.session.rows.Text(1).substr(0, 5 + minus.size()), "002)\t" + minus);
    std::filesystem::remove(gone);
    const std::string added = m.tmp.File("c/DATA/" + so, "3");
    m.Press("c:\\data\\*.ini");

    // One file was removed and one added between the presses, and the unchanged one gives no row.
    ASSERT_EQ(m.model.session.rows.size(), 2u);
    EXPECT_EQ(m.model.session.rows.Text(0).rfind(T().kindAdded + "\t" + so + "\t", 0), 0u);
    EXPECT_EQ(m.model.session.rows.Text(1).rfind(T().kindDeleted + "\t" + minus + "\t", 0), 0u);
    const std::string log = TempDir::Read(m.tmp / "c/TOLMI/TOLMILOG.TXT");
    // The log repeats each report row byte for byte, indented by two blanks and ended by a
    // carriage return and line feed.
    EXPECT_NE(log.find("  " + m.model.session.rows.Text(0) + "\r\n"), std::string::npos);
    EXPECT_NE(log.find("  " + m.model.session.rows.Text(1) + "\r\n"), std::string::npos);

    SelectRow(m.model, 0);
    m.box.answers = {mb::kIdOk};
    DeleteAddedFile(m.model, m.services);
    ASSERT_EQ(m.box.shown.size(), 1u);
    EXPECT_EQ(m.box.shown[0].text, T().confirmDelete + "\nc:\\data\\" + so);
    EXPECT_FALSE(std::filesystem::exists(added));
    EXPECT_TRUE(std::filesystem::exists(m.tmp / ("c/DATA/" + hyo)));

    // A typed double-byte pattern matches the raw name.
    m.Press("c:\\data\\\x95\x5C*.ini");
    ASSERT_EQ(m.model.session.rows.size(), 1u);
    // The third press starts a new run, so the rows are a fresh listing numbered from 001.
    EXPECT_EQ(m.model.session.rows.Text(0).rfind("001)\t" + hyo + "\t", 0), 0u);
}

TEST(TimeReport, ShowsTheStartDuringARunAndTheLastStopWhileIdle) {
    Machine m;
    m.tmp.File("c/DATA/a.txt");
    TimeReport(m.model, m.services);
    EXPECT_TRUE(m.box.shown.empty()) << "nothing before the first stop";

    // Set before the press, because the start takes its time from this clock.
    m.clock.now = 1'000'000'000;
    m.Press("c:\\data\\*.txt");
    TimeReport(m.model, m.services);
    ASSERT_EQ(m.box.shown.size(), 1u);
    EXPECT_EQ(m.box.shown[0].text, T().startWas + "\n" + RunTimeText(1'000'000'000) + T().isSuffix);
    EXPECT_EQ(m.box.shown[0].title, T().reportTitle);
    EXPECT_EQ(m.box.shown[0].style, 0);

    m.clock.now = 1'000'090'000;
    m.Press("c:\\data\\*.txt");
    // Moved on once more, so that a failed start wrongly taken for a stop would show in the
    // reported time.
    m.clock.now = 1'000'990'000;
    m.Press("c:\\nothing\\*.txt");  // finds nothing and leaves the window idle
    TimeReport(m.model, m.services);
    ASSERT_EQ(m.box.shown.size(), 2u);
    // Still the time of the second press, 1'000'090'000, and not that of the third.
    EXPECT_EQ(m.box.shown[1].text,
              T().lastStopWas + "\n" + RunTimeText(1'000'090'000) + T().wasSuffix);
    EXPECT_EQ(m.box.shown[1].title, T().reportTitle);
}

TEST(ToggleTick, ReversesAnEnabledTickAndNeverAGreyedOne) {
    MainWindowModel model;
    ToggleTick(model, Tick::BkupWinIni);
    EXPECT_TRUE(model.options.backup[2]);
    EXPECT_TRUE(ViewOf(model).Item(Tick::BkupWinIni).checked);
    ToggleTick(model, Tick::BkupWinIni);
    EXPECT_FALSE(model.options.backup[2]);
    // A later copy greys the backup items; its log item stays.
    model.paths.instanceCount = 2;
    // The option is off at this point, so a toggle that ignored the greying would turn it on.
    ToggleTick(model, Tick::BkupWinIni);
    EXPECT_FALSE(model.options.backup[2]);
    ToggleTick(model, Tick::Log);
    EXPECT_TRUE(model.options.logAtStop);
}

TEST(CopyToClipboard, EveryRowEndsWithCarriageReturnAndLineFeed) {
    Machine m;
    StatusRows& rows = m.model.session.rows;
    // One-digit months, days and hours show that the copied times are padded with zeros.
    rows.Append(RowKind::Added, 0, "a", testing::LocalTime(1995, 7, 14, 9, 5, 7), "/w/a");
    rows.Append(RowKind::Added, 0, "b", testing::LocalTime(1996, 1, 2, 3, 4, 5), "/w/b");
    rows.Append(RowKind::Updated, 0, "c", testing::LocalTime(2001, 12, 31, 23, 59, 59), "/w/c");
    // The marked row is copied as well, with its "*** " in place of the kind.
    rows.Mark(1);
    CopyToClipboard(m.model, m.services);
    // Guards the dereference below, since nothing may have been copied.
    ASSERT_TRUE(m.clipboard.text);
    EXPECT_EQ(*m.clipboard.text, J("追加\ta\t95/07/14 09:05:07") +
                                     "\r\n*** \tb\t96/01/02 03:04:05\r\n" +
                                     J("更新\tc\t01/12/31 23:59:59") + "\r\n");
}

TEST(HelpAndAbout, CallTheViewerAndShowTheNotice) {
    Machine m;
    HelpContents(m.services);
    EXPECT_EQ(m.help.calls,
              (std::vector<std::pair<int, unsigned long>>{{HelpViewer::HELP_INDEX, 0}}));
    AboutMessage(m.services);
    ASSERT_EQ(m.box.shown.size(), 1u);
    // Compares the first line alone. Without a line break find returns npos and the whole text is
    // compared.
    EXPECT_EQ(m.box.shown[0].text.substr(0, m.box.shown[0].text.find('\n')),
              J("  トルミ  Version 1.00"));
    EXPECT_EQ(m.box.shown[0].title, J("バージョン情報"));
    EXPECT_EQ(m.box.shown[0].style, 0);
}

}  // namespace
}  // namespace tolmi
