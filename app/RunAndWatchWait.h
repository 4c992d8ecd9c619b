#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "app/RunAndWatch.h"
#include "platform/WaitStopper.h"

namespace tolmi {

// The waiting part of a run-and-watch step (the program's end, then the disk's settling) on
// a thread of its own, so that a window's thread never blocks on it and stays free to paint,
// to stop the run and to give the wait up. The step belongs to the waiting thread from the
// construction until Join returns: only then is its outcome read, and its stop made, on the
// caller's thread.
class RunAndWatchWait {
  public:
    // Starts waiting at once; `over` is called on the waiting thread, once, when both waits
    // are over, however they ended.
    RunAndWatchWait(RunAndWatch& step, Settling settling, std::function<void()> over);
    // Gives the wait up and waits for the thread, which then ends at once.
    ~RunAndWatchWait();
    RunAndWatchWait(const RunAndWatchWait&) = delete;
    RunAndWatchWait& operator=(const RunAndWatchWait&) = delete;

    // Ends the waiting soon; the program and the wineserver run on.
    void GiveUp() { stopper_.Stop(); }
    bool GivenUp() const { return stopper_.stopped(); }
    // Both waits are over: Join returns at once.
    bool Over() const { return over_.load(); }

    // Waits for the waiting thread to end: at once once `over` has been called.
    void Join();

  private:
    WaitStopper stopper_;
    std::atomic<bool> over_{false};
    std::thread thread_;
};

}  // namespace tolmi
