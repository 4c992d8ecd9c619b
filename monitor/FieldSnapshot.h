#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/Snapshot.h"
#include "monitor/Texts.h"
#include "platform/DirectorySearch.h"
#include "platform/FileSystem.h"
#include "platform/PlatformTexts.h"
#include "tree/PatternField.h"
#include "tree/TreeWalk.h"

namespace tolmi {

// The pattern field of one press and what it names on the disk: the field read once as the
// press begins (one directory, or a whole tree whose items are parsed then), and the
// snapshot taken of it. The press keeps the pattern, the directory part and the snapshot;
// nothing of the run is known here.
class FieldSnapshot {
  public:
    // `typed` as the user typed it. `starting`: the press starts a run, where a tree's base
    // that is not there is bad input; at a stop it is what the run reports (its files gone).
    FieldSnapshot(std::string_view typed, bool starting, const FileSystem& fs);

    // Why the field cannot be used, for the bad-input box; nullptr when it can.
    const PatternError* Refusal() const { return refusal_ ? &*refusal_ : nullptr; }
    // Trimmed and lower-cased, as the snapshots read it.
    const std::string& Pattern() const { return pattern_; }
    // The field names a whole tree.
    bool Tree() const { return tree_.has_value(); }
    // Where the search splits the pattern, so that the deletion question names the file that
    // is deleted; a bare drive ("a:*.ini") keeps its "a:", so that what is done later with a
    // listed name stays on that drive. A tree's directory part is its bases' common one.
    std::string DirectoryPart() const;

    // The snapshot of what the field names; `read` hears now and then how many files have
    // been read. A tree walk also applies the built-in excludes and those of exclude.txt in
    // `programDir`, and leaves in `excluded` what they took out.
    // `excludes`, when given, gets the walk's exclude rules as they are written, sorted.
    Snapshot Read(const FileSystem& fs, const std::string& programDir, const SearchProgress& read,
                  std::vector<ExcludedEntry>& excluded,
                  std::vector<std::string>* excludes = nullptr) const;

  private:
    std::string pattern_;
    std::optional<PatternField> tree_;
    std::optional<PatternError> refusal_;
};

// Why a press could not stop the run: the stop's snapshot `found` of `pattern` could not
// read its directory, so nothing is known of its files. In the words of `texts`, the
// system's reason in those of `platformTexts`: the log keeps the Japanese ones, whatever
// the windows speak.
std::string CannotStopMessage(const Snapshot& found, const std::string& pattern,
                              const Texts& texts, const PlatformTexts& platformTexts);

}  // namespace tolmi
