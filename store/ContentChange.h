#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "monitor/Report.h"
#include "monitor/Session.h"
#include "platform/CompressedFiles.h"
#include "platform/FileOperations.h"
#include "store/ContentDiff.h"
#include "store/RunManifest.h"
#include "store/RunStore.h"
#include "store/StoreServices.h"

namespace tolmi {

// What the diff window shows for one file of the run: its before-copy compared with the
// file as it is now, or why that cannot be shown. For a file the run found added, the file
// as it is now with every line added (`added`).
struct ContentChange {
    enum class Status {
        Compared,        // `diff` holds the comparison
        NoCopy,          // the run kept no copy of the file; `copy.missing` says why
        CopyDamaged,     // the copy does not check out; never shown in part
        FileMissing,     // the file is gone
        FileUnreadable,  // the file is there but cannot be read
        LinkRefused,     // a link stands in the file's place (or on its way): not followed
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
    // A file added during the run: there is no start side, and every line is added.
    bool added = false;
    // An added file that is no longer the one the stop found (another file, another time).
    bool changedSinceStop = false;

    // The change of entry `entry` of the store's run, the current file read from
    // `currentPath`, the host file the report names (its spelling may have changed in
    // letter case since the start).
    static ContentChange Of(const RunStore& store, std::size_t entry, CompressedFiles& files,
                            const std::string& currentPath);
    // The same from bytes already read, for a file whose copy is at hand.
    static ContentChange FromBytes(const StoredCopy& copy, std::string_view before,
                                   std::string_view after);
    // The content of the added file `hostPath`, where `now` is what stands there (a link not
    // followed): read only when it is a regular file of its own, never through a link.
    static ContentChange OfAdded(CompressedFiles& files, const std::string& hostPath,
                                 const HostEntry& now);
    // The content of an added file from bytes already read.
    static ContentChange AddedFromBytes(std::string_view bytes);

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

// 内容も比較: whether a file whose time did not change differs from the copy kept at the
// start. Empty (time alone decides) when the option is off or the store holds no copies of
// this run; a file without a copy, or that cannot be read now, is judged by its time alone.
ContentCheck StoredContentCheck(const Session& session, const Options& options,
                                StoreServices& services);

}  // namespace tolmi
