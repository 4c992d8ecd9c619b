#pragma once

namespace tolmi {

// The screen's mouse pointer: the hourglass during long operations.
class MousePointer {
public:
    virtual ~MousePointer() = default;
    virtual void SetHourglass(bool on) = 0;
};

}  // namespace tolmi
