#pragma once

#include <functional>

#include "platform/EventYield.h"

namespace tolmi {

// Lets Qt process the pending events once, after bringing the widgets up to date with the
// model through `refresh`, so that what gets painted is the current state.
class QtEventYield final : public EventYield {
  public:
    explicit QtEventYield(std::function<void()> refresh = {});
    void SetRefresh(std::function<void()> refresh);
    void DoEvents() override;
    void PaintNow() override;

  private:
    std::function<void()> refresh_;
};

}  // namespace tolmi
