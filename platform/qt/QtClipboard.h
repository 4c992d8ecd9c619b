#pragma once

#include <string_view>

#include "platform/Clipboard.h"

namespace tolmi {

// The desktop clipboard through Qt; the CP932 text is put there as Unicode plain text.
class QtClipboard final : public Clipboard {
  public:
    void SetText(std::string_view cp932) override;
};

}  // namespace tolmi
