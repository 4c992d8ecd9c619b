#pragma once

#include <cstddef>

#include "monitor/Services.h"
#include "monitor/Session.h"

namespace tolmi {

// Keeps the window painted through the long steps of one start or stop (the snapshot, and
// the run store at a start): once the press has run for a while, the session tells what is
// being done and the window is painted again every fraction of a second, without letting any
// event run (no input is handled before the press is done). Done() takes the progress away.
class PressProgress {
  public:
    static constexpr double kFirstPaint = 0.15;  // seconds into the press
    static constexpr double kEvery = 0.1;        // seconds between paints after that

    PressProgress(Session& session, Services& services);

    // The snapshot has read `files` files so far.
    void Read(std::size_t files);
    // The run store is being written.
    void Saving();
    // The run store's files are being put on the disk, and waited for.
    void Flushing();
    void Done();

  private:
    bool Due(double now) const;
    void Paint(Progress progress, double now);

    Session& session_;
    Services& services_;
    const double start_;
    double lastPaint_ = 0;
    bool painted_ = false;  // the window was painted during this press
};

}  // namespace tolmi
