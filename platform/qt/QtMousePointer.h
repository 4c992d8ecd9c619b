#pragma once

#include "platform/MousePointer.h"

namespace tolmi {

// The screen's pointer as Qt's application-wide override cursor. Like the screen pointer
// it is a state, not a stack: the hourglass set twice is taken off by one reset, and this
// object never leaves an override cursor of its own behind.
class QtMousePointer final : public MousePointer {
  public:
    ~QtMousePointer() override;
    void SetHourglass(bool on) override;

  private:
    bool on_ = false;
};

}  // namespace tolmi
