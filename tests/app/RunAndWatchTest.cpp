#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/RunAndWatch.h"
#include "monitor/Services.h"
#include "monitor/Session.h"
#include "monitor/Texts.h"
#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/HostProgramRunner.h"
#include "platform/Profile.h"
#include "platform/scripted/Scripted.h"
#include "platform/scripted/ScriptedWine.h"
#include "store/RunStore.h"
#include "tests/TempDir.h"
#include "tests/TestMachine.h"

namespace tolmi {
namespace {

using testing::LocalTime;
using testing::TempDir;

// The services of a front end without a window, on a real temporary drive C.
struct Front : testing::StoredMachine {

    Front() {
        clock.now = LocalTime(2024, 3, 1, 14, 2, 0);
        const std::string ini = tmp.File("c/WINDOWS/WIN.INI", "[windows]\r\n");
        TempDir::SetTime(ini, LocalTime(1995, 7, 14, 9, 5, 7));
    }
    ProgramCommand Shell(const std::string& script) const {
        return ProgramCommand{"/bin/sh", {"-c", script}, {}, std::nullopt, false, true};
    }
};

// A real program between the start and the stop: what it wrote is the report, and its
// status is handed back apart from the rows.
TEST(RunAndWatchTest, TheProgramsChangesAreTheReport) {
    Front f;
    HostProgramRunner runner;
    scripted::WineServer wine;
    RunAndWatch step(runner, wine);
    const std::string added = f.tmp.Dir("c/WINDOWS") + "/NEW.INI";
    const RunAndWatchOutcome& o =
        step.Whole(f.session, f.options, f.paths, "c:\\windows\\*.ini", f.services,
                   f.Shell("printf 'x' > '" + added + "'; exit 7"), Settling{});
    EXPECT_EQ(o.stage, RunAndWatchOutcome::Stage::Stopped);
    ASSERT_TRUE(o.programEnd.has_value());
    EXPECT_EQ(o.programEnd->kind, ProgramEnd::Kind::Exited);
    EXPECT_EQ(o.programEnd->code, 7);
    EXPECT_FALSE(o.settled.has_value());
    ASSERT_TRUE(f.session.idle);
    ASSERT_EQ(f.session.rows.size(), 1u);
    EXPECT_EQ(f.session.rows.Texts()[0].rfind(T().kindAdded + "\tnew.ini\t", 0), 0u);
    EXPECT_TRUE(f.box.shown.empty());
}

// Each way the step can end early, with what it left behind.
TEST(RunAndWatchTest, EachEarlyEndLeavesNoRunOpen) {
    struct Case {
        const char* what;
        const char* pattern;
        std::string runnerError;
        RunAndWatchOutcome::Stage stage;
        std::size_t programsStarted;
    };
    const std::vector<Case> cases = {
        {"nothing matched", "c:\\windows\\*.none", "", RunAndWatchOutcome::Stage::NotStarted, 0},
        {"program cannot start", "c:\\windows\\*.ini", "no such program",
         RunAndWatchOutcome::Stage::ProgramFailed, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Front f;
        scripted::ProgramRunner runner;
        runner.error = c.runnerError;
        scripted::WineServer wine;
        RunAndWatch step(runner, wine);
        const RunAndWatchOutcome& o = step.Whole(f.session, f.options, f.paths, c.pattern,
                                                 f.services, f.Shell("true"), Settling{});
        EXPECT_EQ(o.stage, c.stage);
        EXPECT_EQ(runner.started.size(), c.programsStarted);
        EXPECT_EQ(o.programError, c.runnerError);
        EXPECT_TRUE(f.session.idle);
        EXPECT_NE(f.store.Load().state, StoreState::Open);
    }
}

// A Wine program is followed by the wait for its prefix's wineserver, a given-up wait for
// the program skips the settling and the stop stays the caller's.
TEST(RunAndWatchTest, SettlingWaitsForTheWineserverAndAGivenUpWaitStopsNothing) {
    Front f;
    scripted::ProgramRunner runner;
    scripted::WineServer wine;
    RunAndWatch step(runner, wine);
    Settling settling;
    settling.prefix = WinePrefix(f.tmp.Dir("prefix"));
    const RunAndWatchOutcome& o = step.Whole(f.session, f.options, f.paths, "c:\\windows\\*.ini",
                                             f.services, f.Shell("true"), settling);
    EXPECT_EQ(o.stage, RunAndWatchOutcome::Stage::Stopped);
    ASSERT_TRUE(o.settled.has_value());
    EXPECT_EQ(*o.settled, WineServerWait::Ended);
    EXPECT_TRUE(f.session.idle);

    Front g;
    scripted::ProgramRunner waiting;
    RunAndWatch given(waiting, wine);
    WaitStopper stopper;
    stopper.Stop();
    given.Start(g.session, g.options, g.paths, "c:\\windows\\*.ini", g.services, g.Shell("true"));
    EXPECT_EQ(given.WaitForProgram(&stopper).stage, RunAndWatchOutcome::Stage::WaitGivenUp);
    EXPECT_EQ(given.Settle(settling).stage, RunAndWatchOutcome::Stage::WaitGivenUp);
    EXPECT_FALSE(g.session.idle);
    EXPECT_EQ(waiting.kills, 0);
}

// A settling given up, on the prefix's wineserver or on a fixed time, is a given-up wait:
// the disk is not known to have settled, so the step does not count it as settled.
TEST(RunAndWatchTest, AGivenUpSettlingIsAGivenUpWait) {
    Front f;
    Settling onPrefix;
    onPrefix.prefix = WinePrefix(f.tmp.Dir("prefix"));
    Settling onTime;
    onTime.time = std::chrono::milliseconds(60000);
    for (const Settling* settling : {&onPrefix, &onTime}) {
        SCOPED_TRACE(settling->prefix ? "prefix" : "time");
        Front g;
        scripted::ProgramRunner runner;
        scripted::WineServer wine;
        RunAndWatch step(runner, wine);
        step.Start(g.session, g.options, g.paths, "c:\\windows\\*.ini", g.services, g.Shell("true"));
        ASSERT_EQ(step.WaitForProgram().stage, RunAndWatchOutcome::Stage::Waiting);
        WaitStopper stopper;
        stopper.Stop();
        EXPECT_EQ(step.Settle(*settling, &stopper).stage, RunAndWatchOutcome::Stage::WaitGivenUp);
        if (settling->prefix) {
            ASSERT_TRUE(step.Outcome().settled.has_value());
            EXPECT_EQ(*step.Outcome().settled, WineServerWait::Stopped);
        }
        EXPECT_FALSE(g.session.idle);
    }
}

}  // namespace
}  // namespace tolmi
