#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolmi {

// Style values of a message box: the button set, the icon and the default button, added.
namespace mb {
inline constexpr int kOk = 0;
inline constexpr int kOkCancel = 1;
inline constexpr int kYesNo = 4;
inline constexpr int kIconQuestion = 32;
inline constexpr int kIconExclamation = 48;
inline constexpr int kDefaultButton2 = 256;
// Results: the button pressed.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
}  // namespace mb

// A modal message box. Texts are CP932; a box without a title of its own shows the
// application title (the main window's caption).
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual int Show(std::string_view text, int style,
                     std::optional<std::string_view> title = std::nullopt) = 0;
};

}  // namespace tolmi
