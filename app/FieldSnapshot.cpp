#include "app/FieldSnapshot.h"

#include <utility>

#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "tree/ExcludeFile.h"
#include "tree/ExcludeRules.h"

namespace tolmi {

namespace {

// The rules of a tree walk: the built-in defaults, the user's exclude.txt and the field's
// own excludes. A file of excludes that cannot be read is named among what was not read.
ExcludeRules TreeRules(const PatternField& field, const Paths& paths, const Services& services,
                       std::vector<std::string>& skipped) {
    ExcludeRules rules = ExcludeRules::BuiltIn(hostpath::HomeDirectory());
    std::optional<std::string> dir;
    if (!paths.programDir.empty()) dir = services.fs.ResolveExisting(paths.programDir);
    if (dir) {
        ExcludeFile::Contents kept = ExcludeFile(hostpath::Child(*dir, ExcludeFile::kName)).Read();
        if (!kept.error.empty()) {
            skipped.push_back(std::string(ExcludeFile::kName) + ": " + kept.error);
        }
        rules.Append(kept.rules);
    }
    rules.AddField(field);
    return rules;
}

// The snapshot of a whole-tree field, with the host directory of every include's base.
Snapshot TreeSnapshot(const PatternField& field, const Paths& paths, Services& services,
                      PressProgress& progress, std::vector<ExcludedEntry>& excluded) {
    std::vector<std::string> skipped;
    const ExcludeRules rules = TreeRules(field, paths, services, skipped);
    TreeListing listing = TreeWalk(services.fs).Walk(
        field, rules, [&progress](std::size_t files) { progress.Read(files); });
    excluded = std::move(listing.excluded);
    Snapshot snapshot = SnapshotOfTree(std::move(listing));
    snapshot.skipped.insert(snapshot.skipped.begin(), skipped.begin(), skipped.end());
    for (const IncludeItem& item : field.includes) {
        Snapshot::TreeBase base;
        if (std::optional<std::string> host = services.fs.ResolveExisting(item.base)) {
            base.host = *host;
            base.id = FileSystem::HostDirectoryId(*host).value_or(FileId{});
        }
        snapshot.bases.push_back(std::move(base));
    }
    return snapshot;
}

}  // namespace

Snapshot SnapshotOfField(const std::string& pattern, const std::optional<PatternField>& tree,
                         const Paths& paths, Services& services, PressProgress& progress,
                         std::vector<ExcludedEntry>& excluded) {
    if (tree) return TreeSnapshot(*tree, paths, services, progress, excluded);
    return TakeSnapshot(services.fs, pattern, std::string(FileSystem::DirectoryPartOf(pattern)),
                        [&progress](std::size_t files) { progress.Read(files); });
}

}  // namespace tolmi
