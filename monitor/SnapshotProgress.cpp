#include "monitor/SnapshotProgress.h"

#include "monitor/Texts.h"

namespace tolmi {

SnapshotProgress::SnapshotProgress(MainWindowModel& model, Services& services)
    : model_(model),
      services_(services),
      start_(services.clock.Elapsed()),
      messageVisible_(model.lblMessageVisible),
      messageCaption_(model.lblMessageCaption) {}

void SnapshotProgress::Read(std::size_t files) {
    const double now = services_.clock.Elapsed();
    if (now - start_ < kFirstPaint || (shown_ && now - lastPaint_ < kEvery)) return;
    // The label lies over the top of the list, which goes on showing what it showed.
    model_.lblMessageCaption = T().readingFiles + std::to_string(files);
    model_.lblMessageVisible = true;
    shown_ = true;
    services_.yield.PaintNow();
    lastPaint_ = now;
}

void SnapshotProgress::Done() {
    if (!shown_) return;
    model_.lblMessageVisible = messageVisible_;
    model_.lblMessageCaption = messageCaption_;
    shown_ = false;
}

}  // namespace tolmi
