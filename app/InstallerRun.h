#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/MainWindowModel.h"
#include "app/RunAndWatch.h"
#include "app/RunAndWatchWait.h"
#include "store/StoreServices.h"

namespace tolmi {

// The window's run around an installer the user chose: the run starts as the start/stop
// button starts it, then the program; the wait for its end and for its Wine prefix to settle
// runs on a thread of its own (RunAndWatchWait), and once it is over the run stops as the
// button stops it. Owns the step and the wait; what the window shows is in the model's
// `installer`.
class InstallerRun {
  public:
    // `wake` is called on the waiting thread once the wait is over: the window then calls
    // Finish on its own thread.
    InstallerRun(ProgramRunner& runner, WineServer& wineServer, std::function<void()> wake);
    // A wait still under way is given up: the program runs on.
    ~InstallerRun();

    // Starts a run on the window's pattern and then `hostFile` (UTF-8) with `arguments`
    // (CP932, as typed), on the drive table's Wine prefix or else the environment's. A file
    // that cannot be run, or a program that cannot start, is said in a box; the run of a
    // program that never ran is stopped at once.
    void Start(MainWindowModel& model, StoreServices& services, const std::string& hostFile,
               const std::string& arguments);

    // 待つのをやめる: the run stays open, the program runs on.
    void GiveUpWaiting(MainWindowModel& model);

    enum class Finished {
        Done,     // what the wait found is in the model; the run stopped when it was the wait's
        Later,    // a start or stop is under way: call again once it is over
        Nothing,  // no wait is over (none is under way, or it goes on)
    };
    // Once woken: stops the run as the button does, unless the wait was given up or the run
    // is no longer the one the installer was started in.
    Finished Finish(MainWindowModel& model, StoreServices& services);

    bool Waiting() const { return wait_ != nullptr; }

  private:
    RunAndWatch step_;
    std::function<void()> wake_;
    std::unique_ptr<RunAndWatchWait> wait_;
};

}  // namespace tolmi
