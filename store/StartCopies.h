#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "monitor/Snapshot.h"
#include "platform/CompressedFiles.h"
#include "store/RunManifest.h"

namespace tolmi {

// The before-copies a start keeps of its snapshot's files, each packed as it is read, and
// the records of those it keeps none of.
struct StartCopies {
    // The records of the first entries of the start snapshot, in its order: those read
    // before a limit was reached.
    std::vector<StoredCopy> copies;
    // The record of every later entry.
    StoredCopy rest;
    // Entries left without a copy because they could not be read or written.
    std::vector<std::size_t> notCopied;
    // A copy went into the pack: the pack is to be ended and put on the disk.
    bool packed = false;

    // Reads the files of `start` in its order into the pack `packPath` of `files` (begun with
    // the first file tried) while `limits` leave room; `tick` is called after every file.
    static StartCopies Keep(CompressedFiles& files, const std::string& packPath,
                            const Snapshot& start, const StoreLimits& limits,
                            const std::function<void()>& tick);
};

}  // namespace tolmi
