#pragma once

#include <cstddef>
#include <string>

#include "monitor/MainWindowModel.h"
#include "monitor/Services.h"

namespace tolmi {

// Keeps the window painted while a long snapshot is taken: once it has run for a while,
// the message label shows how many files have been read, and the window is painted again
// every fraction of a second, without letting any event run (no input is handled before
// the snapshot is complete). Done() gives the label back its state from before.
class SnapshotProgress {
  public:
    static constexpr double kFirstPaint = 0.3;  // seconds into the snapshot
    static constexpr double kEvery = 0.1;       // seconds between paints after that

    SnapshotProgress(MainWindowModel& model, Services& services);

    // `files` have been read so far.
    void Read(std::size_t files);
    void Done();

  private:
    MainWindowModel& model_;
    Services& services_;
    const double start_;
    double lastPaint_ = 0;
    bool shown_ = false;
    bool messageVisible_;
    std::string messageCaption_;
};

}  // namespace tolmi
