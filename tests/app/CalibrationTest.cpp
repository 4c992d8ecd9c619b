#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <QStandardPaths>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/Calibration.h"
#include "app/CalibrationExcludes.h"
#include "app/Environment.h"
#include "app/MonitoringRun.h"
#include "monitor/Services.h"
#include "monitor/Texts.h"
#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/HostProgramRunner.h"
#include "platform/HostWineServer.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "platform/WaitStopper.h"
#include "platform/scripted/Scripted.h"
#include "platform/scripted/ScriptedWine.h"
#include "store/RunStore.h"
#include "store/StoreServices.h"
#include "tests/ScopedEnv.h"
#include "tests/StandInScript.h"
#include "tests/TempDir.h"
#include "tests/TestMachine.h"
#include "tests/TestInstallers.h"

namespace tolmi {
namespace {

using namespace std::chrono_literals;
using testing::LocalTime;
using testing::ScopedEnv;
using testing::StandInScript;
using testing::TempDir;
using End = CalibrationResult::End;

const std::int64_t kOld = LocalTime(1995, 7, 14, 9, 5, 7);

std::string Excludes(const std::vector<CandidateExclude>& candidates) {
    std::string out;
    for (const CandidateExclude& c : candidates) {
        out += (c.ticked ? "[x] " : "[ ] ") + text::ToUtf8(c.exclude) + " " +
               std::to_string(c.rows) + "\n";
    }
    return out;
}

// A Wine prefix made by hand in a temporary directory (dosdevices\c: leading to drive_c),
// the drive table read from it as the program reads it, the run store and the program's
// files in C:\TOLMI, scripted boxes. The window's model has a stopped run of its own in the
// store, which a calibration must leave as it is.
struct Prefix : testing::MachineDir, testing::Machine {
    Prefix() : Machine(Layout(tmp), tmp.Dir("prefix/drive_c/tolmi")) {
        clock.now = LocalTime(2024, 3, 1, 14, 2, 0);
        FormProgramDirectory(model, "C:\\TOLMI");
        model.paths.logFilePath = "C:\\TOLMI\\TOLMILOG.TXT";
        model.options.logAtStop = true;
        for (const char* f : {"windows/win.ini", "windows/temp/a.tmp", "windows/system/x.drv"})
            Old("prefix/drive_c/" + std::string(f));
        for (const char* reg : {"system.reg", "user.reg", "userdef.reg"}) Old("prefix/" + std::string(reg));
    }
    std::string Old(const std::string& rel) {
        const std::string path = tmp.File(rel, "old");
        TempDir::SetTime(path, kOld);
        return path;
    }
    // A real run of the window, started and stopped, kept in the store.
    void WindowRun(const std::string& field, const std::function<void()>& between = {}) {
        model.input.patternText = field;
        ToggleMonitoring(model.session, model.options, model.paths, field, services);
        ASSERT_FALSE(model.session.idle);
        if (between) between();
        ToggleMonitoring(model.session, model.options, model.paths, field, services);
        ASSERT_TRUE(model.session.idle);
    }
    std::string Log() const { return tmp / "prefix/drive_c/tolmi/TOLMILOG.TXT"; }

    std::string prefix = tmp.Dir("prefix");
    MainWindowModel model;

  private:
    static DriveTable Layout(const TempDir& tmp) {
        tmp.Dir("prefix/drive_c/windows");
        tmp.Dir("prefix/dosdevices");
        std::filesystem::create_directory_symlink("../drive_c", tmp / "prefix/dosdevices/c:");
        return *DriveTable::FromWinePrefix(tmp / "prefix");
    }
};

// Stand-ins for wine and wineserver first on PATH: the no-op writes what Wine writes on its
// own (a stamp in user.reg, files in the Windows directory's temp), each call recorded.
struct StandInWine {
    TempDir bin;
    std::string calls = bin / "calls";
    std::deque<ScopedEnv> env;

    StandInWine() {
        StandInScript(bin / "wine",
                      "echo \"wine $* $WINEPREFIX\" >> '" + calls + "'\n"
                      "printf 'stamp' > \"$WINEPREFIX/user.reg\"\n"
                      "for f in b c d; do printf x > \"$WINEPREFIX/drive_c/windows/temp/$f.tmp\"; done\n"
                      "printf new > \"$WINEPREFIX/drive_c/windows/win.ini\"");
        StandInScript(bin / "wineserver", "echo \"wineserver $* $WINEPREFIX\" >> '" + calls + "'");
        const char* path = std::getenv("PATH");
        env.emplace_back("PATH", bin.path() + ":" + (path ? path : "/usr/bin:/bin"));
    }
};

// On a host whose drives come from a Wine prefix the calibration starts Wine's no-op on that
// prefix and waits for its wineserver; what the no-op changed is offered, ticked, but for
// the registry file; the run store's run, the window's rows and the log stay as they were,
// and the report is kept beside the store, flagged.
TEST(CalibrationTest, WinesNoOpOnThePrefixIsWatchedAndItsChangesOffered) {
    Prefix p;
    const std::string field = "c:\\windows\\**\\*";
    p.WindowRun(field);
    const std::string logBefore = TempDir::Read(p.Log());
    const std::vector<std::string> windowRows = p.model.session.rows.Texts();
    ASSERT_EQ(p.store.Load().state, StoreState::Stopped);
    const std::string manifest = TempDir::Read(p.store.ManifestPath());

    StandInWine wine;
    std::optional<CalibrationAction> action = WineCalibration(p.fs.Drives());
    ASSERT_TRUE(action);
    ASSERT_TRUE(action->noOp);
    EXPECT_EQ(action->noOp->program, wine.bin / "wine");
    EXPECT_EQ(action->noOp->arguments, (std::vector<std::string>{"cmd", "/c", "exit"}));
    ASSERT_TRUE(action->settling.prefix);
    EXPECT_EQ(action->settling.prefix->dir(), p.prefix);

    HostProgramRunner runner;
    HostWineServer server(runner, wine.bin.Dir("tmp"));
    Calibration calibration(runner, server);
    ASSERT_TRUE(calibration.Start(p.model, p.services, *action));
    calibration.Wait();
    const CalibrationResult r = calibration.Finish(p.files);
    ASSERT_EQ(r.end, End::Done) << text::ToUtf8(p.box.shown.empty() ? "" : p.box.shown.back().text);
    EXPECT_EQ(TempDir::Read(wine.calls),
              "wine cmd /c exit " + p.prefix + "\nwineserver -w " + p.prefix + "\n");
    EXPECT_EQ(r.rows, 4u);
    EXPECT_EQ(Excludes(r.candidates), "[x] win.ini 1\n[x] temp\\ 3\n") << "in the rows' order";
    EXPECT_EQ(r.scope, "c:\\windows\\");
    EXPECT_EQ(r.excludeFile, p.tmp / "prefix/drive_c/tolmi/exclude.txt");

    // Kept beside the store, flagged; never in the store, the window or the log.
    EXPECT_EQ(r.reportDir, p.tmp / "prefix/drive_c/tolmi/calibration");
    EXPECT_TRUE(r.reportError.empty()) << text::ToUtf8(r.reportError);
    const std::string json = TempDir::Read(r.reportDir + "/report.json");
    EXPECT_NE(json.find("\"calibration\":true"), std::string::npos) << json;
    EXPECT_NE(json.find("temp\\\\d.tmp"), std::string::npos) << json;
    EXPECT_NE(TempDir::Read(r.reportDir + "/report.txt").find(T().kindAdded + "\ttemp\\d.tmp"),
              std::string::npos);
    EXPECT_EQ(TempDir::Read(p.Log()), logBefore);
    EXPECT_EQ(TempDir::Read(p.store.ManifestPath()), manifest);
    EXPECT_EQ(p.model.session.rows.Texts(), windowRows);
    EXPECT_TRUE(p.model.session.idle);

    // The user's ticks are what is kept, under the field's scope; the next run of the field
    // no longer sees the noise.
    std::string error;
    ASSERT_TRUE(SaveCalibrationExcludes(r.excludeFile, r.scope, r.candidates, p.files, &error))
        << text::ToUtf8(error);
    EXPECT_EQ(TempDir::Read(r.excludeFile), "[c:\\windows\\]\r\nwin.ini\r\ntemp\\\r\n");
    p.WindowRun(field, [&p] {
        p.tmp.File("prefix/drive_c/windows/temp/e.tmp", "e");
        p.tmp.File("prefix/drive_c/windows/win.ini", "newer");
    });
    EXPECT_TRUE(p.model.session.rows.empty()) << ::testing::PrintToString(p.model.session.rows.Texts());
}

// Without a Wine prefix behind the drives, or without Wine, there is no no-op to run: the
// calibration idles the time the user chose, and starts no program.
TEST(CalibrationTest, WithoutAPrefixOrWineTheCalibrationIdles) {
    {
        TempDir tmp;
        EXPECT_FALSE(WineCalibration(tmp.Drives())) << "a drive file has no prefix";
    }
    {
        Prefix p;
        TempDir empty;
        ScopedEnv path("PATH", empty.path());
        EXPECT_FALSE(WineCalibration(p.fs.Drives())) << "no wine along PATH";
    }
    const CalibrationAction idle = IdleCalibration(7s);
    EXPECT_FALSE(idle.noOp);
    EXPECT_FALSE(idle.settling.prefix);
    EXPECT_EQ(idle.settling.time, 7s);
}

// Each way a calibration ends, on stand-ins: what it proposes, which programs it started,
// and that it never leaves a run of its own open or anything kept.
TEST(CalibrationTest, EachEndOfACalibration) {
    struct Case {
        const char* what;
        std::string field;
        bool wine;            // Wine's no-op, else an idle time
        std::string runnerError;
        bool stopFirst;       // the user stops the wait
        End end;
        std::size_t started;  // programs started
        std::size_t boxes;
    };
    const std::vector<Case> cases = {
        {"idle, nothing changes", "c:\\windows\\**\\*", false, "", false, End::Done, 0, 0},
        {"a field of excludes only", "!*.tmp;!*.log", false, "", false, End::NotStarted, 0, 1},
        {"nothing matches", "c:\\windows\\**\\*.none", true, "", false, End::NoFiles, 0, 0},
        {"the no-op cannot start", "c:\\windows\\**\\*", true, "no wine", false,
         End::ProgramFailed, 1, 0},
        {"the wait is given up", "c:\\windows\\**\\*", true, "", true, End::GivenUp, 1, 0},
        {"the idle time is given up", "c:\\windows\\**\\*", false, "", true, End::GivenUp, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefix p;
        p.model.input.patternText = c.field;
        scripted::ProgramRunner runner;
        runner.error = c.runnerError;
        scripted::WineServer server;
        CalibrationAction action = IdleCalibration(c.stopFirst ? 3600s : 0s);
        if (c.wine) {
            action.noOp = ProgramCommand{"/usr/bin/wine", {"cmd", "/c", "exit"}, {}, std::nullopt};
            action.settling.prefix = WinePrefix(p.prefix);
        }
        Calibration calibration(runner, server);
        const bool started = calibration.Start(p.model, p.services, action);
        WaitStopper stopper;
        if (c.stopFirst) stopper.Stop();
        if (started) calibration.Wait(&stopper);
        const CalibrationResult r = calibration.Finish(p.files);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(runner.started.size(), c.started);
        EXPECT_EQ(p.box.shown.size(), c.boxes);
        EXPECT_TRUE(r.candidates.empty());
        EXPECT_EQ(r.reportDir.empty(), c.end != End::Done);
        EXPECT_FALSE(std::filesystem::exists(p.Log())) << "a calibration is never logged";
        EXPECT_EQ(p.store.Load().state, StoreState::Empty) << "nor kept in the store";
        if (c.end == End::ProgramFailed) {
            EXPECT_EQ(r.programError, "no wine");
        }
    }
}

// What changes while the machine idles is the calibration's report; the time is waited for
// on the wait's own thread, and a stop from another thread ends it at once.
TEST(CalibrationTest, WhatChangesWhileIdlingIsOfferedAndAStopEndsTheIdleTime) {
    Prefix p;
    p.model.input.patternText = "c:\\windows\\**\\*";
    scripted::ProgramRunner runner;
    scripted::WineServer server;
    Calibration calibration(runner, server);
    ASSERT_TRUE(calibration.Start(p.model, p.services, IdleCalibration(3600s)));
    p.tmp.File("prefix/drive_c/windows/system/new.drv", "n");
    WaitStopper stopper;
    std::thread waiter([&] { calibration.Wait(&stopper); });
    stopper.Stop();
    waiter.join();
    EXPECT_EQ(calibration.Finish(p.files).end, End::GivenUp);

    Calibration again(runner, server);
    ASSERT_TRUE(again.Start(p.model, p.services, IdleCalibration(0s)));
    p.tmp.File("prefix/drive_c/windows/system/newer.drv", "n");
    again.Wait();
    const CalibrationResult r = again.Finish(p.files);
    ASSERT_EQ(r.end, End::Done);
    EXPECT_EQ(Excludes(r.candidates), "[x] system\\newer.drv 1\n");
    EXPECT_TRUE(runner.started.empty());
    EXPECT_TRUE(server.calls.empty());
}

// A prefix's registry files never stand for their directory, however many of them changed:
// the directory would take the whole prefix out of the walk.
TEST(CalibrationTest, RegistryFilesNeverStandForThePrefix) {
    Prefix p;
    for (const char* reg : {"system.reg", "user.reg", "userdef.reg"})
        p.Old("prefix/drive_c/p/" + std::string(reg));
    scripted::ProgramRunner runner;
    scripted::WineServer server;
    Calibration calibration(runner, server);
    p.model.input.patternText = "c:\\**\\*.reg";
    ASSERT_TRUE(calibration.Start(p.model, p.services, IdleCalibration(0s)));
    for (const char* reg : {"system.reg", "user.reg", "userdef.reg"})
        p.tmp.File("prefix/drive_c/p/" + std::string(reg), "stamps");
    calibration.Wait();
    const CalibrationResult r = calibration.Finish(p.files);
    ASSERT_EQ(r.end, End::Done);
    EXPECT_EQ(Excludes(r.candidates), "[ ] p\\userdef.reg 1\n[ ] p\\user.reg 1\n[ ] p\\system.reg 1\n");
}

// A calibration on a real prefix made by wineboot: Wine's own no-op, the wait for its
// wineserver, and what Wine rewrites on every start offered without the registry ticked.
TEST(CalibrationTest, OnARealWinePrefix) {
    for (const char* tool : {"wine", "wineserver", "wineboot"}) {
        if (!testing::HaveTool(tool))
            GTEST_SKIP() << tool << " is not installed: the stand-in tests cover the calibration";
    }
    TempDir dir;
    std::deque<ScopedEnv> env;
    env.emplace_back("HOME", dir.Dir("home"));
    env.emplace_back("WINEPREFIX", dir / "not-this-prefix");
    env.emplace_back("WINEDEBUG", "-all");
    env.emplace_back("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d");
    const WinePrefix prefix(dir / "prefix");
    HostProgramRunner runner;
    HostWineServer server(runner);
    ProgramCommand boot;
    boot.program = QStandardPaths::findExecutable(QStringLiteral("wineboot")).toStdString();
    boot.arguments = {"-i"};
    boot.winePrefix = prefix;
    boot.outputToStandardError = true;
    ProgramStart started = runner.Start(boot);
    ASSERT_TRUE(started.program) << text::ToUtf8(started.error);
    ASSERT_EQ(started.program->Wait(180s, nullptr).end, ProgramEnd{});
    ASSERT_EQ(server.WaitForEnd(prefix, 60s, nullptr), WineServerWait::Ended);

    std::optional<DriveTable> drives = DriveTable::FromWinePrefix(prefix.dir());
    ASSERT_TRUE(drives);
    testing::Machine m(*drives);
    MainWindowModel model;
    FormProgramDirectory(model, m.fs.Drives().ToDosPath(dir.Dir("tolmi")));
    model.input.patternText =
        "c:\\windows\\**\\*.ini;" + m.fs.Drives().ToDosPath(prefix.dir()) + "\\*.reg";

    std::optional<CalibrationAction> action = WineCalibration(m.fs.Drives());
    ASSERT_TRUE(action && action->noOp && action->settling.prefix);
    Calibration calibration(runner, server);
    ASSERT_TRUE(calibration.Start(model, m.services, *action));
    calibration.Wait();
    const CalibrationResult r = calibration.Finish(m.files);
    EXPECT_FALSE(server.IsRunning(prefix)) << "the wineserver was waited for";
    ASSERT_EQ(r.end, End::Done) << text::ToUtf8(m.box.shown.empty() ? "" : m.box.shown.back().text);
    std::size_t registry = 0;
    for (const CandidateExclude& c : r.candidates) {
        if (c.exclude.size() > 4 && c.exclude.compare(c.exclude.size() - 4, 4, ".reg") == 0) {
            ++registry;
            EXPECT_FALSE(c.ticked) << c.exclude;
        }
    }
    EXPECT_GE(registry, 1u) << "Wine rewrites its registry files at every start:\n"
                            << Excludes(r.candidates);
    EXPECT_NE(TempDir::Read(r.reportDir + "/report.json").find("\"calibration\":true"),
              std::string::npos);
    if (server.IsRunning(prefix)) server.End(prefix, 60s);
    // Debian's Wine leaves the prefix's private server directory in /tmp behind it.
    const std::string name = TempDir::Read(dir / "prefix/wineserver");
    if (name.rfind("wine-", 0) == 0 && name.find('/') == std::string::npos) {
        std::error_code ec;
        std::filesystem::remove_all("/tmp/" + name, ec);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "not-this-prefix"));
}

}  // namespace
}  // namespace tolmi
