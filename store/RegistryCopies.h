#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CompressedFiles.h"
#include "store/RunManifest.h"

namespace tolmi {

class RunStore;

// The Wine prefix's registry files as a run's start found them (レジストリも監視): kept in
// the store's directory beside the run's own copies, whatever the pattern and whatever the
// per-file limit, as one pack of their own ("registry") and a list of what it holds
// ("registry.list": each file's host path and the facts of its copy, then a checksum). A new
// start replaces the store's directory as a whole, so the list always belongs to the run in
// hand; a list that does not check out is never used.
class RegistryCopies {
  public:
    static constexpr std::string_view kPackName = "registry";
    static constexpr std::string_view kListName = "registry.list";

    struct Kept {
        std::string source;  // the registry file's host path
        StoredCopy copy;     // its copy, or why there is none
    };
    std::vector<Kept> files;

    // Whether `name` is one of the names kept here, for the store that removes its own files.
    static bool IsOwnedName(std::string_view name);

    // Copies `sources` (host paths, present or not) into the store's directory, `room` bytes
    // at most on the disk in all, and writes the list; both reach the disk in the store's
    // background work. A file that is not there is listed as Unreadable with its reason.
    static RegistryCopies Keep(RunStore& store, const std::vector<std::string>& sources,
                               std::uint64_t room, const std::function<void()>& tick = {});

    // The list of the run in hand; nullopt when there is none or it does not check out.
    static std::optional<RegistryCopies> Read(const RunStore& store);

    // The copy of `source`, when one was kept: checked, then decoded.
    const Kept* Find(const std::string& source) const;
    static ReadOutcome ReadCopy(const RunStore& store, const Kept& kept, std::uint64_t maxBytes);
    static CopyAt PlaceOf(const RunStore& store, const StoredCopy& copy);

    std::string ToText() const;
    static std::optional<RegistryCopies> Parse(std::string_view text);
};

}  // namespace tolmi
