#pragma once

#include <string>
#include <vector>

#include "platform/FileLock.h"

namespace tolmi {

// Counts the running copies of the program: twenty slot files in a runtime directory, each
// held with an advisory lock for the life of a copy. A copy that dies frees its slot.
class InstanceSlots {
public:
    static constexpr int kSlots = 20;

    // The slots lie in the first of `candidates` (host, UTF-8) that can be trusted: a real
    // directory (no link) of this user's own that nobody else may write to, created
    // private to the user when missing.
    explicit InstanceSlots(std::vector<std::string> candidates = CandidateDirectories());
    explicit InstanceSlots(std::string directory)
        : InstanceSlots(std::vector<std::string>{std::move(directory)}) {}
    ~InstanceSlots();
    InstanceSlots(const InstanceSlots&) = delete;
    InstanceSlots& operator=(const InstanceSlots&) = delete;

    // Takes a free slot and returns the instance count: the slots held by others plus one
    // (1 to 20), or 21 when every slot is held (no slot is then taken). When no candidate
    // can be used at all, nothing can be counted and the copy counts as the only one.
    int Acquire();

    // The directory the slots were counted in by the last Acquire; empty when none.
    const std::string& Directory() const { return directory_; }

    // $TOLMI_RUNTIME_DIR when set; $XDG_RUNTIME_DIR/tolmi; then the user's own
    // $XDG_CACHE_HOME/tolmi/slots (default ~/.cache/tolmi/slots).
    static std::vector<std::string> CandidateDirectories();

  private:
    std::vector<std::string> candidates_;
    std::string directory_;
    FileLock slot_;
};

}  // namespace tolmi
