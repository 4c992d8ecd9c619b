#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CompressedFiles.h"
#include "registry/RegistryDiff.h"
#include "registry/WineRegistryFile.h"
#include "store/ContentChange.h"

namespace tolmi {

// What one of the prefix's registry files changed since the start of the run: the change as
// the registry sees it when both sides read as Wine registry files, and always the plain
// line diff beside it (its stamp lines hidden), or why neither can be shown.
struct RegistryFileChange {
    std::string name;      // "system.reg", "user.reg" or "userdef.reg" as the host spells it
    std::string hostPath;  // the file now
    ContentChange lines;
    // Both sides parsed: `diff` holds the change, `relativeTo` the file's root key.
    bool parsed = false;
    registry::RegistryDiffResult diff;
    std::string relativeTo;
    // Why the registry view is not shown: the first problem found, and on which side.
    registry::RegistryProblem problem = registry::RegistryProblem::None;
    std::size_t problemLine = 0;
    bool problemInCopy = false;

    // Anything but the stamps changed, or what changed cannot be told key by key.
    bool Changed() const;
    // The sentences above the registry view (CP932): the hidden stamp lines, or why only the
    // plain line diff is shown.
    std::vector<std::string> Notes() const;

    // The comparison of the copy's bytes `before` with the file's `after`.
    static RegistryFileChange FromBytes(const StoredCopy& copy, std::string_view before,
                                        std::string_view after);
};

// The words of a problem, for a note (CP932).
std::string RegistryProblemText(registry::RegistryProblem problem, std::size_t line);

// The change of the registry file `hostPath` against its copy `copy`, whose bytes are at hand
// as `before`, the file read now; a file without a copy is told so.
RegistryFileChange CompareWithCopy(const StoredCopy& copy, const StoreLimits& limits,
                                   const ReadOutcome& before, const std::string& hostPath,
                                   CompressedFiles& files);

}  // namespace tolmi
