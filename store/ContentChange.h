#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/CompressedFiles.h"
#include "store/ContentDiff.h"
#include "store/RunManifest.h"
#include "store/RunStore.h"

namespace tolmi {

// What the diff window shows for one file of the run: its before-copy compared with the
// file as it is now, or why that cannot be shown.
struct ContentChange {
    enum class Status {
        Compared,        // `diff` holds the comparison
        NoCopy,          // the run kept no copy of the file; `copy.missing` says why
        CopyDamaged,     // the copy does not check out; never shown in part
        FileMissing,     // the file is gone
        FileUnreadable,  // the file is there but cannot be read
    };

    Status status = Status::Compared;
    StoredCopy copy;
    StoreLimits limits;
    FileOutcome failure;  // for CopyDamaged and FileUnreadable
    ContentDiff diff;
    // A Wine registry file: the lines that differ only in a key's stamp or in a "#time="
    // line, which Wine rewrites on every start, are taken out of `diff`; how many.
    std::size_t hiddenLines = 0;
    // Nothing but those lines changed.
    bool wineStampsOnly = false;

    // The change of entry `entry` of the store's run, the current file read from
    // `currentPath`, the host file the report names (its spelling may have changed in
    // letter case since the start).
    static ContentChange Of(const RunStore& store, std::size_t entry, CompressedFiles& files,
                            const std::string& currentPath);
    // The same from bytes already read, for a file whose copy is at hand.
    static ContentChange FromBytes(const StoredCopy& copy, std::string_view before,
                                   std::string_view after);

    // Whether there are lines to show: the comparison's, or the start content of a file
    // that is gone.
    bool HasLines() const {
        return (status == Status::Compared || status == Status::FileMissing) && !diff.lines.empty();
    }
    // The sentences shown above the lines, or in their place (CP932).
    std::vector<std::string> Notes() const;
    // "改行コード: CR LF → LF" for a line or a file whose line ends went from one to the other.
    static std::string LineEndsText(LineEnds from, LineEnds to);
    // The line ends in words: CR LF, LF, CR, 混在 or なし.
    static const std::string& LineEndsName(LineEnds ends);
    // シフトJIS or UTF-8.
    static const std::string& EncodingName(TextEncoding encoding);
};

}  // namespace tolmi
