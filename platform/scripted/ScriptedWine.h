#pragma once

#include <poll.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/ProgramRunner.h"
#include "platform/WineServer.h"

// Stand-ins for starting an installer and for a prefix's wineserver, which record what the
// logic asked of them and answer from a script, so the run-and-watch step and the undo's
// check are tested without Wine or a real program.
namespace tolmi::scripted {

class ProgramRunner final : public tolmi::ProgramRunner {
  public:
    std::vector<ProgramCommand> started;
    std::string error;  // not empty: every start fails with it
    // The answers to the waits of the started programs, in order; the last one repeats.
    // A stopped stopper is answered with Stopped whatever the script says.
    std::deque<ProgramWait> waits{ProgramWait{}};
    // Set: a wait holds until this is stopped (the program ends, and the
    // script answers) or its own stopper is (Stopped), as a program that runs a while.
    const WaitStopper* endsWhen = nullptr;
    int kills = 0;

    ProgramStart Start(const ProgramCommand& command) override {
        started.push_back(command);
        if (!error.empty()) return ProgramStart{nullptr, error};
        return ProgramStart{std::make_unique<Program>(*this, static_cast<int>(started.size())), {}};
    }

  private:
    class Program final : public RunningProgram {
      public:
        Program(ProgramRunner& runner, int id) : runner_(runner), id_(id) {}
        ProgramWait Wait(std::optional<std::chrono::milliseconds>,
                         const WaitStopper* stopper) override {
            // Both stoppers' descriptors are watched; a missing one (-1) is passed over.
            if (runner_.endsWhen != nullptr) {
                pollfd fds[2] = {{runner_.endsWhen->fd(), POLLIN, 0},
                                 {stopper ? stopper->fd() : -1, POLLIN, 0}};
                while (!runner_.endsWhen->stopped() && !(stopper && stopper->stopped()))
                    ::poll(fds, 2, 1000);
            }
            if (stopper && stopper->stopped())
                return ProgramWait{ProgramWait::Outcome::Stopped, {}};
            ProgramWait w = runner_.waits.empty() ? ProgramWait{} : runner_.waits.front();
            if (runner_.waits.size() > 1) runner_.waits.pop_front();
            return w;
        }
        void Kill() override { ++runner_.kills; }
        int processId() const override { return id_; }

      private:
        ProgramRunner& runner_;
        int id_;
    };
};

class WineServer final : public tolmi::WineServer {
  public:
    bool running = false;
    // The answers to WaitForEnd in order, the last one repeating; Ended also ends `running`.
    std::deque<WineServerWait> waits{WineServerWait::Ended};
    WineServerEnd endResult = WineServerEnd::Ended;  // Ended also ends `running`
    // "IsRunning", "WaitForEnd", "End", each with the prefix; IsRunning is a question,
    // yet its record is part of what a test reads.
    mutable std::vector<std::string> calls;

    bool IsRunning(const WinePrefix& prefix) const override {
        calls.push_back("IsRunning " + prefix.dir());
        return running;
    }
    WineServerWait WaitForEnd(const WinePrefix& prefix, std::chrono::milliseconds,
                              const WaitStopper* stopper) override {
        calls.push_back("WaitForEnd " + prefix.dir());
        if (stopper && stopper->stopped()) return WineServerWait::Stopped;
        const WineServerWait w = waits.empty() ? WineServerWait::Ended : waits.front();
        if (waits.size() > 1) waits.pop_front();
        if (w == WineServerWait::Ended) running = false;
        return w;
    }
    WineServerEnd End(const WinePrefix& prefix, std::chrono::milliseconds) override {
        calls.push_back("End " + prefix.dir());
        if (endResult == WineServerEnd::Ended) running = false;
        return endResult;
    }
};

}  // namespace tolmi::scripted
