// The window's run around an installer, on the scripted Wine: the run starts and stops as
// the button makes it, the wait runs on a thread of its own and hands its end back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "app/InstallerRun.h"
#include "app/InstallerView.h"
#include "app/WindowCommands.h"
#include "app/WindowView.h"
#include "monitor/Texts.h"
#include "platform/scripted/ScriptedWine.h"
#include "tests/Japanese.h"
#include "tests/ScopedEnv.h"
#include "tests/StandInScript.h"
#include "tests/TempDir.h"
#include "tests/TestMachine.h"

namespace tolmi {
namespace {

using namespace std::chrono_literals;
using testing::J;
using testing::ScopedEnv;
using testing::TempDir;

const std::string kPattern = "c:\\windows\\*.ini";

// Counts the wakes of the waiting thread, for a test to wait on.
class Wakes {
  public:
    void operator()() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count_;
        changed_.notify_all();
    }
    // Whether `n` wakes came; a wait that never ends fails after a generous time, never a
    // verdict on a loaded machine.
    bool AtLeast(int n) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 60s, [&] { return count_ >= n; });
    }
    int Count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

// A window's model on a temporary drive C, with a stand-in `wine` on PATH so that an .exe
// or .msi can be chosen, and the scripted program runner and wineserver behind the step.
struct Machine : testing::TestMachine {
    std::string bin = tmp.Dir("bin");
    ScopedEnv path{"PATH", bin + ":/usr/bin:/bin"};
    ScopedEnv prefixEnv{"WINEPREFIX", tmp.Dir("prefix")};
    scripted::ProgramRunner runner;
    scripted::WineServer wine;
    Wakes wakes;
    InstallerRun installer{runner, wine, [this] { wakes(); }};

    Machine() {
        testing::StandInScript(bin + "/wine", "exit 0");
        tmp.File("c/WINDOWS/WIN.INI", "[windows]\r\n");
        tmp.Dir("c/TOLMI");
        model.paths.logFilePath = "C:\\TOLMI\\TOLMI.LOG";
        model.options.logAtStop = true;
        model.input.patternText = kPattern;
    }
    std::string Installer(const std::string& name) {
        return tmp.File("setup/" + name, "MZ");
    }
    void Start(const std::string& hostFile, const std::string& arguments = "") {
        installer.Start(model, services, hostFile, arguments);
    }
    // Waits for the waiting thread's end, then finishes on this thread.
    InstallerRun::Finished WokenFinish(int wake = 1) {
        EXPECT_TRUE(wakes.AtLeast(wake)) << "the wait never ended";
        return installer.Finish(model, services);
    }
    std::string StatusLine() const { return ViewOf(model).statusLine; }
    std::string Log() const { return TempDir::Read(tmp / "c/TOLMI/TOLMI.LOG"); }
};

// Each kind of file runs its own way, on the prefix, and only what runs through Wine waits
// for the prefix's wineserver before the stop.
TEST(InstallerRunTest, EachFileRunsItsWayAndWineFilesSettleOnThePrefix) {
    struct Case {
        const char* name;
        std::string arguments;
        bool throughWine;
        std::vector<std::string> after;  // the arguments after the program
    };
    const std::vector<Case> cases = {
        {"setup.exe", "/S", true, {"@", "/S"}},
        {"SETUP.MSI", "/qn \"TARGET=c:\\a b\"", true, {"msiexec", "/i", "@", "/qn", "TARGET=c:\\a b"}},
        {"install.sh", "--yes", false, {"--yes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        const std::string file = m.Installer(c.name);
        if (!c.throughWine) ::chmod(file.c_str(), 0755);
        m.Start(file, c.arguments);
        ASSERT_EQ(m.runner.started.size(), 1u);
        const ProgramCommand& run = m.runner.started[0];
        EXPECT_EQ(run.program, c.throughWine ? m.bin + "/wine" : file);
        std::vector<std::string> after = c.after;
        for (std::string& a : after)
            if (a == "@") a = file;
        EXPECT_EQ(run.arguments, after);
        ASSERT_TRUE(run.winePrefix.has_value());
        EXPECT_EQ(run.winePrefix->dir(), m.tmp / "prefix");
        EXPECT_EQ(run.workingDirectory, m.tmp / "setup");

        EXPECT_EQ(m.WokenFinish(), InstallerRun::Finished::Done);
        EXPECT_TRUE(m.model.session.idle);
        EXPECT_EQ(m.wine.calls, c.throughWine
                                    ? std::vector<std::string>{"WaitForEnd " + (m.tmp / "prefix")}
                                    : std::vector<std::string>{});
        EXPECT_TRUE(m.box.shown.empty());
    }
}

// The program's changes are the report of a run that stops by itself; its exit status is
// shown in the status line, never among the rows, in the log or on the clipboard.
TEST(InstallerRunTest, TheRunStopsAfterTheProgramAndItsStatusStandsBesideTheRows) {
    Machine m;
    m.runner.waits = {ProgramWait{ProgramWait::Outcome::Ended, {ProgramEnd::Kind::Exited, 7}}};
    WaitStopper ends;
    m.runner.endsWhen = &ends;
    m.Start(m.Installer("setup.exe"));
    ASSERT_FALSE(m.model.session.idle);
    EXPECT_EQ(m.model.input.patterns, std::vector<std::string>{kPattern}) << "the button's start";

    // While it runs: the wait in the status line, 待つのをやめる shown, no second start.
    WindowView view = ViewOf(m.model);
    EXPECT_EQ(view.statusLine, J("インストーラの終了を待っています..."));
    EXPECT_TRUE(view.cmdStopWaitingVisible);
    EXPECT_FALSE(view.mnuRunInstaller.enabled);
    EXPECT_EQ(view.cmdOnOffCaption, T().cmdStop);
    EXPECT_EQ(m.installer.Finish(m.model, m.services), InstallerRun::Finished::Nothing)
        << "a finish before the wake leaves the wait alone";
    EXPECT_FALSE(m.model.session.idle);

    m.tmp.File("c/WINDOWS/NEW.INI", "x");
    ends.Stop();
    EXPECT_EQ(m.WokenFinish(), InstallerRun::Finished::Done);
    ASSERT_TRUE(m.model.session.idle);
    ASSERT_EQ(m.model.session.rows.size(), 1u);
    EXPECT_EQ(m.model.session.rows.Texts()[0].rfind(T().kindAdded + "\tnew.ini\t", 0), 0u);
    view = ViewOf(m.model);
    EXPECT_EQ(view.statusLine, J("インストーラの終了コード: 7"));
    EXPECT_FALSE(view.cmdStopWaitingVisible);
    EXPECT_TRUE(view.mnuRunInstaller.enabled);

    CopyToClipboard(m.model, m.services);
    ASSERT_TRUE(m.clipboard.text.has_value());
    EXPECT_EQ(m.clipboard.text->find(J("終了コード")), std::string::npos);
    EXPECT_NE(m.Log().find("new.ini"), std::string::npos) << m.Log();
    EXPECT_EQ(m.Log().find(J("終了コード")), std::string::npos);

    // The next start's rows have nothing to do with it.
    ToggleMonitoring(m.model, m.services);
    EXPECT_EQ(ViewOf(m.model).statusLine, "");
}

// 待つのをやめる ends only the wait: the run stays open and the program runs on; the
// button's own stop during the wait ends the run, and the program's end later stops nothing.
TEST(InstallerRunTest, GivingUpTheWaitOrStoppingTheRunLeavesTheOtherAlone) {
    {
        SCOPED_TRACE("待つのをやめる");
        Machine m;
        WaitStopper ends;
        m.runner.endsWhen = &ends;
        m.Start(m.Installer("setup.exe"));
        ASSERT_TRUE(InstallerWaitShown(m.model));
        m.installer.GiveUpWaiting(m.model);
        EXPECT_FALSE(ViewOf(m.model).cmdStopWaitingVisible);
        EXPECT_EQ(m.WokenFinish(), InstallerRun::Finished::Done);
        EXPECT_FALSE(m.model.session.idle);
        EXPECT_EQ(m.runner.kills, 0);
        EXPECT_TRUE(m.wine.calls.empty()) << "no settling after a given-up wait";
        EXPECT_EQ(ViewOf(m.model).statusLine, J("インストーラの終了を待つのをやめました"));
        EXPECT_EQ(ViewOf(m.model).cmdOnOffCaption, T().cmdStop);
        ToggleMonitoring(m.model, m.services);
        EXPECT_TRUE(m.model.session.idle);
        EXPECT_EQ(ViewOf(m.model).statusLine, "");
    }
    {
        SCOPED_TRACE("the button stops the run during the wait");
        Machine m;
        WaitStopper ends;
        m.runner.endsWhen = &ends;
        m.Start(m.Installer("setup.exe"));
        ToggleMonitoring(m.model, m.services);
        ASSERT_TRUE(m.model.session.idle);
        const std::uint64_t report = m.model.session.rows.RowsGeneration();
        WindowView view = ViewOf(m.model);
        EXPECT_FALSE(view.cmdStopWaitingVisible);
        EXPECT_EQ(view.statusLine, "");
        EXPECT_TRUE(view.mnuRunInstaller.enabled);
        // A new run of the button's before the program ends is left alone by it.
        ToggleMonitoring(m.model, m.services);
        ASSERT_FALSE(m.model.session.idle);
        ends.Stop();
        EXPECT_EQ(m.WokenFinish(), InstallerRun::Finished::Done);
        EXPECT_FALSE(m.model.session.idle);
        EXPECT_NE(m.model.session.rows.RowsGeneration(), report);
        EXPECT_EQ(ViewOf(m.model).statusLine, "");
    }
}

// A start or stop under way defers the finish; the window's closing gives the wait up.
TEST(InstallerRunTest, TheFinishWaitsForAPressAndTheEndGivesTheWaitUp) {
    Machine m;
    WaitStopper ends;
    m.runner.endsWhen = &ends;
    m.Start(m.Installer("setup.exe"));
    ends.Stop();
    ASSERT_TRUE(m.wakes.AtLeast(1));
    m.model.session.busy = true;
    EXPECT_EQ(m.installer.Finish(m.model, m.services), InstallerRun::Finished::Later);
    EXPECT_FALSE(m.model.session.idle);
    m.model.session.busy = false;
    EXPECT_EQ(m.installer.Finish(m.model, m.services), InstallerRun::Finished::Done);
    EXPECT_TRUE(m.model.session.idle);
    EXPECT_EQ(m.installer.Finish(m.model, m.services), InstallerRun::Finished::Nothing);

    Machine g;
    WaitStopper never;
    g.runner.endsWhen = &never;
    {
        InstallerRun gone(g.runner, g.wine, [&] { g.wakes(); });
        gone.Start(g.model, g.services, g.Installer("setup.exe"), "");
        ASSERT_TRUE(gone.Waiting());
    }
    EXPECT_EQ(g.wakes.Count(), 1) << "the wait ended with its owner";
    EXPECT_EQ(g.runner.kills, 0);
}

// What cannot run is said in a box, and no run is left open behind it.
TEST(InstallerRunTest, WhatCannotRunIsSaidAndLeavesNoRunOpen) {
    struct Case {
        const char* what;
        const char* file;        // under setup/, made when it ends in ".exe"
        std::string runnerError;  // the program cannot start
        std::string said;         // in the box, after the first line
        std::size_t started;
    };
    const std::vector<Case> cases = {
        {"no such file", "gone.bin", "", J(": プログラムが見つかりません"), 0},
        {"not executable", "readme.txt", "", J(": 実行できるファイルではありません"), 0},
        {"the program cannot start", "setup.exe", J("起動できません"), J("起動できません"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        m.runner.error = c.runnerError;
        std::string file = m.tmp / ("setup/" + std::string(c.file));
        if (std::string(c.file) != "gone.bin") m.Installer(c.file);
        m.Start(file);
        EXPECT_EQ(m.runner.started.size(), c.started);
        ASSERT_EQ(m.box.shown.size(), 1u);
        EXPECT_EQ(m.box.shown[0].text.rfind(J("インストーラを実行できません:\n"), 0), 0u)
            << m.box.shown[0].text;
        EXPECT_NE(m.box.shown[0].text.find(c.said), std::string::npos) << m.box.shown[0].text;
        EXPECT_TRUE(m.model.session.idle);
        EXPECT_FALSE(m.installer.Waiting());
        EXPECT_EQ(ViewOf(m.model).statusLine, "");
    }
}

// Each end of the program has its words; a stop without the wineserver known to have
// ended says so.
TEST(InstallerRunTest, EachEndHasItsNotice) {
    struct Case {
        ProgramEnd end;
        WineServerWait settled;
        std::string line;
    };
    const std::string sep = T().noticeSeparator;
    const std::vector<Case> cases = {
        {{ProgramEnd::Kind::Exited, 0}, WineServerWait::Ended, J("インストーラの終了コード: 0")},
        {{ProgramEnd::Kind::Signalled, 9}, WineServerWait::Ended,
         J("インストーラを終了させたシグナル: 9")},
        {{ProgramEnd::Kind::Unknown, 0}, WineServerWait::Ended,
         J("インストーラは終了しました (終了コードは分かりません)")},
        {{ProgramEnd::Kind::Exited, 1}, WineServerWait::TimedOut,
         J("インストーラの終了コード: 1") + sep +
             J("wineserver の終了を確かめられないまま中止しました。"
               "レジストリの変更が含まれていないことがあります")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Machine m;
        m.runner.waits = {ProgramWait{ProgramWait::Outcome::Ended, c.end}};
        m.wine.waits = {c.settled};
        m.Start(m.Installer("setup.msi"));
        EXPECT_EQ(m.WokenFinish(), InstallerRun::Finished::Done);
        EXPECT_TRUE(m.model.session.idle);
        EXPECT_EQ(m.StatusLine(), c.line);
    }
}

// The item is offered as the button offers a start: idle, a pattern typed, no press under way.
TEST(InstallerRunTest, TheItemIsOfferedWhileIdleWithAPattern) {
    struct Case {
        const char* what;
        std::string pattern;
        bool idle, busy, closed;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {"idle", kPattern, true, false, false, true},
        {"no pattern", "  ", true, false, false, false},
        {"running", kPattern, false, false, false, false},
        {"a press under way", kPattern, true, true, false, false},
        {"closed", kPattern, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindowModel model;
        model.input.patternText = c.pattern;
        model.session.idle = c.idle;
        model.session.busy = c.busy;
        model.session.closed = c.closed;
        EXPECT_EQ(ViewOf(model).mnuRunInstaller.enabled, c.enabled);
    }
}

}  // namespace
}  // namespace tolmi
