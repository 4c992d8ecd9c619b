#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "monitor/MainWindowModel.h"
#include "monitor/MonitoringRun.h"
#include "monitor/Texts.h"
#include "platform/TimeText.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"
#include "tests/TestMachine.h"

namespace tolmi {
namespace {

using testing::LocalTime;
using testing::TempDir;

// Two times for a file before and after a change, with their texts written out so that the
// expected rows do not depend on the formatter under test.
const std::int64_t kOld = LocalTime(1995, 7, 14, 9, 5, 7);
const std::int64_t kNew = LocalTime(1995, 7, 15, 18, 30, 0);
const std::string kOldText = "95/07/14 09:05:07";
const std::string kNewText = "95/07/15 18:30:00";

// The first column is a number such as "001)" in a start listing and the kind of change in a
// report.
std::string Row(const std::string& first, const std::string& name, const std::string& time) {
    return first + "\t" + name + "\t" + time;
}

// Each test begins idle with three old files in c:\windows and a matching pattern in the field.
class MonitoringRunTest : public ::testing::Test, protected testing::TestMachine {
  protected:
    void SetUp() override {
        clock.now = LocalTime(2024, 3, 1, 14, 2, 0);
        // Capitals and trailing blanks are deliberate: the tests expect the pattern as
        // "c:\windows\*.ini".
        model.cboSchDirText = "C:\\WINDOWS\\*.INI  ";
        for (const char* name : {"WIN.INI", "SYSTEM.INI", "CONTROL.INI"}) Windows(name, kOld);
    }

    // Writes first and sets the time afterwards, as writing would move the time to now. Used on a
    // name that exists, it makes the update a stop should report. The result is the host path, for
    // comparing with lstStatusHostPaths.
    std::string Windows(const std::string& name, std::int64_t time, std::string bytes = "x") {
        std::string path = tmp.File("c/WINDOWS/" + name, bytes);
        TempDir::SetTime(path, time);
        return path;
    }

    // Start and stop are the same call; the state in the model decides which it is, so the number
    // and order of presses in a test matter.
    void Press() { ToggleMonitoring(model, services); }

    // The button's caption is passed in because it depends on history: cmdWatch until a stop has
    // completed, cmdStart from then on.
    void ExpectIdleLook(const std::string& button) {
        EXPECT_TRUE(model.idle);
        EXPECT_EQ(model.caption, T().title);
        EXPECT_EQ(model.cmdOnOffCaption, button);
        EXPECT_EQ(model.imgOnOff, Picture::Idle);
        EXPECT_EQ(model.icon, Picture::Idle);
        EXPECT_TRUE(model.lblFileEnabled);
        EXPECT_TRUE(model.cboSchDirEnabled);
        EXPECT_FALSE(model.cmdDelEnabled);
    }

    // The caption holds the fixture's pattern, so this fits only runs started with that field.
    void ExpectMonitoringLook() {
        EXPECT_FALSE(model.idle);
        EXPECT_EQ(model.caption, T().titleRunning + "c:\\windows\\*.ini");
        EXPECT_EQ(model.cmdOnOffCaption, T().cmdStop);
        EXPECT_EQ(model.imgOnOff, Picture::Monitoring);
        EXPECT_EQ(model.icon, Picture::Monitoring);
        EXPECT_FALSE(model.lblFileEnabled);
        EXPECT_FALSE(model.cboSchDirEnabled);
        EXPECT_FALSE(model.mnuClip.enabled);
        EXPECT_FALSE(model.cmdDelEnabled);
    }
};

TEST_F(MonitoringRunTest, StartListsTheFilesAndStopReportsWhatChangedOnDisk) {
    // From a known idle icon, the monitoring icon checked below must have been set by the press.
    model.icon = Picture::Idle;

    Press();

    ExpectMonitoringLook();
    EXPECT_EQ(model.pattern, "c:\\windows\\*.ini");
    EXPECT_EQ(model.dirPart, "c:\\windows\\");
    // Names run in descending order and the numbers count from 001.
    EXPECT_EQ(model.lstStatusRows,
              (std::vector<std::string>{Row("001)", "win.ini", kOldText),
                                        Row("002)", "system.ini", kOldText),
                                        Row("003)", "control.ini", kOldText)}));
    EXPECT_EQ(model.lstStatusHostPaths.size(), 3u);
    EXPECT_TRUE(model.lstStatusVisible);
    EXPECT_FALSE(model.lblMessageVisible);
    EXPECT_EQ(model.cboSchDirItems, std::vector<std::string>{"c:\\windows\\*.ini"});
    EXPECT_EQ(model.startTime, RunTimeText(clock.now));
    EXPECT_EQ(model.start.count(), 3u);
    EXPECT_TRUE(model.working.empty());
    EXPECT_EQ(yield.count, 1);
    EXPECT_EQ(pointer.changes, (std::vector<bool>{true, false}));

    // One change of each kind; SYSTEM.INI is left alone and must give no row.
    Windows("WIN.INI", kNew, "changed");
    std::filesystem::remove(tmp / "c/WINDOWS/CONTROL.INI");
    std::string added = Windows("SETUP.INI", kNew);
    // An hour on, 14:02 becomes 15:02, so a stop time copied from the start would be noticed.
    clock.now += 3600;

    Press();

    ExpectIdleLook(T().cmdStart);
    // Added and updated rows show the time now on disk. The deleted file has none any more, so its
    // row takes the old time from the start snapshot.
    EXPECT_EQ(model.lstStatusRows,
              (std::vector<std::string>{Row(T().kindUpdated, "win.ini", kNewText),
                                        Row(T().kindAdded, "setup.ini", kNewText),
                                        Row(T().kindDeleted, "control.ini", kOldText)}));
    ASSERT_EQ(model.lstStatusHostPaths.size(), 3u);
    EXPECT_EQ(model.lstStatusHostPaths[1], added);
    EXPECT_TRUE(model.mnuClip.enabled);
    EXPECT_TRUE(model.lstStatusVisible);
    EXPECT_FALSE(model.lblMessageVisible);
    EXPECT_EQ(model.stopTime, RunTimeText(clock.now));
    EXPECT_EQ(model.cboSchDirItems.size(), 1u);  // not added again
    EXPECT_EQ(yield.count, 1);                   // a stop does not yield
}

// A press that finds no file is not a start, so the caption stays cmdWatch; the two presses after
// it make the first full run.
TEST_F(MonitoringRunTest, ButtonReadsWatchUntilTheFirstCompletedStop) {
    model.cboSchDirText = "c:\\windows\\*.xyz";
    Press();
    EXPECT_EQ(model.cmdOnOffCaption, T().cmdWatch);

    model.cboSchDirText = "c:\\windows\\*.ini";
    Press();
    Press();
    ExpectIdleLook(T().cmdStart);
}

// A machine without a Windows directory: a pattern in the home directory, typed in any
// case, watches the files there; the list and the report carry the names.
TEST_F(MonitoringRunTest, PatternInTheHomeDirectoryWatchesItsFiles) {
    // HOME has to point here for both presses, since the stop reads the directory again; the
    // object lives to the end of the test.
    testing::ScopedEnv home("HOME", tmp.Dir("home"));
    TempDir::SetTime(tmp.File("home/Notes/Todo.TXT", "t"), kOld);
    model.cboSchDirText = "~/Notes/*.TXT";

    Press();
    EXPECT_EQ(model.pattern, "~/notes/*.txt");
    EXPECT_EQ(model.lstStatusRows, std::vector<std::string>{Row("001)", "todo.txt", kOldText)});
    TempDir::SetTime(tmp.File("home/Notes/new.txt", "n"), kNew);
    Press();
    EXPECT_EQ(model.lstStatusRows,
              std::vector<std::string>{Row(T().kindAdded, "new.txt", kNewText)});
}

// The values set beforehand tell "kept" from "cleared": the earlier row survives, though hidden,
// while mnuClip and cmdDel are switched off. No run begins, so nothing is added to cboSchDirItems
// and there is no yield.
TEST_F(MonitoringRunTest, StartWithoutMatchChangesNothingButTheMessage) {
    model.cboSchDirText = "c:\\windows\\*.xyz";
    model.lstStatusRows = {"earlier row"};
    model.mnuClip.enabled = true;
    model.cmdDelEnabled = true;

    Press();

    EXPECT_FALSE(model.lstStatusVisible);
    EXPECT_TRUE(model.lblMessageVisible);
    EXPECT_EQ(model.lblMessageCaption, T().noFiles);
    EXPECT_EQ(model.lstStatusRows, std::vector<std::string>{"earlier row"});
    ExpectIdleLook(T().cmdWatch);
    EXPECT_FALSE(model.mnuClip.enabled);
    EXPECT_TRUE(model.cboSchDirItems.empty());
    EXPECT_EQ(yield.count, 0);
    EXPECT_EQ(pointer.changes, (std::vector<bool>{true, false}));
}

// The start snapshot must outlive a stop that finds nothing. Once NEW.INI gives the next stop a
// match, the report is still made against the first three files: three deleted and one added,
// merged in descending order of name.
TEST_F(MonitoringRunTest, StopWithoutMatchKeepsTheRunGoing) {
    Press();
    for (const char* name : {"WIN.INI", "SYSTEM.INI", "CONTROL.INI"}) {
        std::filesystem::remove(tmp / ("c/WINDOWS/" + std::string(name)));
    }

    Press();

    EXPECT_EQ(model.lblMessageCaption, T().noFiles);
    EXPECT_TRUE(model.lblMessageVisible);
    EXPECT_FALSE(model.lstStatusVisible);
    ExpectMonitoringLook();
    EXPECT_EQ(model.lstStatusRows.size(), 3u);  // the start listing, hidden
    EXPECT_EQ(model.start.count(), 3u);

    Windows("NEW.INI", kNew);
    Press();

    ExpectIdleLook(T().cmdStart);
    EXPECT_EQ(model.lstStatusRows,
              (std::vector<std::string>{Row(T().kindDeleted, "win.ini", kOldText),
                                        Row(T().kindDeleted, "system.ini", kOldText),
                                        Row(T().kindAdded, "new.ini", kNewText),
                                        Row(T().kindDeleted, "control.ini", kOldText)}));
}

TEST_F(MonitoringRunTest, StopWithoutChangeShowsTheMessage) {
    Press();
    // A selected row and an enabled cmdDel must not outlast the emptied list, or the index would
    // point at a row that is gone.
    model.selectedRowIndex = 0;
    model.cmdDelEnabled = true;

    Press();

    ExpectIdleLook(T().cmdStart);
    EXPECT_TRUE(model.lstStatusRows.empty());
    EXPECT_FALSE(model.lstStatusVisible);
    EXPECT_TRUE(model.lblMessageVisible);
    EXPECT_EQ(model.lblMessageCaption, T().noChanges);
    EXPECT_FALSE(model.mnuClip.enabled);
    EXPECT_EQ(model.selectedRowIndex, -1);
}

// Capitals and leading blanks make an entry different, so the pattern is added at the end; an
// entry that differs only in trailing blanks counts as equal and nothing is added.
TEST_F(MonitoringRunTest, PatternIsAddedOnlyWhenNoEntryEqualsItByteForByte) {
    struct Case {
        std::vector<std::string> items;
        std::vector<std::string> after;
    } cases[] = {
        {{}, {"c:\\windows\\*.ini"}},
        {{"C:\\WINDOWS\\*.INI"}, {"C:\\WINDOWS\\*.INI", "c:\\windows\\*.ini"}},
        {{"c:\\windows\\*.ini  "}, {"c:\\windows\\*.ini  "}},
        {{"a:\\*.*", "c:\\windows\\*.ini"}, {"a:\\*.*", "c:\\windows\\*.ini"}},
        {{" c:\\windows\\*.ini"}, {" c:\\windows\\*.ini", "c:\\windows\\*.ini"}},
    };
    for (const Case& c : cases) {
        model.pattern = "c:\\windows\\*.ini";
        model.cboSchDirItems = c.items;
        AddSearchPattern(model);
        EXPECT_EQ(model.cboSchDirItems, c.after);
    }
}

TEST_F(MonitoringRunTest, StartMinimisesWhenTickedAndStopLeavesTheWindowAlone) {
    model.mnuIcon.checked = true;
    Press();
    EXPECT_EQ(model.windowState, WindowState::Minimized);

    // The tick is still on for the following stop, so a stop that minimised as well would show
    // here.
    model.windowState = WindowState::Normal;  // the user restores the window
    Press();
    EXPECT_EQ(model.windowState, WindowState::Normal);

    model.mnuIcon.checked = false;
    Press();
    EXPECT_EQ(model.windowState, WindowState::Normal);
}

TEST_F(MonitoringRunTest, DirectoryPartEndsAtTheLastRealBackslash) {
    // 表 and ソ end in the byte 0x5C in CP932.
    tmp.File("c/\xe8\xa1\xa8/a.ini");
    // Backslashes are found by character, not by byte: in "c:\" followed by 0x83 0x5C and "*.ini",
    // the last byte 0x5C belongs to a character, so the part ends at "c:\". Without a backslash a
    // drive such as "a:" remains, or nothing.
    struct Case {
        std::string typed;
        std::string dirPart;
    } cases[] = {
        {"*.ini", ""},
        {"C:\\WINDOWS\\*.INI", "c:\\windows\\"},
        {"c:\\\x95\x5c\\*.ini", "c:\\\x95\x5c\\"},
        {"c:\\\x83\x5c*.ini", "c:\\"},
        {"c:\\\x95\x5c", "c:\\"},
        {"a:*.ini", "a:"},
        {"A:", "a:"},
    };
    // A fresh model for each case, as a run left open by one would turn the next press into a
    // stop. The part is expected even where no file matches.
    for (const Case& c : cases) {
        model = MainWindowModel{};
        model.cboSchDirText = c.typed;
        Press();
        EXPECT_EQ(model.dirPart, c.dirPart) << c.typed;
    }

    // The directory has a UTF-8 name on the host and CP932 bytes in the field; finding a.ini shows
    // that the two meet.
    model = MainWindowModel{};
    model.cboSchDirText = "c:\\\x95\x5c\\*.ini";
    Press();
    ASSERT_EQ(model.start.count(), 1u);
    EXPECT_EQ(model.start.entries[0].name, "a.ini");
}

TEST_F(MonitoringRunTest, LeadingBlanksStayInThePattern) {
    model.cboSchDirText = "  c:\\windows\\*.ini ";
    Press();
    EXPECT_EQ(model.pattern, "  c:\\windows\\*.ini");
}

// A press handled during the yield at the end of a start runs a whole stop inside the
// first call; the first call must then end with the idle look, not the monitoring one.
TEST_F(MonitoringRunTest, PressDuringTheStartYieldStopsTheRunInside) {
    int nested = 0;
    yield.onYield = [&] {
        // Lets only the first yield press the button; a press at a later one would start another
        // run.
        if (nested++ > 0) return;
        Windows("WIN.INI", kNew);
        Press();
    };

    Press();

    EXPECT_EQ(nested, 1);
    ExpectIdleLook(T().cmdStart);
    EXPECT_EQ(model.lstStatusRows,
              std::vector<std::string>{Row(T().kindUpdated, "win.ini", kNewText)});
    EXPECT_TRUE(model.mnuClip.enabled);
    // The inner stop's pair lies within the outer start's: true, true, false, false.
    EXPECT_EQ(pointer.changes, (std::vector<bool>{true, true, false, false}));
}

TEST_F(MonitoringRunTest, ClosingStopSkipsTheSystemFileComparisonButNotTheLog) {
    tmp.Dir("c/TOLMI");
    model.systemFiles[2] = {"C:\\WINDOWS\\WIN.INI", "C:\\TOLMI\\win.BAK", ""};
    model.mnuBkupWinIni.checked = true;
    model.mnuLog.checked = true;
    model.logFilePath = "C:\\TOLMI\\TOLMILOG.TXT";

    // The same run twice, stopped by hand and then by closing: one message box in the first round,
    // none in the second.
    for (bool closing : {false, true}) {
        box.shown.clear();
        box.answers = {7};  // "No": do not open the editor
        model.closing = false;
        // Puts the old contents and time back, since the round before left the file changed.
        Windows("WIN.INI", kOld, "[windows]\r\nload=\r\n");
        Press();
        Windows("WIN.INI", kNew, "[windows]\r\nload=setup.exe\r\n");
        // Set only after the start, so that the stop alone runs as part of the closing.
        model.closing = closing;
        Press();

        EXPECT_EQ(box.shown.size(), closing ? 0u : 1u) << closing;
        EXPECT_TRUE(model.idle);
        EXPECT_NE(TempDir::Read(tmp / "c/TOLMI/TOLMILOG.TXT").find("win.ini"), std::string::npos);
    }
}

}  // namespace
}  // namespace tolmi

namespace tolmi {
namespace {

TEST(SkippedEntries, TheUserIsToldWhatASnapshotCouldNotRead) {
    testing::TestMachine m;
    ReportSkippedEntries(m.model, m.services);
    EXPECT_TRUE(m.box.shown.empty()) << "nothing skipped, nothing to say";

    // Twelve entries give a single box: f1 to f10 are named, each on its own line, and the other
    // 12 - 10 = 2 are only counted.
    for (int i = 1; i <= 12; ++i) m.model.skipped.push_back("f" + std::to_string(i) + ": EIO");
    ReportSkippedEntries(m.model, m.services);
    ASSERT_EQ(m.box.shown.size(), 1u);
    const std::string& text = m.box.shown[0].text;
    EXPECT_EQ(text.rfind(T().skippedEntries, 0), 0u);
    EXPECT_NE(text.find("\nf10: EIO"), std::string::npos);
    EXPECT_EQ(text.find("f11: EIO"), std::string::npos) << "at most ten are named";
    EXPECT_NE(text.find(T().skippedMore + "2" + T().skippedMoreSuffix), std::string::npos);
    EXPECT_EQ(m.box.shown[0].style, mb::kIconExclamation);
}

}  // namespace
}  // namespace tolmi
