#pragma once

#include <cstddef>
#include <string>

#include "monitor/MainWindowModel.h"
#include "monitor/Services.h"

namespace tolmi {

// Keeps the window painted through the long steps of one press of cmdOnOff (the snapshot,
// and the run store at a start): once the press has run for a while, the message label
// tells what is being done and the window is painted again every fraction of a second,
// without letting any event run (no input is handled before the press is done). Done()
// gives the label back the state it had before it showed the progress.
class PressProgress {
  public:
    static constexpr double kFirstPaint = 0.3;  // seconds into the press
    static constexpr double kEvery = 0.1;       // seconds between paints after that

    PressProgress(MainWindowModel& model, Services& services);

    // The snapshot has read `files` files so far.
    void Read(std::size_t files);
    // The run store is being written.
    void Saving();
    void Done();

  private:
    bool Due(double now) const;
    void Paint(std::string caption, double now);

    MainWindowModel& model_;
    Services& services_;
    const double start_;
    double lastPaint_ = 0;
    bool painted_ = false;  // the window was painted during this press
    bool shown_ = false;    // the label shows the progress
    bool messageVisible_ = false;
    std::string messageCaption_;
};

}  // namespace tolmi
