#include "app/CalibrationExcludes.h"

#include <map>
#include <string_view>

#include "platform/Text.h"
#include "tree/ExcludeFile.h"

namespace tolmi {

namespace {

// The directory of a row name with its separator, empty for a name in the directory part:
// a trail byte 0x5C is no separator; a host path's tree is separated by "/".
std::string DirectoryOf(std::string_view name) {
    const std::size_t backslash = text::LastBackslash(name);
    const std::size_t slash = name.rfind('/');
    std::size_t at = std::string_view::npos;
    if (backslash != std::string_view::npos) at = backslash;
    if (slash != std::string_view::npos && (at == std::string_view::npos || slash > at)) at = slash;
    return at == std::string_view::npos ? std::string() : std::string(name.substr(0, at + 1));
}

// A Wine prefix's registry file changes at every start of Wine, yet installers write the
// registry there: it is proposed unticked and never stands for its directory.
bool WineRegistryFile(std::string_view name) {
    const std::string file = text::Lower(name.substr(DirectoryOf(name).size()));
    return file == "system.reg" || file == "user.reg" || file == "userdef.reg";
}

}  // namespace

std::vector<CandidateExclude> CalibrationCandidates(const StatusRows& rows) {
    std::map<std::string, std::size_t> perDirectory;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows.Kind(i) == RowKind::Listing || WineRegistryFile(rows.Name(i))) continue;
        ++perDirectory[DirectoryOf(rows.Name(i))];
    }
    constexpr std::size_t kWholeDirectory = 3;
    std::vector<CandidateExclude> candidates;
    std::map<std::string, std::size_t> candidateAt;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows.Kind(i) == RowKind::Listing) continue;
        const std::string name = rows.Name(i);
        const std::string dir = DirectoryOf(name);
        // Case twins share a name: one exclude stands for both.
        const bool registry = WineRegistryFile(name);
        const std::string exclude =
            !registry && !dir.empty() && perDirectory[dir] >= kWholeDirectory ? dir : name;
        auto [at, fresh] = candidateAt.emplace(exclude, candidates.size());
        if (fresh) {
            candidates.push_back({exclude, 1, !registry});
        } else {
            ++candidates[at->second].rows;
        }
    }
    return candidates;
}

bool SaveCalibrationExcludes(const std::string& excludeFileHostPath, const std::string& scope,
                             const std::vector<CandidateExclude>& candidates,
                             CompressedFiles& files, std::string* error) {
    std::vector<std::string> excludes;
    for (const CandidateExclude& c : candidates) {
        if (c.ticked) excludes.push_back(c.exclude);
    }
    if (excludes.empty()) return true;
    return ExcludeFile(excludeFileHostPath).Save(scope, excludes, files, error);
}

}  // namespace tolmi
