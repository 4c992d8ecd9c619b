#include "monitor/PressProgress.h"

#include <utility>

#include "monitor/Texts.h"

namespace tolmi {

PressProgress::PressProgress(MainWindowModel& model, Services& services)
    : model_(model), services_(services), start_(services.clock.Elapsed()) {}

bool PressProgress::Due(double now) const {
    return painted_ ? now - lastPaint_ >= kEvery : now - start_ >= kFirstPaint;
}

void PressProgress::Paint(std::string caption, double now) {
    // The label lies over the top of the list, which goes on showing what it showed; what
    // the label itself showed comes back with Done.
    if (!shown_) {
        messageVisible_ = model_.lblMessageVisible;
        messageCaption_ = model_.lblMessageCaption;
    }
    model_.lblMessageCaption = std::move(caption);
    model_.lblMessageVisible = true;
    shown_ = true;
    services_.yield.PaintNow();
    painted_ = true;
    lastPaint_ = now;
}

void PressProgress::Read(std::size_t files) {
    const double now = services_.clock.Elapsed();
    if (Due(now)) Paint(T().readingFiles + std::to_string(files), now);
}

void PressProgress::Saving() {
    const double now = services_.clock.Elapsed();
    if (Due(now)) Paint(T().savingRun, now);
}

void PressProgress::Done() {
    if (!shown_) return;
    model_.lblMessageVisible = messageVisible_;
    model_.lblMessageCaption = messageCaption_;
    shown_ = false;
}

}  // namespace tolmi
