#pragma once

#include <string>
#include <vector>

namespace tolmi {

// Counts the running copies of the program: twenty slot files in a runtime directory, each
// held with an advisory lock for the life of a copy. A copy that dies frees its slot.
class InstanceSlots {
public:
    static constexpr int kSlots = 20;

    // `directory` (host, UTF-8) is created when missing; default: $TOLMI_RUNTIME_DIR when
    // set, else $XDG_RUNTIME_DIR/tolmi, else /tmp/tolmi-<uid>.
    explicit InstanceSlots(std::string directory = DefaultDirectory());
    ~InstanceSlots();
    InstanceSlots(const InstanceSlots&) = delete;
    InstanceSlots& operator=(const InstanceSlots&) = delete;

    // Takes a free slot and returns the instance count: the slots held by others plus one
    // (1 to 20), or 21 when every slot is held (no slot is then taken).
    int Acquire();

    static std::string DefaultDirectory();

private:
    std::string directory_;
    int fd_ = -1;
};

}  // namespace tolmi
