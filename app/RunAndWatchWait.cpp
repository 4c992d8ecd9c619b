/*
 * Runs the program wait and then the settling on one thread, with a shared stopper that can cut
 * either short.
 */
#include "app/RunAndWatchWait.h"

#include <utility>

namespace tolmi {

RunAndWatchWait::RunAndWatchWait(RunAndWatch& step, Settling settling, std::function<void()> over)
    : thread_([this, &step, settling = std::move(settling), over = std::move(over)] {
          step.WaitForProgram(&stopper_);
          step.Settle(settling, &stopper_);
          // Set before the callback, so that code called from it already finds Over() true.
          over_ = true;
          if (over) over();
      }) {}

RunAndWatchWait::~RunAndWatchWait() {
    GiveUp();
    Join();
}

void RunAndWatchWait::Join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace tolmi
