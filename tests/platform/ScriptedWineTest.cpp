#include <gtest/gtest.h>

#include <chrono>

#include "platform/scripted/ScriptedWine.h"

namespace tolmi {
namespace {

using namespace std::chrono_literals;

// The stand-ins the run-and-watch step is tested with answer from their scripts and
// record what was asked, as the host services would be asked.
TEST(ScriptedWineTest, StandInsAnswerFromTheirScripts) {
    scripted::ProgramRunner runner;
    runner.waits = {ProgramWait{ProgramWait::Outcome::TimedOut, {}},
                    ProgramWait{ProgramWait::Outcome::Ended, {ProgramEnd::Kind::Exited, 3}}};
    ProgramCommand command;
    command.program = "/x/wine";
    ProgramStart start = runner.Start(command);
    ASSERT_TRUE(start.program);
    EXPECT_EQ(start.program->Wait(1s, nullptr).outcome, ProgramWait::Outcome::TimedOut);
    EXPECT_EQ(start.program->Wait(1s, nullptr).end, (ProgramEnd{ProgramEnd::Kind::Exited, 3}));
    // The script holds two outcomes; a third wait gives the last one again.
    EXPECT_EQ(start.program->Wait(1s, nullptr).end, (ProgramEnd{ProgramEnd::Kind::Exited, 3}));
    WaitStopper stopper;
    stopper.Stop();
    // A stopper that is already stopped wins even over a program that has ended.
    EXPECT_EQ(start.program->Wait(1s, &stopper).outcome, ProgramWait::Outcome::Stopped);
    start.program->Kill();
    EXPECT_EQ(runner.kills, 1);
    runner.error = "no";
    EXPECT_FALSE(runner.Start(command).program);
    // The refused start is recorded too, hence two.
    EXPECT_EQ(runner.started.size(), 2u);

    scripted::WineServer server;
    const WinePrefix prefix("/p");
    server.running = true;
    server.waits = {WineServerWait::TimedOut, WineServerWait::Ended};
    EXPECT_EQ(server.WaitForEnd(prefix, 1s, nullptr), WineServerWait::TimedOut);
    EXPECT_TRUE(server.IsRunning(prefix));
    EXPECT_EQ(server.WaitForEnd(prefix, 1s, nullptr), WineServerWait::Ended);
    // A wait that ends clears the running flag, while the timed-out one left it set.
    EXPECT_FALSE(server.IsRunning(prefix));
    server.running = true;
    server.endResult = WineServerEnd::StillRunning;
    EXPECT_EQ(server.End(prefix, 1s), WineServerEnd::StillRunning);
    EXPECT_TRUE(server.IsRunning(prefix));
    // Two waits, three IsRunning calls and one End.
    EXPECT_EQ(server.calls.size(), 6u);
    EXPECT_EQ(server.calls.front(), "WaitForEnd /p");
}

}  // namespace
}  // namespace tolmi
