#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmi {

// The store's record of the temporary files an undo is about to create in the user's
// directories, written before the first of them exists and removed once the undo is over,
// so that the next start removes exactly the ones a kill left behind. A header line, every
// path followed by a NUL byte (no path holds one), then the checksum line of the rest.
struct RestoreJournal {
    static constexpr std::string_view kName = "restoring";

    std::vector<std::string> temporaries;  // exact host paths

    std::string ToText() const;
    // nullopt for a journal cut short or damaged, or naming anything but an absolute path
    // whose last component is a temporary name as TemporaryBeside forms it (a dot, a name,
    // a dot and six letters or digits): no record this program wrote, it names nothing
    // that may be removed.
    static std::optional<RestoreJournal> Parse(std::string_view text);
};

}  // namespace tolmi
