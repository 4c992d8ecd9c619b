#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CompressedFiles.h"
#include "store/RegistryCopyNames.h"
#include "store/RunManifest.h"

namespace tolmi {

class RunStore;

// The Wine prefix's registry files as a run's start found them (レジストリも監視): kept in
// the store's directory beside the run's own copies, whatever the pattern and whatever the
// per-file limit, and listed in "registry.list" (each file's host path and the facts of its
// copy, then a checksum). A new start replaces the store's directory as a whole, so the list
// always belongs to the run in hand; a list that does not check out is never used.
//
// A start must not wait for 1.7 MB to be compressed: it only notes what it found of each
// file (its inode, time and size), and the store's background work, a moment later,
// compresses the files into the pack "registry" and writes the list. A file that is no
// longer the one the start found (Wine writes its registry anew and renames it into place;
// anything else changes its time) is given up, never kept as the start's: the stop then
// says it has no copy. A file the start cannot look at plainly (a link) is compressed at
// once.
class RegistryCopies {
  public:
    static constexpr std::string_view kPackName = kRegistryPackName;
    static constexpr std::string_view kListName = kRegistryListName;

    struct Kept {
        std::string source;  // the registry file's host path
        StoredCopy copy;     // its copy, or why there is none
    };
    std::vector<Kept> files;

    // Keeps `sources` (host paths, present or not) in the store's directory, `room` bytes at
    // most in all, in the store's background work; what is returned is what the start found
    // (the copies' facts follow in the list). A file that is not there is listed as
    // Unreadable with its reason.
    static RegistryCopies Keep(RunStore& store, const std::vector<std::string>& sources,
                               std::uint64_t room, const std::function<void()>& tick = {});

    // The list of the run in hand, once the background work has written it; nullopt when
    // there is none or it does not check out.
    static std::optional<RegistryCopies> Read(const RunStore& store);

    // The content of a copy, checked, then decoded.
    static ReadOutcome ReadCopy(const RunStore& store, const Kept& kept, std::uint64_t maxBytes);

    std::string ToText() const;
    static std::optional<RegistryCopies> Parse(std::string_view text);
};

}  // namespace tolmi
