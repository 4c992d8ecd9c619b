#pragma once

#include <string>
#include <string_view>

namespace tolmi {

// The host clipboard; the CP932 text is put there as Unicode plain text.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void SetText(std::string_view cp932) = 0;
};

}  // namespace tolmi
