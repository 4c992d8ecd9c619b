#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/MainWindowModel.h"
#include "app/MonitoringRun.h"
#include "app/WindowCommands.h"
#include "app/WindowView.h"
#include "monitor/PressProgress.h"
#include "monitor/SkippedEntries.h"
#include "monitor/Texts.h"
#include "platform/TimeText.h"
#include "store/RunStoreSteps.h"
#include "tests/DirectoryReadFault.h"
#include "tests/PermissionsEnforced.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"
#include "tests/TestMachine.h"

namespace tolmi {
namespace {

using testing::LocalTime;
using testing::TempDir;

const std::int64_t kOld = LocalTime(1995, 7, 14, 9, 5, 7);
const std::int64_t kNew = LocalTime(1995, 7, 15, 18, 30, 0);
const std::string kOldText = "95/07/14 09:05:07";
const std::string kNewText = "95/07/15 18:30:00";

std::string Row(const std::string& first, const std::string& name, const std::string& time) {
    return first + "\t" + name + "\t" + time;
}

class MonitoringRunTest : public ::testing::Test, protected testing::TestMachine {
  protected:
    void SetUp() override {
        clock.now = LocalTime(2024, 3, 1, 14, 2, 0);
        model.input.patternText = "C:\\WINDOWS\\*.INI  ";
        for (const char* name : {"WIN.INI", "SYSTEM.INI", "CONTROL.INI"}) Windows(name, kOld);
    }

    std::string Windows(const std::string& name, std::int64_t time, std::string bytes = "x") {
        std::string path = tmp.File("c/WINDOWS/" + name, bytes);
        TempDir::SetTime(path, time);
        return path;
    }

    void Press() { ToggleMonitoring(model, services); }

    void ExpectIdleLook(const std::string& button) {
        EXPECT_TRUE(model.session.idle);
        EXPECT_EQ(ViewOf(model).title, T().title);
        EXPECT_EQ(ViewOf(model).cmdOnOffCaption, button);
        EXPECT_EQ(ViewOf(model).imgOnOff, Picture::Idle);
        EXPECT_EQ(ViewOf(model).icon, Picture::Idle);
        EXPECT_TRUE(ViewOf(model).lblFileEnabled);
        EXPECT_TRUE(ViewOf(model).cboSchDirEnabled);
        EXPECT_FALSE(ViewOf(model).cmdDelEnabled);
    }

    void ExpectMonitoringLook() {
        EXPECT_FALSE(model.session.idle);
        EXPECT_EQ(ViewOf(model).title, T().titleRunning + "c:\\windows\\*.ini");
        EXPECT_EQ(ViewOf(model).cmdOnOffCaption, T().cmdStop);
        EXPECT_EQ(ViewOf(model).imgOnOff, Picture::Monitoring);
        EXPECT_EQ(ViewOf(model).icon, Picture::Monitoring);
        EXPECT_FALSE(ViewOf(model).lblFileEnabled);
        EXPECT_FALSE(ViewOf(model).cboSchDirEnabled);
        EXPECT_FALSE(ViewOf(model).mnuClip.enabled);
        EXPECT_FALSE(ViewOf(model).cmdDelEnabled);
    }
};

TEST_F(MonitoringRunTest, StartListsTheFilesAndStopReportsWhatChangedOnDisk) {
    Press();

    ExpectMonitoringLook();
    EXPECT_EQ(model.session.pattern, "c:\\windows\\*.ini");
    EXPECT_EQ(model.session.dirPart, "c:\\windows\\");
    EXPECT_EQ(model.session.rows.Texts(),
              (std::vector<std::string>{Row("001)", "win.ini", kOldText),
                                        Row("002)", "system.ini", kOldText),
                                        Row("003)", "control.ini", kOldText)}));
    EXPECT_EQ(model.session.rows.HostPath(0), tmp / "c/WINDOWS/WIN.INI");
    EXPECT_TRUE(ViewOf(model).lstStatusVisible);
    EXPECT_FALSE(ViewOf(model).lblMessageVisible);
    EXPECT_EQ(model.input.patterns, std::vector<std::string>{"c:\\windows\\*.ini"});
    EXPECT_EQ(model.session.startTime, RunTimeText(clock.now));
    EXPECT_EQ(model.session.start.count(), 3u);
    EXPECT_TRUE(model.session.working.empty());
    EXPECT_EQ(yield.count, 1);
    EXPECT_EQ(pointer.changes, (std::vector<bool>{true, false}));

    Windows("WIN.INI", kNew, "changed");
    std::filesystem::remove(tmp / "c/WINDOWS/CONTROL.INI");
    std::string added = Windows("SETUP.INI", kNew);
    clock.now += 3600;

    Press();

    ExpectIdleLook(T().cmdStart);
    EXPECT_EQ(model.session.rows.Texts(),
              (std::vector<std::string>{Row(T().kindUpdated, "win.ini", kNewText),
                                        Row(T().kindAdded, "setup.ini", kNewText),
                                        Row(T().kindDeleted, "control.ini", kOldText)}));
    EXPECT_EQ(model.session.rows.HostPath(1), added);
    EXPECT_TRUE(ViewOf(model).mnuClip.enabled);
    EXPECT_TRUE(ViewOf(model).lstStatusVisible);
    EXPECT_FALSE(ViewOf(model).lblMessageVisible);
    EXPECT_EQ(model.session.stopTime, RunTimeText(clock.now));
    EXPECT_EQ(model.input.patterns.size(), 1u);  // not added again
    EXPECT_EQ(yield.count, 1);                   // a stop does not yield
}

TEST_F(MonitoringRunTest, ButtonReadsWatchUntilTheFirstCompletedStop) {
    model.input.patternText = "c:\\windows\\*.xyz";
    Press();
    EXPECT_EQ(ViewOf(model).cmdOnOffCaption, T().cmdWatch);

    model.input.patternText = "c:\\windows\\*.ini";
    Press();
    Press();
    ExpectIdleLook(T().cmdStart);
}

// A machine without a Windows directory: a pattern in the home directory, typed in any
// case, watches the files there; the list and the report carry the names.
TEST_F(MonitoringRunTest, PatternInTheHomeDirectoryWatchesItsFiles) {
    testing::ScopedEnv home("HOME", tmp.Dir("home"));
    TempDir::SetTime(tmp.File("home/Notes/Todo.TXT", "t"), kOld);
    model.input.patternText = "~/Notes/*.TXT";

    Press();
    EXPECT_EQ(model.session.pattern, "~/notes/*.txt");
    EXPECT_EQ(model.session.rows.Texts(),
              std::vector<std::string>{Row("001)", "todo.txt", kOldText)});
    TempDir::SetTime(tmp.File("home/Notes/new.txt", "n"), kNew);
    Press();
    EXPECT_EQ(model.session.rows.Texts(),
              std::vector<std::string>{Row(T().kindAdded, "new.txt", kNewText)});
}

TEST_F(MonitoringRunTest, StartWithoutMatchChangesNothingButTheMessage) {
    model.input.patternText = "c:\\windows\\*.xyz";
    model.session.rows.Append(RowKind::Added, 0, "earlier.ini", kOld, "/earlier.ini");
    const std::vector<std::string> earlier = model.session.rows.Texts();
    SelectRow(model, 0);
    ASSERT_TRUE(ViewOf(model).mnuClip.enabled);
    ASSERT_TRUE(ViewOf(model).cmdDelEnabled);

    Press();

    EXPECT_FALSE(ViewOf(model).lstStatusVisible);
    EXPECT_TRUE(ViewOf(model).lblMessageVisible);
    EXPECT_EQ(ViewOf(model).lblMessageCaption, T().noFiles);
    EXPECT_EQ(model.session.rows.Texts(), earlier);
    ExpectIdleLook(T().cmdWatch);
    EXPECT_FALSE(ViewOf(model).mnuClip.enabled);
    EXPECT_TRUE(model.input.patterns.empty());
    EXPECT_EQ(yield.count, 0);
    EXPECT_EQ(pointer.changes, (std::vector<bool>{true, false}));
}

// An uninstaller that removes every matching file: the stop read the whole directory and
// found nothing, so every file of the start is reported deleted, in the list, the log and
// the clipboard alike.
TEST_F(MonitoringRunTest, StopAfterEveryFileWasDeletedReportsThemAll) {
    tmp.Dir("c/TOLMI");
    model.options.logAtStop = true;
    model.paths.logFilePath = "C:\\TOLMI\\TOLMILOG.TXT";
    Press();
    for (const char* name : {"WIN.INI", "SYSTEM.INI", "CONTROL.INI"}) {
        std::filesystem::remove(tmp / ("c/WINDOWS/" + std::string(name)));
    }

    Press();

    ExpectIdleLook(T().cmdStart);
    const std::vector<std::string> rows = {Row(T().kindDeleted, "win.ini", kOldText),
                                           Row(T().kindDeleted, "system.ini", kOldText),
                                           Row(T().kindDeleted, "control.ini", kOldText)};
    EXPECT_EQ(model.session.rows.Texts(), rows);
    EXPECT_TRUE(ViewOf(model).lstStatusVisible);
    EXPECT_FALSE(ViewOf(model).lblMessageVisible);
    EXPECT_TRUE(ViewOf(model).mnuClip.enabled);
    EXPECT_TRUE(box.shown.empty());
    const std::string log = TempDir::Read(tmp / "c/TOLMI/TOLMILOG.TXT");
    for (const std::string& row : rows) EXPECT_NE(log.find("  " + row + "\r\n"), std::string::npos);
}

// An uninstaller that removes its own folder with its files: the folder above was read
// whole and holds it no more, so the stop ends the run and reports every file of the start
// deleted, in the list and the log, without a box.
TEST_F(MonitoringRunTest, StopAfterTheFolderWasRemovedReportsEveryFileDeleted) {
    tmp.Dir("c/TOLMI");
    struct Case {
        const char* pattern;
        const char* folder;  // removed with everything in it
    } cases[] = {
        {"C:\\Program Files\\MsiDemo\\*.*", "c/Program Files/MsiDemo"},
        {"C:\\WINDOWS\\*.INI", "c/WINDOWS"},  // a folder in the drive's root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        if (!std::filesystem::exists(tmp / c.folder)) {
            for (const char* name : {"WIN.INI", "SYSTEM.INI", "CONTROL.INI"}) {
                TempDir::SetTime(tmp.File(std::string(c.folder) + "/" + name), kOld);
            }
        }
        std::filesystem::remove(tmp / "c/TOLMI/TOLMILOG.TXT");
        model = MainWindowModel{};
        model.options.logAtStop = true;
        model.paths.logFilePath = "C:\\TOLMI\\TOLMILOG.TXT";
        model.input.patternText = c.pattern;
        box.shown.clear();
        Press();
        ASSERT_FALSE(model.session.idle);
        std::filesystem::remove_all(tmp / c.folder);

        Press();

        EXPECT_TRUE(model.session.idle);
        EXPECT_EQ(ViewOf(model).cmdOnOffCaption, T().cmdStart);
        const std::vector<std::string> rows = {Row(T().kindDeleted, "win.ini", kOldText),
                                               Row(T().kindDeleted, "system.ini", kOldText),
                                               Row(T().kindDeleted, "control.ini", kOldText)};
        EXPECT_EQ(model.session.rows.Texts(), rows);
        EXPECT_TRUE(ViewOf(model).lstStatusVisible);
        EXPECT_TRUE(ViewOf(model).mnuClip.enabled);
        EXPECT_TRUE(box.shown.empty()) << box.shown.front().text;
        EXPECT_TRUE(model.session.skipped.empty());
        const std::string log = TempDir::Read(tmp / "c/TOLMI/TOLMILOG.TXT");
        for (const std::string& row : rows) {
            EXPECT_NE(log.find("  " + row + "\r\n"), std::string::npos) << row;
        }
    }
}

// A stop that cannot read the directory knows nothing of its files: nothing is reported
// deleted, the run goes on with the message in place of the list, and a box says why. So
// it is when the directory is gone but the one above it could not be read whole either.
TEST_F(MonitoringRunTest, StopThatCannotReadTheDirectoryKeepsTheRunAndSaysWhy) {
    const std::string windows = tmp / "c/WINDOWS";
    namespace stdfs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
        int failAfterEntries = -1;  // a read error after this many entries of `faultDir`
        bool enforcePermissions = false;
        const char* faultDir = "c/WINDOWS";
    } cases[] = {
        {"drive not ready", [&] { stdfs::rename(tmp / "c", tmp / "gone"); },
         [&] { stdfs::rename(tmp / "gone", tmp / "c"); }},
        {"permission denied", [&] { stdfs::permissions(windows, stdfs::perms::none); },
         [&] { stdfs::permissions(windows, stdfs::perms::owner_all); }, -1, true},
        {"read error once the directory is open", [] {}, [] {}, 0},
        {"moved away from a drive root that cannot be listed",
         [&] {
             stdfs::rename(windows, tmp / "c/OLD");
             stdfs::permissions(tmp / "c", stdfs::perms::owner_write | stdfs::perms::owner_exec);
         },
         [&] {
             stdfs::permissions(tmp / "c", stdfs::perms::owner_all);
             stdfs::rename(tmp / "c/OLD", windows);
         },
         -1, true},
        {"moved away from a drive root whose listing fails",
         [&] { stdfs::rename(windows, tmp / "c/OLD"); },
         [&] { stdfs::rename(tmp / "c/OLD", windows); }, 0, false, "c"},
        {"a file in the folder's place",
         [&] {
             stdfs::rename(windows, tmp / "c/OLD");
             tmp.File("c/WINDOWS", "not a folder");
         },
         [&] {
             stdfs::remove(windows);
             stdfs::rename(tmp / "c/OLD", windows);
         }},
    };
    for (const Case& c : cases) {
        model = MainWindowModel{};
        model.input.patternText = "C:\\WINDOWS\\*.INI";
        box.shown.clear();
        Press();
        ASSERT_FALSE(model.session.idle) << c.what;
        const auto listing = model.session.rows.Texts();

        c.breakIt();
        {
            std::optional<testing::PermissionsEnforced> enforced;
            if (c.enforcePermissions) enforced.emplace();
            std::optional<testing::DirectoryReadFault> fault;
            if (c.failAfterEntries >= 0) fault.emplace(tmp / c.faultDir, c.failAfterEntries, EIO);
            Press();
        }
        c.mendIt();

        ExpectMonitoringLook();
        EXPECT_EQ(ViewOf(model).lblMessageCaption, T().noFiles) << c.what;
        EXPECT_TRUE(ViewOf(model).lblMessageVisible) << c.what;
        EXPECT_EQ(model.session.rows.Texts(), listing) << c.what;
        ASSERT_EQ(box.shown.size(), 1u) << c.what;
        const std::string prefix = T().cannotStop + "\nc:\\windows\\*.ini\n";
        EXPECT_EQ(box.shown[0].text.substr(0, prefix.size()), prefix) << c.what;
        EXPECT_GT(box.shown[0].text.size(), prefix.size()) << c.what << ": no reason";
        EXPECT_EQ(box.shown[0].style, mb::kOk + mb::kIconExclamation);

        // Readable again, the next press stops the run, with nothing changed.
        Press();
        EXPECT_TRUE(model.session.idle) << c.what;
        EXPECT_TRUE(model.session.rows.empty()) << c.what;
        EXPECT_EQ(ViewOf(model).lblMessageCaption, T().noChanges) << c.what;
    }
}

// A read error after part of the directory: the files read are reported as usual, no file
// it did not reach becomes a deletion, and the user is told what was not read.
TEST_F(MonitoringRunTest, ReadErrorPartWayNeverTurnsUnreadFilesIntoDeletions) {
    Press();
    std::string added = Windows("AAA.INI", kNew);
    {
        // ".", "..", then three of the four files at most.
        testing::DirectoryReadFault fault(tmp / "c/WINDOWS", 4, EIO);
        Press();
    }

    EXPECT_TRUE(model.session.idle);
    for (const std::string& row : model.session.rows.Texts()) {
        EXPECT_NE(row.rfind(T().kindDeleted, 0), 0u) << row;
    }
    ASSERT_FALSE(model.session.skipped.empty());
    EXPECT_EQ(model.session.skipped.back().rfind("(c:\\windows\\*.ini): ", 0), 0u)
        << model.session.skipped.back();
    ASSERT_FALSE(box.shown.empty());
    EXPECT_NE(box.shown.back().text.find("(c:\\windows\\*.ini): "), std::string::npos);
}

TEST_F(MonitoringRunTest, StopWithoutChangeShowsTheMessage) {
    Press();
    SelectRow(model, 0);

    Press();

    ExpectIdleLook(T().cmdStart);
    EXPECT_TRUE(model.session.rows.empty());
    EXPECT_FALSE(ViewOf(model).lstStatusVisible);
    EXPECT_TRUE(ViewOf(model).lblMessageVisible);
    EXPECT_EQ(ViewOf(model).lblMessageCaption, T().noChanges);
    EXPECT_FALSE(ViewOf(model).mnuClip.enabled);
    EXPECT_EQ(SelectedRow(model), -1);
}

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
        model.session.pattern = "c:\\windows\\*.ini";
        model.input.patterns = c.items;
        AddSearchPattern(model.input.patterns, model.session.pattern);
        EXPECT_EQ(model.input.patterns, c.after);
    }
}

TEST_F(MonitoringRunTest, StartMinimisesWhenTickedAndStopLeavesTheWindowAlone) {
    model.options.minimizeWhileRunning = true;
    Press();
    EXPECT_EQ(model.frame.windowState, WindowState::Minimized);

    model.frame.windowState = WindowState::Normal;  // the user restores the window
    Press();
    EXPECT_EQ(model.frame.windowState, WindowState::Normal);

    model.options.minimizeWhileRunning = false;
    Press();
    EXPECT_EQ(model.frame.windowState, WindowState::Normal);
}

TEST_F(MonitoringRunTest, DirectoryPartEndsAtTheLastRealSeparator) {
    // 表 and ソ end in the byte 0x5C in CP932.
    tmp.File("c/\xe8\xa1\xa8/a.ini");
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
        // "/" separates for the search, so it ends the directory part too.
        {"c:/w/*.ini", "c:/w/"},
        {"c:\\w/sub\\*.ini", "c:\\w/sub\\"},
        {"c:\\w\\sub/*.ini", "c:\\w\\sub/"},
        {"c:/\x95\x5c/*.ini", "c:/\x95\x5c/"},
    };
    for (const Case& c : cases) {
        model = MainWindowModel{};
        model.input.patternText = c.typed;
        Press();
        EXPECT_EQ(model.session.dirPart, c.dirPart) << c.typed;
    }

    model = MainWindowModel{};
    model.input.patternText = "c:\\\x95\x5c\\*.ini";
    Press();
    ASSERT_EQ(model.session.start.count(), 1u);
    EXPECT_EQ(model.session.start.entries[0].Name(), "a.ini");
}

// On the DOS side a name is its lower-cased form: a file or a directory renamed only in
// letter case is the same file, and no row may offer to delete a file that was there at
// the start.
TEST_F(MonitoringRunTest, RenamesOnlyInLetterCaseInventNoChange) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::vector<std::string> atStart;  // in c/App
        std::function<void(const std::string& dir)> change;
        std::vector<std::string> rows;  // kind and host name, in order
    } cases[] = {
        {"the directory renamed",
         {"SETUP.INI", "WIN.INI"},
         [&](const std::string&) { fs::rename(tmp / "c/App", tmp / "c/APP"); },
         {}},
        {"one file renamed",
         {"SETUP.INI", "WIN.INI"},
         [](const std::string& dir) { fs::rename(dir + "/SETUP.INI", dir + "/setup.ini"); },
         {}},
        {"renamed and rewritten",
         {"SETUP.INI"},
         [](const std::string& dir) {
             fs::rename(dir + "/SETUP.INI", dir + "/setup.ini");
             TempDir::SetTime(dir + "/setup.ini", kNew);
         },
         {"U setup.ini"}},
        {"a case twin renamed",
         {"Setup.ini", "setup.ini"},
         [](const std::string& dir) { fs::rename(dir + "/Setup.ini", dir + "/SETUP.INI"); },
         {}},
        {"renamed beside a new case twin",
         {"SETUP.INI"},
         [](const std::string& dir) {
             fs::rename(dir + "/SETUP.INI", dir + "/Setup.ini");
             std::ofstream(dir + "/setup.ini") << "new";
             TempDir::SetTime(dir + "/setup.ini", kNew);
         },
         {"A setup.ini"}},
        {"one case twin deleted",
         {"Setup.ini", "setup.ini"},
         [](const std::string& dir) { fs::remove(dir + "/Setup.ini"); },
         {"D Setup.ini"}},
    };
    for (const Case& c : cases) {
        fs::remove_all(tmp / "c/App");
        fs::remove_all(tmp / "c/APP");
        for (const std::string& name : c.atStart) TempDir::SetTime(tmp.File("c/App/" + name), kOld);
        model = MainWindowModel{};
        model.input.patternText = "c:\\app\\*.ini";
        Press();
        ASSERT_FALSE(model.session.idle) << c.what;
        std::vector<std::pair<dev_t, ino_t>> existed;
        for (std::size_t i = 0; i < model.session.rows.size(); ++i) {
            const std::string host = model.session.rows.HostPath(i);
            struct stat st;
            ASSERT_EQ(::stat(host.c_str(), &st), 0);
            existed.emplace_back(st.st_dev, st.st_ino);
        }

        // The directory keeps its spelling but for the first case; find it either way.
        c.change(fs::exists(tmp / "c/App") ? tmp / "c/App" : tmp / "c/APP");
        Press();

        EXPECT_TRUE(model.session.idle) << c.what;
        std::vector<std::string> got;
        for (std::size_t i = 0; i < model.session.rows.size(); ++i) {
            const RowKind rowKind = model.session.rows.Kind(i);
            const std::string host = model.session.rows.HostPath(i);
            const std::string kind = rowKind == RowKind::Added     ? "A"
                                     : rowKind == RowKind::Deleted ? "D"
                                                                   : "U";
            got.push_back(kind + " " + host.substr(host.rfind('/') + 1));
            if (kind == "A") {
                struct stat st;
                ASSERT_EQ(::stat(host.c_str(), &st), 0);
                for (const auto& [dev, ino] : existed) {
                    EXPECT_FALSE(dev == st.st_dev && ino == st.st_ino)
                        << c.what << ": the added row is a file of the start";
                }
            }
        }
        EXPECT_EQ(got, c.rows) << c.what;
    }
}

// "£" has no CP932 form: it is listed with a substitute, never as the full-width "￡" that
// the converter's best fit would make of it, so a "£.ini" replaced by a "￡.ini" shows as a
// deletion and an addition under two names, not as one unchanged file.
TEST_F(MonitoringRunTest, ASubstituteNeverPassesForAnotherName) {
    model.input.patternText = "c:\\money\\*.ini";
    const std::string pound = tmp.File("c/money/\xC2\xA3.ini", "pound");
    TempDir::SetTime(pound, kOld);
    Press();
    ASSERT_EQ(model.session.rows.Texts(), std::vector<std::string>{Row("001)", "?.ini", kOldText)});

    std::filesystem::remove(pound);
    TempDir::SetTime(tmp.File("c/money/\xEF\xBF\xA1.ini", "full width"), kOld);
    Press();

    EXPECT_EQ(model.session.rows.Texts(),
              (std::vector<std::string>{Row(T().kindAdded, "\x81\x92.ini", kOldText),
                                        Row(T().kindDeleted, "?.ini", kOldText)}));
}

TEST_F(MonitoringRunTest, LeadingBlanksStayInThePattern) {
    model.input.patternText = "  c:\\windows\\*.ini ";
    Press();
    EXPECT_EQ(model.session.pattern, "  c:\\windows\\*.ini");
}

// A press handled during the yield at the end of a start runs a whole stop inside the
// first call; the first call must then end with the idle look, not the monitoring one.
TEST_F(MonitoringRunTest, PressDuringTheStartYieldStopsTheRunInside) {
    int nested = 0;
    yield.onYield = [&] {
        if (nested++ > 0) return;
        Windows("WIN.INI", kNew);
        Press();
    };

    Press();

    EXPECT_EQ(nested, 1);
    ExpectIdleLook(T().cmdStart);
    EXPECT_EQ(model.session.rows.Texts(),
              std::vector<std::string>{Row(T().kindUpdated, "win.ini", kNewText)});
    EXPECT_TRUE(ViewOf(model).mnuClip.enabled);
    EXPECT_EQ(pointer.changes, (std::vector<bool>{true, true, false, false}));
}

TEST_F(MonitoringRunTest, ClosingStopSkipsTheSystemFileComparisonButNotTheLog) {
    tmp.Dir("c/TOLMI");
    model.paths.systemFiles[2] = {"C:\\WINDOWS\\WIN.INI", "C:\\TOLMI\\win.BAK"};
    model.options.backup[2] = true;
    model.options.logAtStop = true;
    model.paths.logFilePath = "C:\\TOLMI\\TOLMILOG.TXT";

    for (bool closing : {false, true}) {
        box.shown.clear();
        box.answers = {7};  // "No": do not open the editor
        model.session.closing = false;
        Windows("WIN.INI", kOld, "[windows]\r\nload=\r\n");
        Press();
        Windows("WIN.INI", kNew, "[windows]\r\nload=setup.exe\r\n");
        model.session.closing = closing;
        Press();

        EXPECT_EQ(box.shown.size(), closing ? 0u : 1u) << closing;
        EXPECT_TRUE(model.session.idle);
        EXPECT_NE(TempDir::Read(tmp / "c/TOLMI/TOLMILOG.TXT").find("win.ini"), std::string::npos);
    }
}

}  // namespace
}  // namespace tolmi

namespace tolmi {
namespace {

TEST(SkippedEntries, TheUserIsToldWhatASnapshotCouldNotRead) {
    testing::TestMachine m;
    ReportSkippedEntries(m.model.session, m.services);
    EXPECT_TRUE(m.box.shown.empty()) << "nothing skipped, nothing to say";

    for (int i = 1; i <= 12; ++i)
        m.model.session.skipped.push_back("f" + std::to_string(i) + ": EIO");
    ReportSkippedEntries(m.model.session, m.services);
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

namespace tolmi {
namespace {

// A snapshot that takes a while keeps the window painted, with the count of the files read
// so far over the list, and leaves the window exactly as a quick one does.
TEST_F(MonitoringRunTest, ALongSnapshotPaintsHowManyFilesItHasRead) {
    for (int i = 0; i < 1500; ++i) Windows("F" + std::to_string(i) + ".INI", kOld);
    struct Painted {
        bool messageVisible;
        bool listVisible;
        std::string message;
        std::size_t rows;
    };
    std::vector<Painted> painted;
    yield.onPaint = [&] {
        painted.push_back({ViewOf(model).lblMessageVisible, ViewOf(model).lstStatusVisible,
                           ViewOf(model).lblMessageCaption, model.session.rows.size()});
    };
    // Every look at the clock is a quarter of a second later.
    clock.step = 0.25;
    for (unsigned threads : {1u, 9u}) {
        fs.SetSearchThreads(threads);
        const std::size_t before = painted.size();
        Press();
        ExpectMonitoringLook();
        EXPECT_FALSE(ViewOf(model).lblMessageVisible);
        EXPECT_TRUE(ViewOf(model).lstStatusVisible);
        ASSERT_GT(painted.size(), before + 1);
        for (std::size_t k = before; k < painted.size(); ++k) {
            EXPECT_TRUE(painted[k].messageVisible);
            EXPECT_TRUE(painted[k].listVisible) << "the list goes on showing under the count";
            EXPECT_EQ(painted[k].message.rfind(T().readingFiles, 0), 0u) << painted[k].message;
            EXPECT_EQ(painted[k].rows, 0u) << "the rows are replaced only afterwards";
        }
        EXPECT_EQ(painted.back().message, T().readingFiles + "1503");
        EXPECT_EQ(model.session.rows.size(), 1503u);
        EXPECT_EQ(yield.count, 1) << "events run once, at the end of the start, as always";
        yield.count = 0;
        // The stop of the run: nothing changed, the message of that is the final look.
        Press();
        ExpectIdleLook(T().cmdStart);
        EXPECT_TRUE(ViewOf(model).lblMessageVisible);
        EXPECT_EQ(ViewOf(model).lblMessageCaption, T().noChanges);
        EXPECT_FALSE(ViewOf(model).lstStatusVisible);
        yield.count = 0;
    }

    // A quick snapshot paints nothing.
    clock.step = 0;
    painted.clear();
    Press();
    EXPECT_TRUE(painted.empty());
    ExpectMonitoringLook();
}

// The progress of a press lies over whatever the label showed at that moment and gives it
// back: a stop that found no changes keeps saying so after the run store was written.
TEST_F(MonitoringRunTest, ProgressGivesTheLabelBackAsItFoundIt) {
    std::vector<std::string> painted;
    yield.onPaint = [&] { painted.push_back(ViewOf(model).lblMessageCaption); };
    clock.step = 0.125;
    PressProgress progress(model.session, services);
    model.session.notice = Notice::NoChanges;
    progress.Saving();  // 0.125 s into the press: too early
    EXPECT_TRUE(painted.empty());
    progress.Saving();
    progress.Saving();
    EXPECT_EQ(painted, (std::vector<std::string>{T().savingRun, T().savingRun}));
    progress.Done();
    EXPECT_TRUE(ViewOf(model).lblMessageVisible);
    EXPECT_EQ(ViewOf(model).lblMessageCaption, T().noChanges);

    // Once painted, it paints again a tenth of a second after the last paint, not sooner.
    clock.step = 0.0625;
    progress.Read(7);  // 0.5 s
    progress.Read(8);  // 0.5625 s
    EXPECT_EQ(painted.size(), 3u);
    EXPECT_EQ(painted.back(), T().readingFiles + "7");
    progress.Done();
    EXPECT_EQ(ViewOf(model).lblMessageCaption, T().noChanges);
}

}  // namespace
}  // namespace tolmi
