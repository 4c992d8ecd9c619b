#pragma once

namespace tolmi {

// Lets pending window events be processed once (the window is refreshed from its model
// first, so what is painted is the current state).
class EventYield {
public:
    virtual ~EventYield() = default;
    virtual void DoEvents() = 0;
    // Paints the window at once from its model, letting no event run: the window stays
    // painted during a long step that must take no input.
    virtual void PaintNow() {}
};

}  // namespace tolmi
