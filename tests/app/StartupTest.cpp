/*
 * Runs the program's start and close against scripted services and a temporary drive C:, with no
 * real window. LoadStep fills the model held by the Machine, calls back into a RecordingWindow at
 * two points, and may start a run; ClosingStep later stops that run and writes the settings. The
 * tests set files and settings before LoadStep, because it reads them once, then compare the
 * model, the scripted boxes and the files left on disk. Order matters as much as results, so
 * snapshots are taken inside the window callbacks and inside the yield hook.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/MainWindowModel.h"
#include "app/Startup.h"
#include "app/WindowView.h"
#include "monitor/Texts.h"
#include "platform/Text.h"
#include "platform/scripted/Scripted.h"
#include "tests/TempDir.h"
#include "tests/TestMachine.h"

namespace tolmi {
namespace {

using testing::TempDir;

// A drive C: on a temporary directory, the program in C:\TOLMI, scripted window services.
struct Machine : testing::TestMachine {
    Machine() { tmp.Dir("c/TOLMI"); }
    // Reads the bytes on disk rather than the model, so a test sees what was really saved.
    std::string Settings() const { return TempDir::Read(tmp / "c/TOLMI/tolmi.ini"); }
    void WriteSettings(const std::string& text) const { tmp.File("c/TOLMI/tolmi.ini", text); }
};

// Records what the model held when the load step reached the window's own parts.
struct RecordingWindow final : WindowHost {
    // A reference to the live model, so the window has to be declared after the Machine that owns
    // it.
    MainWindowModel& model;
    const scripted::MousePointer* pointer;
    std::vector<std::string> calls;
    // Starts as true so that the later check for false also proves ShowWindow ran and overwrote
    // it.
    bool logTickedAtShow = true;
    // A full copy, because the load step goes on changing the model after the window shows.
    MainWindowModel atShow;
    std::vector<bool> pointerAtShow;
    std::size_t itemsAtTabStops = 0;
    std::string captionAtTabStops;
    int tab1 = 0, tab2 = 0;

    explicit RecordingWindow(MainWindowModel& m, const scripted::MousePointer* p = nullptr)
        : model(m), pointer(p) {}
    void ShowWindow() override {
        calls.push_back("show");
        logTickedAtShow = model.options.logAtStop;
        atShow = model;
        // Copies the changes made so far; tests that don't watch the pointer pass none, and the
        // vector stays empty.
        if (pointer) pointerAtShow = pointer->changes;
    }
    void SetListTabStops(int first, int second) override {
        calls.push_back("tabs");
        tab1 = first;
        tab2 = second;
        // The list size and the button caption date this call: a filled list means the patterns
        // are loaded, and the idle caption means no run has started yet.
        itemsAtTabStops = model.input.patterns.size();
        captionAtTabStops = ViewOf(model).cmdOnOffCaption;
    }
};

TEST(AdmitInstance, TheTwentiethCopyRunsAndTheTwentyFirstIsRefusedWithTheBox) {
    scripted::MessageBox box;
    EXPECT_TRUE(AdmitInstance(1, box));
    // The limit is inclusive: 20 is still admitted without a box, 21 is the first count refused.
    EXPECT_TRUE(AdmitInstance(20, box));
    EXPECT_TRUE(box.shown.empty());

    EXPECT_FALSE(AdmitInstance(21, box));
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text,
              text::FromUtf8("本プログラムが同時に実行できるのは\n20までです。"));
    EXPECT_EQ(box.shown[0].style, 48);
    EXPECT_EQ(box.shown[0].title, text::FromUtf8("エラー"));
}

TEST(CommandLinePattern, OnlyASlashFWithSomethingAfterItAsksForARun) {
    // Each pair is a command line and the pattern expected from it. Blanks around the pattern are
    // dropped and its letters lower-cased, so "/f" followed only by blanks leaves an empty
    // pattern, which means no run.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/F C:\\TEMP\\*.TXT", "c:\\temp\\*.txt"},
        {"/fc:\\temp\\*.txt", "c:\\temp\\*.txt"},
        {"/f    c:\\temp\\*.txt   ", "c:\\temp\\*.txt"},
        {"/F", ""},
        {"/f    ", ""},
        {"", ""},
        {"setup.exe", ""},
        {"/x /f c:\\*.ini", ""},
        {" /f c:\\*.ini", ""},  // the first two characters decide
        {"-f c:\\*.ini", ""},
        // Only single-byte letters are lower-cased; "ソ" keeps its trail byte 0x5C.
        {"/f C:\\\x83\x5C\\*.INI", "c:\\\x83\x5C\\*.ini"},
    };
    for (const auto& [line, pattern] : cases) {
        EXPECT_EQ(CommandLinePattern(line), pattern) << line;
    }
}

TEST(LoadStep, RunsInItsOrderAndStartsTheRunTheCommandLineAsksFor) {
    Machine m;
    m.tmp.File("c/TEMP/a.txt", "a");
    m.tmp.File("c/TEMP/b.txt", "b");
    // SaveLog=1 and the old pattern differ from an empty model, which lets the snapshots tell
    // whether the options and the list had been read yet.
    m.WriteSettings(
        "[Window]\r\nPosX=300\r\nPosY=200\r\n[Tolmi]\r\nSaveLog=1\r\n"
        "SearchDir1=c:\\old\\*.*\r\n");
    bool enabledAtYield = false, idleAtYield = false;
    std::string textAtYield;
    m.yield.onYield = [&] {
        // The count already includes the current yield. Only the first one is recorded, since the
        // second comes from the run itself, when the model has moved on.
        if (m.yield.count != 1) return;
        enabledAtYield = ViewOf(m.model).cmdOnOffEnabled;
        idleAtYield = m.model.session.idle;
        textAtYield = m.model.input.patternText;
    };
    RecordingWindow window(m.model, &m.pointer);

    LoadStep(m.model, m.services, window, {"C:\\TOLMI", "/F C:\\TEMP\\*.TXT"});

    EXPECT_EQ(window.calls, (std::vector<std::string>{"show", "tabs"}));
    // Shown at its stored place with the hourglass, before anything else is read.
    EXPECT_EQ(window.pointerAtShow, (std::vector<bool>{true}));
    EXPECT_EQ(window.atShow.paths.settingsPath, "C:\\TOLMI\\tolmi.ini");
    EXPECT_EQ(window.atShow.frame.left, 300);
    EXPECT_EQ(window.atShow.frame.top, 200);
    // Still empty here: of the paths, the settings file's must be known before the show, as the
    // window position comes from it.
    EXPECT_EQ(window.atShow.paths.windowsDir, "");
    EXPECT_TRUE(window.atShow.input.patterns.empty());
    EXPECT_FALSE(window.logTickedAtShow) << "options are read after the window shows";
    EXPECT_TRUE(m.model.options.logAtStop);
    EXPECT_EQ(window.tab1, 20);
    EXPECT_EQ(window.tab2, 84);
    // The single item is the stored c:\old\*.*; the command line's pattern joins the list only
    // when the run starts, making two by the end.
    EXPECT_EQ(window.itemsAtTabStops, 1u) << "the pattern list is loaded before the tab stops";
    EXPECT_EQ(window.captionAtTabStops, T().cmdWatch) << "the run starts after the tab stops";

    // The pattern was in the combo box, with the button enabled, when events were let run.
    EXPECT_EQ(textAtYield, "c:\\temp\\*.txt");
    EXPECT_TRUE(enabledAtYield);
    EXPECT_TRUE(idleAtYield);
    EXPECT_EQ(m.yield.count, 2) << "once before the run, once at its start";

    EXPECT_FALSE(m.model.session.idle);
    EXPECT_EQ(ViewOf(m.model).title, T().titleRunning + "c:\\temp\\*.txt");
    EXPECT_EQ(m.model.session.rows.size(), 2u);
    EXPECT_EQ(m.model.input.patterns,
              (std::vector<std::string>{"c:\\old\\*.*", "c:\\temp\\*.txt"}));
    EXPECT_EQ(m.model.paths.settingsPath, "C:\\TOLMI\\tolmi.ini");
    // Guards front() and back(), which need at least one change. The hourglass must go on first
    // and be off at the end.
    ASSERT_FALSE(m.pointer.changes.empty());
    EXPECT_TRUE(m.pointer.changes.front());
    EXPECT_FALSE(m.pointer.changes.back());
}

TEST(LoadStep, WithoutARunTheWindowWaitsIdleWithTheIdlePicture) {
    for (const std::string line : {"", "/f", "/f   ", "readme.txt", "/s c:\\*.ini"}) {
        Machine m;
        // The file exists, so "readme.txt" on the command line starts no run because it lacks the
        // switch, not because nothing matches.
        m.tmp.File("c/readme.txt");
        RecordingWindow window(m.model);
        LoadStep(m.model, m.services, window, {"C:\\TOLMI", line});
        EXPECT_TRUE(m.model.session.idle) << line;
        EXPECT_EQ(m.model.input.patternText, "") << line;
        EXPECT_FALSE(ViewOf(m.model).cmdOnOffEnabled) << line;
        // Events are let run only on behalf of a run, so an idle start never yields.
        EXPECT_EQ(m.yield.count, 0) << line;
        EXPECT_EQ(ViewOf(m.model).imgOnOff, Picture::Idle);
        EXPECT_EQ(ViewOf(m.model).icon, Picture::Idle);
        // With no settings file the list isn't empty but holds this one default pattern.
        EXPECT_EQ(m.model.input.patterns, (std::vector<std::string>{"c:\\windows\\*.ini"}));
    }
}

TEST(LoadStep, ALaterCopyIsOffsetAndLeavesTheSystemFilesAlone) {
    for (int count : {1, 2, 20}) {
        Machine m;
        m.tmp.File("c/CONFIG.SYS", "files=30\r\n");
        m.WriteSettings("[Window]\r\nPosX=1000\r\nPosY=2000\r\n[Tolmi]\r\nBackupFlags=1111\r\n");
        // Must be set before LoadStep, which derives both the offset and the system file ticks
        // from it.
        m.model.paths.instanceCount = count;
        RecordingWindow window(m.model);
        LoadStep(m.model, m.services, window, {"C:\\TOLMI", ""});
        // Each further copy moves by 240 both ways: copy 2 stands at 1240, 2240 and copy 20 at
        // 1000 + 19 * 240 = 5560, 6560.
        EXPECT_EQ(m.model.frame.left, 1000 + (count - 1) * 240) << count;
        EXPECT_EQ(m.model.frame.top, 2000 + (count - 1) * 240) << count;
        for (Tick tick :
             {Tick::BkupConfig, Tick::BkupAutoexec, Tick::BkupWinIni, Tick::BkupSystemIni}) {
            // BackupFlags=1111 asks for all four, yet only the first copy gets them; in later ones
            // the items are both disabled and cleared.
            EXPECT_EQ(ViewOf(m.model).Item(tick).enabled, count == 1) << count;
            EXPECT_EQ(ViewOf(m.model).Item(tick).checked, count == 1) << count;
        }
        EXPECT_EQ(m.model.paths.systemFiles[0].path.empty(), count != 1) << count;
    }
}

TEST(ClosingStep, StopsARunWithReportAndLogButNoSystemFilePrompt) {
    Machine m;
    const std::string winIni = m.tmp.File("c/WINDOWS/win.ini", "[windows]\r\nload=\r\n");
    TempDir::SetTime(winIni, 1'000'000'000);
    m.tmp.File("c/DATA/a.txt", "a");
    m.WriteSettings("[Tolmi]\r\nSaveLog=1\r\nBackupFlags=0010\r\n");
    RecordingWindow window(m.model);
    LoadStep(m.model, m.services, window, {"C:\\TOLMI", "/f c:\\data\\*.txt"});
    ASSERT_FALSE(m.model.session.idle);
    // Without this backup there would be nothing to compare at the stop, and the empty box list
    // below would prove nothing.
    ASSERT_TRUE(m.fs.OrdinaryFileExists("C:\\TOLMI\\win.BAK")) << "the run backed up WIN.INI";

    // A new time as well as new text: any other stop would now offer the editor.
    m.tmp.File("c/WINDOWS/win.ini", "[windows]\r\nload=setup.exe\r\n");
    TempDir::SetTime(winIni, 1'000'000'060);
    m.tmp.File("c/DATA/b.txt", "b");
    ClosingStep(m.model, m.services);

    ASSERT_FALSE(m.help.calls.empty());
    EXPECT_EQ(m.help.calls.front(), (std::pair<int, unsigned long>{HelpViewer::HELP_QUIT, 0}));
    EXPECT_TRUE(m.model.session.idle);
    EXPECT_TRUE(m.model.session.closing);
    // Only b.txt is listed, since a.txt did not change between start and stop.
    ASSERT_EQ(m.model.session.rows.size(), 1u);
    EXPECT_EQ(m.model.session.rows.Text(0).substr(0, 4), T().kindAdded);
    EXPECT_TRUE(m.box.shown.empty()) << "no system-file comparison while closing";
    EXPECT_TRUE(m.launcher.launches.empty());
    const std::string log = TempDir::Read(m.tmp / "c/TOLMI/TOLMILOG.TXT");
    EXPECT_NE(log.find("b.txt"), std::string::npos) << log;
    EXPECT_NE(m.Settings().find("SearchDir1=c:\\data\\*.txt"), std::string::npos) << m.Settings();
}

// An uninstaller removed every matching file: closing the window still gives the run its
// report and its log entry.
TEST(ClosingStep, ARunWhoseFilesAreAllGoneIsReportedAndLogged) {
    Machine m;
    m.tmp.File("c/DATA/a.txt", "a");
    m.WriteSettings("[Tolmi]\r\nSaveLog=1\r\n");
    RecordingWindow window(m.model);
    LoadStep(m.model, m.services, window, {"C:\\TOLMI", "/f c:\\data\\*.txt"});
    // Removed after the load step, so the run has recorded a file that the stop can no longer
    // find.
    std::filesystem::remove(m.tmp / "c/DATA/a.txt");

    ClosingStep(m.model, m.services);

    EXPECT_TRUE(m.model.session.idle);
    std::string log = TempDir::Read(m.tmp / "c/TOLMI/TOLMILOG.TXT");
    // A log row is indented by two spaces, then holds the kind, the name and the time parted by
    // tabs; the time is left out of the check.
    EXPECT_NE(log.find("  " + T().kindDeleted + "\ta.txt\t"), std::string::npos) << log;
    EXPECT_NE(m.Settings().find("SearchDir1=c:\\data\\*.txt"), std::string::npos) << m.Settings();
}

// A copy killed while it appended to the log left half an entry; the next start takes it
// back before anything else is written.
TEST(LoadStep, HalfALogEntryLeftByAKilledCopyIsTakenBack) {
    Machine m;
    const std::string whole =
        "07/14(Fri) 09:05 - 07/14(Fri) 10:30\r\n" + std::string(78, '-') + "\r\n";
    m.tmp.File("c/TOLMI/TOLMILOG.TXT", whole + "07/15(Sat) 08:00 - 07/15(Sat) 08:01\r\n  ha");
    // The marker beside the log holds the log's length before the append began, as decimal text:
    // here 37 bytes of heading and 80 of dashes, so 117. The start cuts the log back to that
    // length.
    m.tmp.File("c/TOLMI/.TOLMILOG.TXT.append", std::to_string(whole.size()) + "\n");
    RecordingWindow window(m.model);

    LoadStep(m.model, m.services, window, {"C:\\TOLMI", ""});

    EXPECT_EQ(TempDir::Read(m.tmp / "c/TOLMI/TOLMILOG.TXT"), whole);
    // The marker has to go as well, or it would still name the old length once new entries have
    // been appended.
    EXPECT_FALSE(std::filesystem::exists(m.tmp / "c/TOLMI/.TOLMILOG.TXT.append"));
}

TEST(LoadStep, AWindowClosedWhileItIsFirstPaintedStartsNoRun) {
    Machine m;
    m.tmp.File("c/TEMP/a.txt", "a");
    // Closes the window from inside the yield LoadStep makes just before the run, so the load step
    // has to notice the close when control returns to it.
    m.yield.onYield = [&] { ClosingStep(m.model, m.services); };
    RecordingWindow window(m.model);

    LoadStep(m.model, m.services, window, {"C:\\TOLMI", "/f c:\\temp\\*.txt"});

    EXPECT_TRUE(m.model.session.idle);
    EXPECT_TRUE(m.model.session.rows.empty());
    EXPECT_EQ(ViewOf(m.model).title, T().title);
    // A second yield would come from the start of the run, so a count of one shows the run was
    // never entered.
    EXPECT_EQ(m.yield.count, 1);
    // Closing again does nothing more.
    ClosingStep(m.model, m.services);
    // Two closes but one help call: the second ClosingStep stops before it reaches the help
    // viewer.
    EXPECT_EQ(m.help.calls.size(), 1u);
    EXPECT_FALSE(m.pointer.changes.back());
}

TEST(ClosingStep, WhileIdleOnlyQuitsHelpAndWritesTheSettings) {
    Machine m;
    m.tmp.File("c/DATA/a.txt", "a");
    RecordingWindow window(m.model);
    LoadStep(m.model, m.services, window, {"C:\\TOLMI", ""});
    // Changed after loading, so BreakIcon=1 in the file can only come from the save at close.
    m.model.options.minimizeWhileRunning = true;
    ClosingStep(m.model, m.services);
    EXPECT_EQ(m.help.calls,
              (std::vector<std::pair<int, unsigned long>>{{HelpViewer::HELP_QUIT, 0}}));
    // Stays false because there was no run to stop; closing during a run leaves it true.
    EXPECT_FALSE(m.model.session.closing);
    EXPECT_NE(m.Settings().find("BreakIcon=1"), std::string::npos) << m.Settings();
}

// Settings that cannot be written at close (no directory to write them to, a directory
// that refuses them) are named once with the reason; the closing still completes.
TEST(ClosingStep, SettingsThatCannotBeSavedAreToldOnce) {
    struct Case {
        const char* name;
        std::string programDir;
        const char* reason;
    };
    // Three different failures, each with its own reason text: a plain file standing where the
    // directory should be, a path that doesn't exist, and a directory that refuses writing.
    const Case cases[] = {
        {"no directory at all", "C:\\TOLMI\\plain", "パスが見つかりません"},
        {"a directory that is gone", "C:\\GONE", "ファイルまたはディレクトリが見つかりません"},
        {"a directory that cannot be written", "C:\\LOCKED", "アクセスが拒否されました"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        m.tmp.File("c/TOLMI/plain", "not a directory");
        // Reported as a failure instead of being passed over, so a host that can't set up the
        // locked directory doesn't look like a pass.
        if (!m.tmp.MakeUnwritable(m.tmp.Dir("c/LOCKED"))) {
            ADD_FAILURE() << "this host cannot make a directory that cannot be written";
            continue;
        }
        RecordingWindow window(m.model);
        LoadStep(m.model, m.services, window, {c.programDir, ""});
        m.model.options.logAtStop = true;
        ClosingStep(m.model, m.services);
        ASSERT_EQ(m.box.shown.size(), 1u);
        EXPECT_EQ(m.box.shown[0].text, text::FromUtf8("設定を保存できませんでした:\n") +
                                           m.model.paths.settingsPath + "\n" +
                                           text::FromUtf8(c.reason));
        EXPECT_EQ(m.box.shown[0].style, mb::kOk + mb::kIconExclamation);
        // The failed save must not hold the window open: the session still ends as closed.
        EXPECT_TRUE(m.model.session.closed);
    }
    // Saved settings are not mentioned.
    Machine m;
    RecordingWindow window(m.model);
    LoadStep(m.model, m.services, window, {"C:\\TOLMI", ""});
    ClosingStep(m.model, m.services);
    EXPECT_TRUE(m.box.shown.empty());
    // The machine began without a settings file, and the close writes one even though no option
    // was changed.
    EXPECT_NE(m.Settings().find("SaveLog=0"), std::string::npos);
}

}  // namespace
}  // namespace tolmi
