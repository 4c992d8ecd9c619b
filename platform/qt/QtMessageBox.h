#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/MessageBox.h"

namespace tolmi {

// Modal message boxes on Qt Widgets, built from a style value. Owns nothing but the two
// hooks: where the application title comes from, and a refresh run before a box opens so
// that the window behind it shows the current state.
//
// With the environment variable TOLMI_AUTO_ANSWER=1 no box is opened: its title and text go
// to standard error and the default button is the answer. That lets a headless process (a
// test, a script) run through a box; it is never set in normal use.
class QtMessageBox final : public MessageBox {
  public:
    explicit QtMessageBox(std::function<std::string()> applicationTitle = {},
                          std::function<void()> beforeShow = {});

    int Show(std::string_view text, int style,
             std::optional<std::string_view> title = std::nullopt) override;

    // The answer a box of this style gives to Enter: the second button with 256, else the
    // first.
    static int DefaultAnswer(int style);

  private:
    std::function<std::string()> applicationTitle_;
    std::function<void()> beforeShow_;
};

}  // namespace tolmi
