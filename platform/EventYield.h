#pragma once

namespace tolmi {

// Lets pending window events be processed once (the window is refreshed from its model
// first, so what is painted is the current state).
class EventYield {
public:
    virtual ~EventYield() = default;
    virtual void DoEvents() = 0;
};

}  // namespace tolmi
