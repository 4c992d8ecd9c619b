/*
 * Limits how often a long press repaints: each report reads the clock, and unless a paint is due
 * it returns with the session unchanged.
 */
#include "monitor/PressProgress.h"

namespace tolmi {

PressProgress::PressProgress(Session& session, Services& services)
    : session_(session), services_(services), start_(services.clock.Elapsed()) {}

// The first paint counts from construction, later ones from the last paint: after one at 0.20 s
// the next is due from about 0.30 s.
bool PressProgress::Due(double now) const {
    return painted_ ? now - lastPaint_ >= kEvery : now - start_ >= kFirstPaint;
}

void PressProgress::Paint(Progress progress, double now) {
    // Set before painting, so that the paint can show it.
    session_.progress = progress;
    services_.yield.PaintNow();
    painted_ = true;
    lastPaint_ = now;
}

void PressProgress::Read(std::size_t files) {
    const double now = services_.clock.Elapsed();
    if (!Due(now)) return;
    session_.filesRead = files;
    Paint(Progress::Reading, now);
}

void PressProgress::Saving() {
    const double now = services_.clock.Elapsed();
    if (Due(now)) Paint(Progress::Saving, now);
}

void PressProgress::Flushing() {
    const double now = services_.clock.Elapsed();
    if (Due(now)) Paint(Progress::Flushing, now);
}

void PressProgress::Done() {
    session_.progress = Progress::None;
}

}  // namespace tolmi
