#pragma once

#include <cstddef>
#include <string>

namespace tolmi {

// What one stopped run changed, as the systemd journal gets it. Texts are CP932, as the
// logic holds them; the journal receives them as UTF-8.
struct JournalChanges {
    std::string field;  // the pattern field the run watched
    std::size_t added = 0;
    std::size_t deleted = 0;
    std::size_t updated = 0;
    std::string run;      // the store and the run within it
    std::string message;  // one line for a reader of the journal
};

struct JournalOutcome {
    bool sent = false;
    std::string note;  // CP932: why nothing was sent, or why the journal refused it
};

// Sends one structured entry per stopped run to the systemd journal, so that the tools that
// already gather a fleet's journals gather its changes too. The entry carries a fixed
// MESSAGE_ID, so that it can be selected among everything else in the journal.
class SystemJournal {
  public:
    // Made once and kept: a reader selects the entries by it ("journalctl MESSAGE_ID=...").
    static constexpr const char* kMessageId = "879acb619a684126815096034ffe2e4d";

    // Whether a journal runs here: its socket exists.
    static bool Available();

    // Skipped, with a note, where no journal runs.
    JournalOutcome Send(const JournalChanges& changes) const;
};

}  // namespace tolmi
