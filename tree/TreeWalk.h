#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DirectorySearch.h"
#include "platform/FileSystem.h"
#include "tree/ExcludeRules.h"
#include "tree/PatternField.h"

namespace tolmi {

// What an exclude took out of a walk: a file, or a directory that was never read (its row
// name then ends in its separator).
struct ExcludedEntry {
    std::string name;  // CP932 row name
    std::string rule;  // CP932: the rule's source
    bool operator==(const ExcludedEntry&) const = default;
};

// The files of a whole-tree pattern, in the form of a flat search's: `found.files` in
// strictly descending order of (name, host name), each name the file's path below the
// field's directory part with every component lower-cased, each host name its host path
// below `found.hostDir` (or its whole host path when the directory part is empty). A host
// file reached by several items is listed once.
struct TreeListing {
    SearchResult found;
    // Row-name prefixes (each ending in its separator) of the directories that exist but
    // could not be read: nothing below them is known, so nothing there is reported deleted
    // or added. Sorted, none below another. `found.skipped` says why; `found.unreadable`
    // names the single files whose state could not be read.
    std::vector<std::string> unknownDirectories;
    std::vector<ExcludedEntry> excluded;  // sorted by name

    // Whether nothing is known of the row name `name`: an unreadable file, or one below a
    // directory that could not be read.
    bool Unknown(std::string_view name) const;
};

// Whether nothing is known of the row name `name`: it is among `unreadable` (sorted), or
// lies below one of `unknownDirectories` (sorted prefixes ending in their separator, none
// below another).
bool NameIsUnknown(const std::vector<std::string>& unreadable,
                   const std::vector<std::string>& unknownDirectories, std::string_view name);

// Walks the directories below the bases of a field's includes, on the directory search's
// threads, through the drive table. A walk never goes through a link to a directory, never
// leaves the file system (the mount) of the base it started from, and never enters a
// directory twice on one path. Hidden directories are walked, hidden files never listed. A
// directory that an exclude prunes is never read, nor one that no include can reach files
// below. A directory that is gone by the time the walk comes to it, below one that was read
// completely, has simply no files any more; one that exists and cannot be read is named
// with its reason and everything below it is unknown.
class TreeWalk {
  public:
    // `threads`: 0 for as many as the file system's directory search uses.
    explicit TreeWalk(const FileSystem& fs, unsigned threads = 0);

    // The first include whose base directory cannot be found, for the bad-input box.
    std::optional<PatternError> CheckBases(const PatternField& field) const;

    TreeListing Walk(const PatternField& field, const ExcludeRules& rules,
                     const SearchProgress& progress = {}) const;

  private:
    const FileSystem& fs_;
    unsigned threads_;
};

}  // namespace tolmi
