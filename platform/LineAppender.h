#pragma once

#include <string>
#include <string_view>

namespace tolmi {

// Appends whole entries to text files (a log): one write under an exclusive lock, so that
// copies appending at once never interleave, and after a kill or a power loss at any moment
// the file holds the entry whole or not at all: the length before the entry is noted beside
// the file for the time of the write, and a note left behind makes the next append (or
// FinishInterrupted) cut the file back to it.
class LineAppender {
  public:
    // Appends `entry` to the host file, creating it when missing; `error` (CP932) says why
    // when it fails.
    static bool Append(const std::string& hostPath, std::string_view entry, std::string* error);
    // Takes back the half entry an append that was killed may have left.
    static void FinishInterrupted(const std::string& hostPath);
};

}  // namespace tolmi
