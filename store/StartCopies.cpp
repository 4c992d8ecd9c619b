#include "store/StartCopies.h"

#include <algorithm>
#include <optional>

#include "monitor/Texts.h"
#include "store/SnapshotLinks.h"

namespace tolmi {

StartCopies StartCopies::Keep(CompressedFiles& files, const std::string& packPath,
                              const Snapshot& start, const StoreLimits& limits,
                              const std::function<void()>& tick) {
    StartCopies result;
    result.rest = RunManifest::RestFor(limits);
    if (!limits.enabled) return result;
    std::uint64_t used = 0;
    std::uint32_t next = 1;
    std::optional<FileOutcome> packed;
    const LinkScope links = LinkScopeOf(start);
    // Past a limit every remaining file goes without, so what is kept does not depend on
    // which later file happens to be small. A link that leads out of the tree is no file
    // of the run's to keep, and takes no place among them.
    std::uint64_t tried = 0;
    for (std::size_t i = 0; i < start.entries.size() && tried < limits.files; ++i) {
        const std::uint64_t room = limits.perRun - std::min(used, limits.perRun);
        if (room < StoreLimits::kBlock) return result;
        const std::uint64_t most =
            std::min(limits.perFile, room / StoreLimits::kBlock * StoreLimits::kBlock);
        const std::string source = start.HostPath(i);
        if (links.LeadsOut(source)) {
            result.copies.emplace_back().missing = NoCopyReason::LinkOut;
            continue;
        }
        ++tried;
        // The pack is made with the first copy, so that a run without copies has none.
        if (!packed.has_value()) packed = files.BeginPack(packPath);
        CompressOutcome out;
        if (packed->ok()) {
            out = files.AddToPack(source, most);
            // A file being written while it is read is tried once more before it is given up.
            if (out.status == FileStatus::Changed) out = files.AddToPack(source, most);
        } else {
            out.status = FileStatus::WriteFailed;
            out.detail = packed->detail;
        }
        if (tick) tick();

        StoredCopy& copy = result.copies.emplace_back();
        switch (out.status) {
            case FileStatus::Ok:
                copy.index = next++;
                copy.offset = out.offset;
                copy.length = out.length;
                copy.content = out.content;
                copy.frame = out.frame;
                copy.mtime = out.mtime;
                copy.mtimeNs = out.mtimeNs;
                copy.mode = out.mode;
                copy.timeChanged = out.mtime != start.entries[i].Mtime();
                used += StoreLimits::OnDisk(out.content.size);
                result.packed = true;
                break;
            case FileStatus::TooLarge:
                copy.content.size = out.content.size;
                if (out.content.size > limits.perFile) {
                    copy.missing = NoCopyReason::TooLarge;
                    break;
                }
                copy.missing = NoCopyReason::RunLimit;
                return result;
            case FileStatus::WriteFailed:
                copy.missing = NoCopyReason::NotSaved;
                copy.problem = out.detail;
                result.notCopied.push_back(i);
                break;
            case FileStatus::Changed:
                copy.missing = NoCopyReason::Unreadable;
                copy.problem = T().storeKeptChanging;
                result.notCopied.push_back(i);
                break;
            default:
                copy.missing = NoCopyReason::Unreadable;
                copy.problem = out.detail;
                result.notCopied.push_back(i);
                break;
        }
    }
    return result;
}

}  // namespace tolmi
